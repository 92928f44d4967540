/*
 * Gives stock JUCE widgets the plugin's look. The constructor sets the colour IDs once. The draw
 * overrides then paint labels, popup menus, combo boxes, toggle buttons and rotary sliders, mostly
 * with Palette colours taken directly rather than read from those IDs. Rotary sliders go through
 * RotaryDial, so they match SunderixKnob apart from their proportions.
 */
#include "controls/SunderixLookAndFeel.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "controls/RotaryDial.h"

namespace Sunderix
{
namespace
{
// Fully transparent; it hides the backgrounds, outlines and the combo box's own text.
const juce::Colour transparent{0x00000000u};

// Selects the uint8 overload of withAlpha, which takes 0..255, rather than the float overload,
// which takes 0..1.
juce::uint8 alphaByte (int value)
{
    return (juce::uint8) value;
}
} // namespace

SunderixLookAndFeel::SunderixLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::background);
    setColour (juce::Slider::rotarySliderFillColourId, Palette::accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, Palette::surface);
    setColour (juce::Slider::thumbColourId, Palette::accent);
    setColour (juce::Slider::textBoxTextColourId, Palette::textPrimary);
    setColour (juce::Slider::textBoxBackgroundColourId, transparent);
    setColour (juce::Slider::textBoxOutlineColourId, transparent);
    setColour (juce::Label::textColourId, Palette::textPrimary);
    setColour (juce::Label::backgroundColourId, transparent);
    // drawComboBox paints the whole box, text included, so the box's own label stays invisible.
    setColour (juce::ComboBox::backgroundColourId, transparent);
    setColour (juce::ComboBox::textColourId, transparent);
    setColour (juce::ComboBox::outlineColourId, transparent);
    setColour (juce::ComboBox::arrowColourId, transparent);
    setColour (juce::ComboBox::buttonColourId, transparent);
    setColour (juce::PopupMenu::backgroundColourId, Palette::popupBackground);
    setColour (juce::PopupMenu::textColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha (alphaByte (0x33)));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::textPrimary);
    setColour (juce::PopupMenu::headerTextColourId, Palette::textPrimary);
    setColour (juce::ToggleButton::textColourId, Palette::textPrimary);
    setColour (juce::ToggleButton::tickColourId, Palette::accent);
    setColour (juce::ToggleButton::tickDisabledColourId, Palette::textSecondary);
    setColour (juce::TextEditor::backgroundColourId, Palette::surface.withAlpha (alphaByte (0x1F)));
    setColour (juce::TextEditor::textColourId, Palette::textPrimary);
    setColour (juce::TextEditor::outlineColourId, Palette::surface.withAlpha (alphaByte (0x14)));
    setColour (juce::TooltipWindow::backgroundColourId, Palette::surface);
    setColour (juce::TooltipWindow::textColourId, Palette::textPrimary);
    setColour (juce::TooltipWindow::outlineColourId, Palette::accent.withAlpha (alphaByte (0x4C)));
}

void SunderixLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // The label's background comes first; the constructor makes it transparent by default.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // While editing, the text editor draws itself; no outline in any state.
    if (label.isBeingEdited())
        return;

    // A disabled label's text colour is drawn at 40 percent of its alpha.
    const auto alpha = label.isEnabled() ? 0.95f : 0.4f;
    const auto font = label.getFont();
    const auto textArea = label.getBorderSize().subtractedFrom (label.getLocalBounds());

    g.setColour (label.findColour (juce::Label::textColourId).withMultipliedAlpha (alpha));
    g.setFont (font);
    // The line limit is the number of font heights that fit the text area, and at least 1. A
    // 30-pixel area with a 14-pixel font allows 2 lines.
    g.drawFittedText (label.getText(), textArea, label.getJustificationType(), juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())), label.getMinimumHorizontalScale());
}

void SunderixLookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (Palette::popupBackground);
    g.setColour (Palette::textSecondary.withAlpha (alphaByte (0x4C)));
    // Inset by half a pixel so the 1-pixel stroke lands on whole pixels; jmax guards zero-sized
    // menus.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, (float) width - 1.0f), juce::jmax (0.0f, (float) height - 1.0f), 3.0f, 1.0f);
}

void SunderixLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive, bool isHighlighted, bool isTicked, bool, const juce::String& text, const juce::String&, const juce::Drawable*, const juce::Colour*)
{
    // A separator is a 1-pixel line across the top of its area, inset 4 pixels at each end.
    if (isSeparator)
    {
        g.setColour (Palette::surface.withAlpha (alphaByte (0x14)));
        g.fillRect (area.getX() + 4, area.getY(), juce::jmax (0, area.getWidth() - 8), 1);
        return;
    }

    // Row content is inset 2 pixels on every side; jmax keeps tiny rows from going negative.
    const auto r = juce::Rectangle<float> ((float) area.getX() + 2.0f, (float) area.getY() + 2.0f, juce::jmax (0.0f, (float) area.getWidth() - 4.0f), juce::jmax (0.0f, (float) area.getHeight() - 4.0f));

    // Only active items light up under the mouse; disabled rows keep their plain background.
    if (isHighlighted && isActive)
    {
        g.setColour (Palette::accent.withAlpha (alphaByte (0x26)));
        g.fillRoundedRectangle (r, 2.0f);
    }

    g.setColour (isActive ? Palette::textPrimary.withAlpha (alphaByte (0xF2)) : Palette::textSecondary.withAlpha (alphaByte (0x66)));
    g.setFont (FontOptions (10.0f));
    // The text is inset a further 8 pixels at each end and is clipped rather than shrunk.
    g.drawText (text, juce::Rectangle<float> (r.getX() + 8.0f, r.getY(), juce::jmax (0.0f, r.getWidth() - 16.0f), r.getHeight()), juce::Justification::centredLeft, true);

    if (isTicked)
    {
        // The dot sits centred in a square of side s at the right end of the row.
        const auto s = juce::jmin (r.getWidth(), 20.0f);
        // For a 100×24 row, r starts at (2, 2) and is 96×20 and s is 20. x is 98 − 20 + 4 + 6 − 3
        // = 85 and y is 2 + 4 + 6 − 3 = 9, so the 6-pixel dot is centred at (88, 12), the centre
        // of the square from 78 to 98.
        const auto x = r.getRight() - s + 4.0f + juce::jmax (s - 8.0f, 0.0f) / 2.0f - 3.0f;
        const auto y = r.getY() + 4.0f + juce::jmax (r.getHeight() - 8.0f, 0.0f) / 2.0f - 3.0f;
        g.setColour (Palette::accent);
        g.fillEllipse (x, y, 6.0f, 6.0f);
    }
}

void SunderixLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int, juce::ComboBox& box)
{
    // The button-down state and the button area are ignored; the whole box is painted here,
    // including its centred bold text.
    const auto w = (float) width, h = (float) height;

    g.setColour (Palette::surface.withAlpha (alphaByte (0x26)));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    g.setColour (Palette::textSecondary.withAlpha (alphaByte (0x66)));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 4.0f, 1.0f);

    // The text dims when the box is disabled.
    g.setColour (box.isEnabled() ? Palette::textSecondary : Palette::textSecondary.withAlpha (alphaByte (0x66)));
    g.setFont (FontOptions (11.0f).bold());
    g.drawText (box.getText(), juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}

juce::Colour SunderixLookAndFeel::toggleButtonFill (bool on, bool highlighted)
{
    const auto base = on ? Palette::accent.withAlpha (alphaByte (0x40)) : Palette::surface.withAlpha (alphaByte (0x1F));

    if (!highlighted)
        return base;

    // Hover adds 0.05 to the alpha, clamped to 1, and converts it back to a byte. For the on fill,
    // 64/255 ≈ 0.251 becomes 0.301, which rounds to 77.
    const auto alpha = juce::jlimit (0.0f, 1.0f, (float) base.getAlpha() / 255.0f + 0.05f);
    return base.withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f));
}

void SunderixLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted, bool)
{
    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    const auto on = button.getToggleState();

    g.setColour (toggleButtonFill (on, shouldDrawButtonAsHighlighted));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    g.setColour (on ? Palette::accent.withAlpha (alphaByte (0x66)) : Palette::surface.withAlpha (alphaByte (0x14)));
    // A button that is on gets a brighter and thicker 1.5-pixel outline.
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f), 4.0f, on ? 1.5f : 0.5f);

    g.setColour (on ? Palette::accent : Palette::textSecondary.withAlpha (alphaByte (0xB2)));
    g.setFont (FontOptions (9.0f).bold());
    g.drawText (button.getButtonText(), juce::Rectangle<float> (0.0f, 0.0f, w, h), juce::Justification::centred, true);
}

void SunderixLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    // Here the track is half the smaller side less 2 pixels and the body sits 4 pixels inside it,
    // while SunderixKnob puts its track 4 pixels outside the body. A 60×60 slider gets a track
    // radius of 28 and a body radius of 24.
    const auto outerRadius = (float) juce::jmin (width, height) / 2.0f - 2.0f;

    RotaryDial dial;
    dial.centre = {(float) x + (float) width / 2.0f, (float) y + (float) height / 2.0f};
    dial.trackRadius = outerRadius;
    dial.bodyRadius = outerRadius - 4.0f;
    dial.startAngle = rotaryStartAngle;
    dial.endAngle = rotaryEndAngle;
    dial.valueAngle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    dial.showValueArc = sliderPos > 0.0f;
    // Stock sliders have no switched-off state, so hover and down follow the mouse directly.
    dial.hover = slider.isMouseOver();
    dial.down = slider.isMouseButtonDown();
    dial.paint (g);
}

} // namespace Sunderix
