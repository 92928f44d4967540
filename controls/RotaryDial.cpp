/*
 * Paints a RotaryDial from its fields alone. The body layers (shadow, gradient, rim, highlight,
 * pointer) are drawn only while the body radius is positive; after them come the track, the value
 * arc and the hover ring. SunderixKnob and the look-and-feel's rotary sliders both fill in a
 * RotaryDial and call paint, so they share one appearance.
 */
#include "controls/RotaryDial.h"

#include "controls/Palette.h"

namespace Sunderix
{
namespace
{
juce::Rectangle<float> circle (juce::Point<float> centre, float radius)
{
    // A negative radius is clamped to zero, giving an empty rectangle rather than an inverted one.
    const auto r = juce::jmax (0.0f, radius);
    return {centre.x - r, centre.y - r, 2.0f * r, 2.0f * r};
}

void strokeArc (juce::Graphics& g, juce::Point<float> centre, float radius, float from, float to, float thickness)
{
    // Arcs without a positive radius are skipped.
    if (radius <= 0.0f)
        return;

    juce::Path arc;
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}
} // namespace

void RotaryDial::paint (juce::Graphics& g) const
{
    const auto r = juce::jmax (0.0f, bodyRadius);
    const auto body = circle (centre, r);

    // A dial too small for a body still shows its track and value, so the setting stays readable.
    if (r > 0.0f)
    {
        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x66));
        // The shadow is offset 1 pixel right and 2 down, and is painted before the body so that
        // the body covers most of it.
        g.fillEllipse (body.translated (1.0f, 2.0f));

        // A radial gradient from the centre out to the body's bottom edge.
        g.setGradientFill (juce::ColourGradient (Palette::surfaceRaised.withAlpha ((juce::uint8) 0xCC), centre.x, centre.y, Palette::surface, centre.x, centre.y + r, true));
        g.fillEllipse (body);

        g.setColour (Palette::background);
        g.drawEllipse (body, 1.5f);

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x14));
        strokeArc (g, centre, r - 2.0f, -2.5f, -0.6f, 2.0f);

        juce::Path pointer;
        // The pointer is built pointing straight up from the origin, from 15 to 60 percent of the
        // radius. It is then rotated by valueAngle and moved to the centre, so it lines up with
        // the arcs, whose angles also count clockwise from twelve o'clock.
        pointer.startNewSubPath (0.0f, -0.15f * r);
        pointer.lineTo (0.0f, -0.6f * r);
        pointer.applyTransform (juce::AffineTransform::rotation (valueAngle).translated (centre));
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xE6));
        g.strokePath (pointer, juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    g.setColour (Palette::surface.withAlpha ((juce::uint8) 0x40));
    strokeArc (g, centre, trackRadius, startAngle, endAngle, 2.5f);

    if (showValueArc)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) 0x40));
        // A wide, faint stroke under a thin, bright one gives the value arc a glow.
        strokeArc (g, centre, trackRadius, startAngle, valueAngle, 5.0f);
        g.setColour (Palette::accent.withAlpha ((juce::uint8) (hover ? 0xFF : 0xD9)));
        strokeArc (g, centre, trackRadius, startAngle, valueAngle, 2.5f);
    }

    if (hover)
    {
        g.setColour (Palette::accent.withAlpha ((juce::uint8) (down ? 0x26 : 0x14)));
        // The ring sits 1 pixel outside the body and brightens while the mouse button is down.
        g.drawEllipse (circle (centre, r + 1.0f), 2.0f);
    }
}

} // namespace Sunderix
