/*
 * Tests SunderixLookAndFeel: its colour table for stock widgets, and the pixels it draws for
 * toggle buttons, combo boxes, popup items, rotary sliders and labels. Each drawing test paints
 * onto a software image filled with the window colour. It then compares sampled pixels, or the
 * strongest ink in a region, with translucent colours composited over that fill.
 */
#include "controls/Palette.h"
#include "controls/SunderixLookAndFeel.h"
#include "support/GuiTestSupport.h"

using namespace SunderixTest;
using Sunderix::SunderixLookAndFeel;

namespace
{
// Window background. It matches the look-and-feel's ResizableWindow background in the table below.
const juce::uint32 window = 0xFF0A0A0Cu;

// Paints into a software ARGB image first filled with the window colour, so expected values can be
// computed with over().
juce::Image paintWith (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colour (window));
    paint (g);
    return image;
}
} // namespace

TEST (SunderixLookAndFeel, ColoursTheStockWidgetsInTheDarkTheme)
{
    SunderixLookAndFeel lf;

    // Entries with zero alpha make any stock drawing that uses those colour ids paint nothing.
    const std::vector<std::pair<int, juce::uint32>> table{
        {juce::ResizableWindow::backgroundColourId, 0xFF0A0A0C},
        {juce::Slider::rotarySliderFillColourId, 0xFF00D4FF},
        {juce::Slider::rotarySliderOutlineColourId, 0xFF1A1C20},
        {juce::Slider::thumbColourId, 0xFF00D4FF},
        {juce::Slider::textBoxTextColourId, 0xFFF0F2F4},
        {juce::Slider::textBoxBackgroundColourId, 0x00000000},
        {juce::Slider::textBoxOutlineColourId, 0x00000000},
        {juce::Label::textColourId, 0xFFF0F2F4},
        {juce::Label::backgroundColourId, 0x00000000},
        {juce::ComboBox::backgroundColourId, 0x00000000},
        {juce::ComboBox::textColourId, 0x00000000},
        {juce::ComboBox::outlineColourId, 0x00000000},
        {juce::ComboBox::arrowColourId, 0x00000000},
        {juce::ComboBox::buttonColourId, 0x00000000},
        {juce::PopupMenu::backgroundColourId, 0xFF1A1A1A},
        {juce::PopupMenu::textColourId, 0xFFF0F2F4},
        {juce::PopupMenu::highlightedBackgroundColourId, 0x3300D4FF},
        {juce::PopupMenu::highlightedTextColourId, 0xFFF0F2F4},
        {juce::PopupMenu::headerTextColourId, 0xFFF0F2F4},
        {juce::ToggleButton::textColourId, 0xFFF0F2F4},
        {juce::ToggleButton::tickColourId, 0xFF00D4FF},
        {juce::ToggleButton::tickDisabledColourId, 0xFF707580},
        {juce::TextEditor::backgroundColourId, 0x1F1A1C20},
        {juce::TextEditor::textColourId, 0xFFF0F2F4},
        {juce::TextEditor::outlineColourId, 0x141A1C20},
        {juce::TooltipWindow::backgroundColourId, 0xFF1A1C20},
        {juce::TooltipWindow::textColourId, 0xFFF0F2F4},
        {juce::TooltipWindow::outlineColourId, 0x4C00D4FF},
    };

    // The hex id in the message names the failing entry.
    for (const auto& [id, argb] : table)
        EXPECT_EQ (lf.findColour (id).getARGB(), argb) << "colour ID 0x" << juce::String::toHexString (id);
}

TEST (SunderixLookAndFeel, ToggleButtonIsAPillWhoseFillShowsStateAndHover)
{
    SunderixLookAndFeel lf;
    juce::ToggleButton button ("PUMP");
    button.setBounds (0, 0, 80, 24);

    struct Case
    {
        bool on, highlighted;
        juce::uint32 fill, text;
    };

    // Hover raises the fill's alpha by 0x0D in both states: 0x40 to 0x4D when on and 0x1F to 0x2C
    // when off. The text is solid cyan when on and grey at alpha 0xB2 when off.
    for (const auto& c : {Case{true, true, 0x4D00D4FF, 0xFF00D4FF},
                          Case{true, false, 0x4000D4FF, 0xFF00D4FF},
                          Case{false, true, 0x2C1A1C20, 0xB2707580},
                          Case{false, false, 0x1F1A1C20, 0xB2707580}})
    {
        button.setToggleState (c.on, juce::dontSendNotification);
        const auto image = paintWith (80, 24, [&] (juce::Graphics& g)
                                      { lf.drawToggleButton (g, button, c.highlighted, false); });

        EXPECT_EQ (SunderixLookAndFeel::toggleButtonFill (c.on, c.highlighted).getARGB(), c.fill);
        // (6, 12) is inside the pill's fill near its left end, away from the text.
        EXPECT_TRUE (coloursMatch (pixelAt (image, 6, 12), over (window, c.fill))) << "on " << c.on << ", highlighted " << c.highlighted;
        // The text is the only ink in the middle; its fullest pixels approach the text colour.
        EXPECT_TRUE (coloursMatch (strongestInk (image, {20, 4, 40, 16}, over (window, c.fill)), over (over (window, c.fill), c.text), 40));
    }
}

