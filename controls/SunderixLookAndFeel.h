#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace Sunderix
{
/** Restyles the stock widgets (labels, popup menus, combo boxes, toggle buttons and plain rotary
    sliders) in the window's dark theme, so that they sit next to the custom controls. The editor
    owns one and installs it on itself; every child inherits it.
*/
class SunderixLookAndFeel : public juce::LookAndFeel_V4
{
public:
    SunderixLookAndFeel();

    void drawLabel (juce::Graphics&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text, const juce::String& shortcutKeyText, const juce::Drawable* icon, const juce::Colour* textColour) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox&) override;

    void drawToggleButton (juce::Graphics&, juce::ToggleButton&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;

    /** The fill of a toggle button: a hovered button is 0.05 more opaque than a resting one. */
    static juce::Colour toggleButtonFill (bool on, bool highlighted);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SunderixLookAndFeel)
};

} // namespace Sunderix
