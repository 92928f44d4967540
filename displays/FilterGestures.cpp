/*
 * Turns pointer gestures on the filter overlay into parameter writes for the high-pass and
 * low-pass filters. mouseMove only sets the cursor and tooltip. mouseDown routes a press to the
 * enable buttons, to the frequency labels, or, in the upper half, to a drag mode picked by
 * dragModeForPress. mouseDrag writes a frequency taken from the pointer's x. mouseUp ends the drag
 * and toggles a button if the press was short. The text field for typed frequencies is created
 * inside the overlay on first use and is committed by Return, by focus loss or by the next press.
 * Nothing is written while parameters is null.
 */
#include "displays/FilterGestures.h"

#include "displays/FilterOverlay.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "displays/FrequencyAxis.h"

namespace Sunderix
{
namespace
{
constexpr float maxHighPassHz = 2000.0f;
constexpr int cornerGrabPixels = 30; // either side of a corner
constexpr int outerGrabPixels = 80;  // on the side the filter removes
} // namespace

// Accepts plain hertz, or kilohertz with a trailing k in either case, with spaces trimmed. For
// example, " 2.5K " gives 2500. Text that getFloatValue cannot read gives 0, which the caller
// ignores.
float parseFrequencyText (const juce::String& text)
{
    const auto cleaned = text.trim().toLowerCase();

    if (cleaned.endsWith ("k"))
        return cleaned.dropLastCharacters (1).getFloatValue() * 1000.0f;

    return cleaned.getFloatValue();
}

FilterGestures::FilterGestures (FilterOverlay& shownOverlay, juce::Component& pointerSurface, juce::SettableTooltipClient& pointerTooltip)
    : overlay (shownOverlay)
    , surface (pointerSurface)
    , surfaceTooltip (pointerTooltip)
{
}

FilterGestures::~FilterGestures()
{
    frequencyEditor.reset();
}

const FilterState& FilterGestures::filters() const noexcept
{
    return overlay.getFilters();
}

void FilterGestures::writeParameter (ParameterKey key, float plainValue)
{
    // Writes are dropped while no parameters are attached.
    if (parameters != nullptr)
        parameters->setPlain (key, plainValue);
}

void FilterGestures::setFilterFrequency (bool highPass, float frequency)
{
    // Both filters have a floor of minFrequency. The high-pass is capped at 2 kHz, and the
    // low-pass may reach the top of the axis.
    if (highPass)
        writeParameter (ParameterKey::hpFreq, juce::jlimit (FrequencyAxis::minFrequency, maxHighPassHz, frequency));
    else
        writeParameter (ParameterKey::lpFreq, juce::jlimit (FrequencyAxis::minFrequency, FrequencyAxis::maxFrequency, frequency));
}

bool FilterGestures::overHighPassCorner (int x) const noexcept
{
    const auto xc = FrequencyAxis::frequencyToX (filters().hpFreq, (float) overlay.getWidth());
    const auto fx = (float) x;
    // The hit zone is 30 px either side of the corner plus 80 px toward low frequencies. For
    // example, with the corner at x 200, any x strictly between 120 and 230 hits.
    return std::abs (fx - xc) < (float) cornerGrabPixels || (xc - (float) outerGrabPixels < fx && fx < xc);
}

bool FilterGestures::overLowPassCorner (int x) const noexcept
{
    const auto xc = FrequencyAxis::frequencyToX (filters().lpFreq, (float) overlay.getWidth());
    const auto fx = (float) x;
    // This mirrors the high-pass zone toward high frequencies. For example, with the corner at x
    // 600, x from 571 to 679 hits.
    return std::abs (fx - xc) < (float) cornerGrabPixels || (xc < fx && fx < xc + (float) outerGrabPixels);
}

void FilterGestures::mouseMove (const juce::MouseEvent& e)
{
    const auto width = (float) overlay.getWidth();
    // Hover hints use only the ±30 px band in the upper half, which is narrower than the zones a
    // press accepts.
    const auto upperHalf = (float) e.y < (float) overlay.getHeight() / 2.0f;
    auto nearCorner = [&] (float frequency)
    { return std::abs ((float) e.x - FrequencyAxis::frequencyToX (frequency, width)) < (float) cornerGrabPixels; };

    // The buttons are tested first, so they win over a corner lying under them.
    if (overlay.getHighPassButton().contains (e.x, e.y) || overlay.getLowPassButton().contains (e.x, e.y))
    {
        surface.setMouseCursor (juce::MouseCursor::PointingHandCursor);
        surfaceTooltip.setTooltip (overlay.getHighPassButton().contains (e.x, e.y) ? "High-Pass Filter: Click to toggle." : "Low-Pass Filter: Click to toggle.");
    }
    else if (upperHalf && filters().hpEnabled && nearCorner (filters().hpFreq))
    {
        surface.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        surfaceTooltip.setTooltip ("HP Filter: Drag to adjust frequency. Double-click to type value.");
    }
    else if (upperHalf && filters().lpEnabled && nearCorner (filters().lpFreq))
    {
        surface.setMouseCursor (juce::MouseCursor::LeftRightResizeCursor);
        surfaceTooltip.setTooltip ("LP Filter: Drag to adjust frequency. Double-click to type value.");
    }
    else
    {
        surface.setMouseCursor (juce::MouseCursor::NormalCursor);
        surfaceTooltip.setTooltip ("Spectrum Analyzer");
    }
}

void FilterGestures::mouseDown (const juce::MouseEvent& e)
{
    if (parameters == nullptr)
        return;

    // Any press first commits an open field, so its typed value is applied before the new gesture.
    commitFrequencyEditor();

    if (overlay.getHighPassButton().contains (e.x, e.y) || overlay.getLowPassButton().contains (e.x, e.y))
    {
        // The toggle happens on release, and only for a short press.
        if (!e.mods.isRightButtonDown())
        {
            (overlay.getHighPassButton().contains (e.x, e.y) ? hpButtonPressed : lpButtonPressed) = true;
            buttonPressTime = millisecondClock();
        }

        return;
    }

    // A click on a label opens the field only while that filter is enabled.
    if (filters().hpEnabled && overlay.getHighPassLabel().contains (e.x, e.y))
        return showFrequencyEditor (true);

    if (filters().lpEnabled && overlay.getLowPassLabel().contains (e.x, e.y))
        return showFrequencyEditor (false);

    // The lower half belongs to the spectral shape editor lying over this display.
    if ((float) e.y >= (float) overlay.getHeight() / 2.0f)
        return;

    dragMode = dragModeForPress (e);
}

FilterGestures::DragMode FilterGestures::dragModeForPress (const juce::MouseEvent& e)
{
    const auto doubleClick = e.getNumberOfClicks() >= 2;

    // The high-pass is tested first, so where the two zones overlap it takes the press.
    if (filters().hpEnabled && overHighPassCorner (e.x))
    {
        // The first click of a double click has already started and released a drag, and the
        // second opens the field instead.
        if (!doubleClick)
            return DragMode::highPass;

        showFrequencyEditor (true);
        return DragMode::none;
    }

    if (filters().lpEnabled && overLowPassCorner (e.x))
    {
        if (!doubleClick)
            return DragMode::lowPass;

        showFrequencyEditor (false);
        return DragMode::none;
    }

    // Anywhere along the top strip grabs the filter on that side, or the only one switched on.
    if (e.y < FilterOverlay::topStripHeight)
    {
        // For example, a strip press in the left half with only the low-pass on grabs the
        // low-pass.
        const auto leftHalf = (float) e.x < (float) overlay.getWidth() / 2.0f;
        const auto first = leftHalf ? filters().hpEnabled : filters().lpEnabled;
        const auto second = leftHalf ? filters().lpEnabled : filters().hpEnabled;
        const auto firstMode = leftHalf ? DragMode::highPass : DragMode::lowPass;
        const auto secondMode = leftHalf ? DragMode::lowPass : DragMode::highPass;

        if (first)
            return firstMode;

        if (second)
            return secondMode;
    }

    return DragMode::none;
}

void FilterGestures::mouseDrag (const juce::MouseEvent& e)
{
    if (parameters == nullptr || dragMode == DragMode::none)
        return;

    // Absolute: the corner follows the pointer.
    setFilterFrequency (dragMode == DragMode::highPass, FrequencyAxis::xToFrequency ((float) e.x, (float) overlay.getWidth()));
}

void FilterGestures::mouseUp (const juce::MouseEvent&)
{
    dragMode = DragMode::none;

    // The new enabled state is the opposite of the current one. A press that isButtonClick rejects
    // as too long toggles nothing. Only one flag is ever set per press.
    if ((hpButtonPressed || lpButtonPressed) && isButtonClick (buttonPressTime, millisecondClock()))
    {
        if (hpButtonPressed)
            writeParameter (ParameterKey::hpEnabled, filters().hpEnabled ? 0.0f : 1.0f);
        else
            writeParameter (ParameterKey::lpEnabled, filters().lpEnabled ? 0.0f : 1.0f);
    }

    // The flags are cleared on every release, so a later release cannot toggle a stale press.
    hpButtonPressed = false;
    lpButtonPressed = false;
    buttonPressTime = 0;
}

//==============================================================================
void FilterGestures::showFrequencyEditor (bool highPass)
{
    // editingHighPass tells commit which filter to write. Opening the field for the other filter
    // just moves and refills the same field.
    editingHighPass = highPass;

    if (frequencyEditor == nullptr)
    {
        frequencyEditor = std::make_unique<juce::TextEditor>();
        frequencyEditor->setJustification (juce::Justification::centred);
        frequencyEditor->setFont (FontOptions (9.0f));
        frequencyEditor->setColour (juce::TextEditor::backgroundColourId, Palette::surface);
        frequencyEditor->setColour (juce::TextEditor::textColourId, Palette::textPrimary);
        frequencyEditor->setColour (juce::TextEditor::outlineColourId, Palette::accent);
        frequencyEditor->setColour (juce::TextEditor::focusedOutlineColourId, Palette::accent);
        frequencyEditor->setSelectAllWhenFocused (true);
        frequencyEditor->onReturnKey = [this]
        { commitFrequencyEditor(); };
        // JUCE posts the focus-lost callback. When one field is closed and the other opened by
        // the same click, it arrives after the reopen, while the field has the focus again: that
        // late one must not commit and close the field just opened.
        frequencyEditor->onFocusLost = [this]
        {
            if (!frequencyEditor->hasKeyboardFocus (true))
                commitFrequencyEditor();
        };
        overlay.addAndMakeVisible (*frequencyEditor);
    }

    // The field extends 10 px past the label on each side and 4 px above and below it. The text is
    // 1250 giving "1.25k", or a truncated integer, so 99.7 gives "99".
    const auto label = overlay.getFrequencyLabel (highPass);
    const auto frequency = highPass ? filters().hpFreq : filters().lpFreq;
    frequencyEditor->setBounds (label.getX() - 10, label.getY() - 4, label.getWidth() + 20, label.getHeight() + 8);
    frequencyEditor->setText (frequency >= 1000.0f ? juce::String (frequency / 1000.0f, 2) + "k" : juce::String ((int) frequency), false);
    frequencyEditor->setVisible (true);
    // Taking focus selects the whole text, so typing replaces the old value.
    frequencyEditor->grabKeyboardFocus();
}

void FilterGestures::commitFrequencyEditor()
{
    if (frequencyEditor == nullptr || !frequencyEditor->isVisible())
        return;

    const auto frequency = parseFrequencyText (frequencyEditor->getText());

    // Zero, negative or unreadable text leaves the parameter as it is, but still closes the field.
    if (frequency > 0.0f)
        setFilterFrequency (editingHighPass, frequency);

    // Hiding gives the focus away, which calls back in here later; the editor is invisible then.
    frequencyEditor->setVisible (false);
}

} // namespace Sunderix
