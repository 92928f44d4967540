#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Sunderix
{
/** A rotary control with a caption above and its value below. Besides turning, it can act as
    an on/off switch (the caption toggles it; while off it is dimmed and cannot be dragged), report
    clicks on its caption and on its value to its owner, show a text of the owner's choosing in
    place of the value, and mark a tempo-synced value with a note glyph.

    The owner configures the public members directly and calls repaint() afterwards.
*/
class SunderixKnob : public juce::Slider
{
public:
    /** Where everything sits for a given size: the two hit areas and the dial. */
    struct Layout
    {
        juce::Rectangle<float> labelBounds;
        juce::Rectangle<float> valueBounds;
        juce::Point<float> centre;
        float bodyRadius = 0.0f;
        float trackRadius = 0.0f;
    };

    static Layout layoutFor (float width, float height);

    /** Left corner of the caption's menu arrow, about 3 pixels right of the caption's end. */
    static float menuArrowX (const juce::String& caption, juce::Rectangle<float> captionBounds);

    /** The dial sweeps 270 degrees clockwise from down-left to down-right. */
    static constexpr float startAngle = 1.25f * juce::MathConstants<float>::pi;
    static constexpr float endAngle = 2.75f * juce::MathConstants<float>::pi;

    explicit SunderixKnob (const juce::String& labelText);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

    /** A knob is active unless it is a switch that is off. */
    bool isActive() const noexcept { return !toggleable || toggledOn; }

    std::function<void (bool)> onToggle;
    std::function<void()> onLabelClick;
    std::function<void()> onValueClick;
    juce::String labelText;
    bool hovered = false;
    bool toggleable = false;
    bool toggledOn = false;
    bool labelClickable = false;
    bool valueClickable = false;
    bool syncIndicator = false;
    juce::String valueTextOverride;
    juce::Rectangle<float> labelBounds;
    juce::Rectangle<float> valueBounds;

private:
    /** Handles a press on the caption or the value; false when the press belongs to the dial. */
    bool handleClickAt (juce::Point<float> position);
    void toggle();
    juce::Colour captionColour() const;
    void paintCaption (juce::Graphics&) const;
    void paintValue (juce::Graphics&, float dim);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SunderixKnob)
};

} // namespace Sunderix
