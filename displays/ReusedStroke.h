#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Sunderix
{
/** Strokes a path exactly as juce::Graphics::strokePath does, but builds the outline in a path
    kept between repaints: a long curve's outline then grows its storage once, not on every paint.
*/
inline void strokePathReusing (juce::Graphics& g, juce::Path& outline, const juce::Path& path, const juce::PathStrokeType& type)
{
    type.createStrokedPath (outline, path, {}, g.getInternalContext().getPhysicalPixelScaleFactor());
    g.fillPath (outline);
}

} // namespace Sunderix
