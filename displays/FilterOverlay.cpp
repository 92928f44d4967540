/*
 * Draws the sidechain filters over the analyser: for each enabled filter a response curve with the
 * side it removes shaded and a frequency label, then both corner buttons and a faint frame. It
 * reads the FilterState reference it was given on every paint, so whoever owns that state updates
 * it and repaints; nothing here writes it. The two slope boxes are child components tied to the
 * shown input's slope parameters through attachments that setParameters replaces. The component
 * itself ignores clicks but lets its children take them.
 */
#include "displays/FilterOverlay.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "displays/FrequencyAxis.h"

namespace Sunderix
{
namespace
{
void setUpSlopeBox (juce::ComboBox& box, const juce::String& tooltip)
{
    // Ids start at 1 because a ComboBox id of 0 means no selection; the three items in order stand
    // for slope indices 0 to 2, which paintFilterCurve reads as 12, 24 and 48 dB/oct.
    box.addItem ("12", 1);
    box.addItem ("24", 2);
    box.addItem ("48", 3);
    box.setSelectedId (1, juce::dontSendNotification);
    box.setJustificationType (juce::Justification::centred);
    box.setTooltip (tooltip);
    box.setColour (juce::ComboBox::backgroundColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::outlineColourId, juce::Colours::transparentBlack);
    box.setColour (juce::ComboBox::textColourId, Palette::withAlphaByte (Palette::textSecondary, 0xB2));
    box.setColour (juce::ComboBox::arrowColourId, Palette::withAlphaByte (Palette::textSecondary, 0x66));
}
} // namespace

FilterOverlay::FilterOverlay (const FilterState& shownFilters)
    : filters (shownFilters)
{
    setUpSlopeBox (hpSlopeBox, "HP Filter Slope (dB/oct)");
    setUpSlopeBox (lpSlopeBox, "LP Filter Slope (dB/oct)");
    addAndMakeVisible (hpSlopeBox);
    addAndMakeVisible (lpSlopeBox);
    // Clicks on the overlay itself reach the analyser underneath; only the child components (slope
    // boxes, text field) take them here.
    setInterceptsMouseClicks (false, true);
}

FilterOverlay::~FilterOverlay()
{
    // Detaching in the destructor body guarantees neither attachment outlives the box it drives.
    hpSlopeAttachment.reset();
    lpSlopeAttachment.reset();
}

void FilterOverlay::setParameters (const ParameterReferences* shownInput)
{
    // The old attachments go first, so a box is never bound to two parameters at once; with null
    // the boxes stay detached and keep their last selection.
    hpSlopeAttachment.reset();
    lpSlopeAttachment.reset();

    if (shownInput != nullptr)
    {
        hpSlopeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (shownInput->parameter (ParameterKey::hpSlope), hpSlopeBox);
        lpSlopeAttachment = std::make_unique<juce::ComboBoxParameterAttachment> (shownInput->parameter (ParameterKey::lpSlope), lpSlopeBox);
    }
}

juce::Rectangle<int> FilterOverlay::getFrequencyLabel (bool highPass) const noexcept
{
    const auto xc = FrequencyAxis::frequencyToX (highPass ? filters.hpFreq : filters.lpFreq, (float) getWidth());
    // The high-pass label starts 8 px right of the corner, and the 30 px low-pass label ends 8 px
    // left of it: width 600 and 200 Hz give position 1/3, xc 200 and a high-pass label at x 208.
    const auto lx = highPass ? xc + 8.0f : xc - 38.0f;
    return {juce::roundToInt (lx), 8, 30, 14};
}

void FilterOverlay::resized()
{
    // Each box sits 2 px beside its 24 px button: the HP box starts at button x + 26, and the LP
    // box, 32 wide, ends at button x - 2.
    hpSlopeBox.setBounds (getHighPassButton().getX() + 26, 7, 32, 18);
    lpSlopeBox.setBounds (getLowPassButton().getX() - 34, 7, 32, 18);
}

//==============================================================================
void FilterOverlay::paint (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    if (filters.hpEnabled)
        paintFilterCurve (g, true, filters.hpFreq, width, height);

    if (filters.lpEnabled)
        paintFilterCurve (g, false, filters.lpFreq, width, height);

    paintFilterButton (g, getHighPassButton(), true, filters.hpEnabled);
    paintFilterButton (g, getLowPassButton(), false, filters.lpEnabled);

    g.setColour (Palette::withAlphaByte (Palette::surface, 0x14));
    g.drawRoundedRectangle (0.5f, 0.5f, width - 1.0f, height - 1.0f, 6.0f, 0.5f);
}

void FilterOverlay::paintFilterCurve (juce::Graphics& g, bool highPass, float frequency, float width, float height)
{
    // The clamp keeps the shift at 2, 4 or 8; with r squared the ratio runs to twice that power,
    // so order 2 falls 10 * log10 (2^4), about 12 dB, per octave.
    const auto slope = juce::jlimit (0, 2, highPass ? filters.hpSlope : filters.lpSlope);
    const auto order = (float) (2 << slope); // 12, 24, 48 dB/oct

    fillPath.clear();
    strokePath.clear();
    fillPath.preallocateSpace (3 * 101 + 12);
    strokePath.preallocateSpace (3 * 101);

    // The fill starts at the top of the filtered side's edge and runs down it; together with the
    // curve and the closing top edge it encloses everything above the curve.
    fillPath.startNewSubPath (highPass ? 0.0f : width, 0.0f);
    fillPath.lineTo (highPass ? 0.0f : width, height);

    for (int step = 0; step <= 100; ++step)
    {
        // Low-pass steps run from right to left so the fill outline continues from its starting
        // edge without crossing itself.
        const auto i = highPass ? step : 100 - step;
        const auto x = (float) i / 100.0f * width;
        // In double: at 48 dB/oct, r squared is the frequency ratio to the 16th power, which
        // overflows a float (and turns the high-pass curve to NaN) a few octaves above a low corner.
        const auto r = std::pow ((double) FrequencyAxis::xToFrequency (x, width) / (double) frequency, (double) order);
        // At the corner r is 1 and the power is 0.5, or -3 dB; one octave past a 12 dB/oct corner
        // r squared is 16, giving about -12.3 dB.
        const auto power = highPass ? r * r / (r * r + 1.0) : 1.0 / (r * r + 1.0);
        // A non-finite power counts as 0 dB, and the 1e-9 floor caps the depth at -90 dB so log10
        // never sees zero.
        const auto db = (float) (10.0 * std::log10 (juce::jmax (1.0e-9, std::isfinite (power) ? power : 1.0)));
        // The same 90 dB mapping as FrequencyAxis::levelToHeightFraction: 0 dB at the top, -90 dB
        // at the bottom.
        const auto y = (1.0f - juce::jlimit (0.0f, 1.0f, (db + 90.0f) / 90.0f)) * height;

        fillPath.lineTo (x, y);

        // The stroke follows only the curve, not the fill's edges.
        if (step == 0)
            strokePath.startNewSubPath (x, y);
        else
            strokePath.lineTo (x, y);
    }

    fillPath.lineTo (highPass ? width : 0.0f, 0.0f);
    fillPath.closeSubPath();

    // The shaded side is what the filter takes away from the detector.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0xBF));
    g.fillPath (fillPath);
    g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0xB2));
    g.strokePath (strokePath, juce::PathStrokeType (1.5f, juce::PathStrokeType::curved));

    const auto xc = FrequencyAxis::frequencyToX (frequency, width);
    const auto lx = highPass ? xc + 8.0f : xc - 38.0f;
    g.setColour (Palette::withAlphaByte (Palette::surface, 0xB2));
    // The label's backing is 2 px wider on each side and 1 px taller above and below than the
    // label box.
    g.fillRoundedRectangle (lx - 2.0f, 7.0f, 34.0f, 16.0f, 4.0f);

    const auto label = getFrequencyLabel (highPass);
    g.setColour (Palette::withAlphaByte (Palette::textPrimary, 0xCC));
    g.setFont (FontOptions (10.0f));
    g.drawText (FrequencyAxis::frequencyLabel (frequency), label, juce::Justification::centred, false);
}