TEST (SunderixLookAndFeel, ComboBoxDrawsItsWholeBoxWithCentredGreyTextAndNoArrow)
{
    SunderixLookAndFeel lf;
    juce::ComboBox box;
    box.setBounds (0, 0, 100, 22);
    box.addItem ("Spectral", 1);
    box.setSelectedId (1, juce::dontSendNotification);

    const auto image = paintWith (100, 22, [&] (juce::Graphics& g)
                                  { lf.drawComboBox (g, 100, 22, false, 80, 0, 20, 22, box); });
    // The box fill is the surface colour at alpha 0x26 over the window.
    const auto fill = over (window, 0x261A1C20);

    EXPECT_TRUE (coloursMatch (pixelAt (image, 6, 11), fill));
    EXPECT_TRUE (coloursMatch (strongestInk (image, {20, 3, 60, 16}, fill), over (fill, 0xFF707580), 40));
    // Nothing is drawn where JUCE's arrow button would be.
    EXPECT_EQ (strongestInk (image, {86, 4, 10, 14}, fill), fill);
}

TEST (SunderixLookAndFeel, PopupItemHighlightsOnlyActiveItemsAndMarksTheTickedOne)
{
    SunderixLookAndFeel lf;
    const juce::Rectangle<int> area (0, 0, 120, 24);
    const auto popup = 0xFF1A1A1Au;

    // Paints one item over the popup background with the given active, highlighted and ticked
    // flags.
    const auto render = [&] (bool active, bool highlighted, bool ticked)
    {
        juce::Image image (juce::Image::ARGB, 120, 24, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colour (popup));
        lf.drawPopupMenuItem (g, area, false, active, highlighted, ticked, false, "1/8", {}, nullptr, nullptr);
        return image;
    };

    // Only an item that is both active and highlighted gets the cyan highlight at alpha 0x26. An
    // inactive highlighted item and an active unhighlighted one leave the background untouched.
    EXPECT_TRUE (coloursMatch (pixelAt (render (true, true, false), 60, 12), over (popup, 0x2600D4FF)));
    EXPECT_EQ (pixelAt (render (false, true, false), 60, 12), popup);
    EXPECT_EQ (pixelAt (render (true, false, false), 60, 12), popup);

    // The tick dot is centred in a 20-pixel square at the right end of the shrunk row: (106, 12).
    EXPECT_TRUE (coloursMatch (pixelAt (render (true, false, true), 106, 12), 0xFF00D4FF));
    // Without the tick, the same point stays plain background.
    EXPECT_EQ (pixelAt (render (true, false, false), 106, 12), popup);
}

TEST (SunderixLookAndFeel, RotarySliderDrawsTheValueArcOnlyAboveItsMinimum)
{
    SunderixLookAndFeel lf;
    juce::Slider slider (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox);
    slider.setBounds (0, 0, 60, 60);
    // The sweep runs 1.5 pi radians, from 0.75 pi on each side of 12 o'clock.
    const auto start = -0.75f * juce::MathConstants<float>::pi, end = 0.75f * juce::MathConstants<float>::pi;

    // 12 o'clock on the track (R = 28): inside the arc for any value past half way.
    const auto track = over (window, 0x401A1C20);
    const auto arc = over (over (track, 0x4000D4FF), 0xD900D4FF);

    const auto at = [&] (float position)
    {
        return paintWith (60, 60, [&] (juce::Graphics& g)
                          { lf.drawRotarySlider (g, 0, 0, 60, 60, position, start, end, slider); });
    };

    EXPECT_TRUE (coloursMatch (pixelAt (at (0.0f), 29, 1), track, 3));
    // At position 0 only the track is drawn at the top. At position 1 the arc covers it there.
    EXPECT_TRUE (coloursMatch (pixelAt (at (1.0f), 29, 1), arc, 3));
}

TEST (SunderixLookAndFeel, LabelTextDimsWhenDisabledAndHasNoOutline)
{
    SunderixLookAndFeel lf;
    juce::Label label ({}, "SIDECHAIN");
    label.setLookAndFeel (&lf);
    label.setFont (juce::Font (14.0f, juce::Font::bold));
    label.setJustificationType (juce::Justification::centred);
    // Setting the outline colour below would make an outline visible if one were drawn.
    label.setBounds (0, 0, 100, 24);
    // Stock label drawing would outline the label in this colour; ours never draws an outline.
    label.setColour (juce::Label::outlineColourId, juce::Colours::red);

    const auto enabled = renderOver (label, juce::Colour (window));
    label.setEnabled (false);
    const auto disabled = renderOver (label, juce::Colour (window));
    label.setLookAndFeel (nullptr);

    const auto brightness = [] (juce::uint32 argb)
    { return juce::Colour (argb).getBrightness(); };
    // Enabled text must be brighter than 0.8, and disabled text dimmer than 0.5, measured on the
    // strongest ink in the text area.
    const auto enabledInk = strongestInk (enabled, {10, 2, 80, 20}, window);
    EXPECT_GT (brightness (enabledInk), 0.8f);
    EXPECT_LT (brightness (strongestInk (disabled, {10, 2, 80, 20}, window)), 0.5f);

    // The corners and the top-middle pixel keep the window colour, so no outline pixel is drawn at
    // the edges.
    for (const auto& p : {juce::Point<int> (0, 0), juce::Point<int> (50, 0), juce::Point<int> (99, 23)})
        EXPECT_EQ (pixelAt (enabled, p.x, p.y), window) << p.toString();
}
