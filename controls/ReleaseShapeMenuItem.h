#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "model/ParameterChoices.h"

namespace Sunderix
{
/** One row of the release-shape popup: a small graph of the release curve beside its name, so
    the user sees what a shape does before choosing it. The current shape's row is tinted cyan.
    A click on the row selects it and closes the menu.
*/
class ReleaseShapeMenuItem : public juce::PopupMenu::CustomComponent
{
public:
    ReleaseShapeMenuItem (ReleaseShape shape, const juce::String& shapeName, bool isCurrentShape);

    void getIdealSize (int& width, int& height) override;
    void paint (juce::Graphics&) override;

    /** The icon of a release shape: 0 fully ducked at t = 0, 1 back to full level at t = 1.
        These are pictures of the curves, not the engine's own computation. An unknown shape
        shows as linear.
    */
    static float curve (ReleaseShape shape, float t);

    /** The graph box and the text area of a row of the given size. */
    static juce::Rectangle<float> graphBoxFor (float width, float height);
    static juce::Rectangle<float> textAreaFor (float width, float height);

    const ReleaseShape shape;
    const juce::String shapeName;
    const bool isCurrentShape;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReleaseShapeMenuItem)
};

} // namespace Sunderix