void FilterOverlay::paintFilterButton (juce::Graphics& g, juce::Rectangle<int> bounds, bool highPass, bool enabled) const
{
    const auto area = bounds.toFloat();

    if (enabled)
    {
        g.setColour (Palette::withAlphaByte (Palette::accent, 0x26));
        g.fillRoundedRectangle (area, 5.0f);
    }

    g.setColour (enabled ? Palette::withAlphaByte (Palette::accent, 0x80) : Palette::withAlphaByte (Palette::textSecondary, 0x40));
    g.drawRoundedRectangle (area.reduced (0.5f), 5.0f, 1.0f);

    // The icon is inset 7 px; jmax keeps right and bottom from passing left and top when a button
    // is smaller than 14 px.
    const auto l = area.getX() + 7.0f, t = area.getY() + 7.0f;
    const auto r = l + juce::jmax (area.getWidth() - 14.0f, 0.0f), b = t + juce::jmax (area.getHeight() - 14.0f, 0.0f);
    const auto m = l + (r - l) / 2.0f;

    juce::Path icon;
    // The icon is flat on the side the filter passes and slopes down toward the side it removes,
    // mirrored between the two filters.
    icon.startNewSubPath (highPass ? r : l, t);
    icon.lineTo (m, t);
    icon.lineTo (highPass ? l : r, b);

    g.setColour (enabled ? Palette::withAlphaByte (Palette::accent, 0xE6) : Palette::withAlphaByte (Palette::textSecondary, 0x66));
    g.strokePath (icon, juce::PathStrokeType (1.5f, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded));
}

} // namespace Sunderix
