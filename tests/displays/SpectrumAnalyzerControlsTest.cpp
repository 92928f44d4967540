// The analyser's filter controls: corner buttons, corner drags, the frequency field, slope boxes.

#include "support/GuiTestSupport.h"

#include "displays/FrequencyAxis.h"
#include "displays/SpectrumAnalyzer.h"
#include "plugin/SunderixAudioProcessor.h"

using namespace SunderixTest;
using Sunderix::FrequencyAxis::frequencyToX;

namespace
{
/** An analyser over a processor's parameter tree and a hand-fed exchange with a known rate. */
struct ControlsRig
{
    // The width of 732 set here must match the width passed to frequencyToX in hpCornerX and
    // lpCornerX, or the computed corner positions would miss the drawn corners.
    ControlsRig()
    {
        // No audio reaches this hand-fed exchange, so its first frame is given a known sample rate
        // by hand.
        exchange.frames[0].sampleRate = 48000.0f;
        analyzer.setBounds (0, 0, 732, 325);
        analyzer.setExchange (&exchange);
        analyzer.setParameterState (&processor.getParameterReferences());
        // Swaps the gesture clock for one that returns the rig's own `now`, so press durations
        // depend only on how far a test advances it; the lambda captures `this`, which ties the
        // clock to this rig object.
        gestures().millisecondClock = [this]
        { return now; };
    }

    // Takes a plain value, such as Hz or 1 for on, and converts it to the parameter's 0 to 1 range
    // before setting it through the host-notifying path.
    void set (const juce::String& id, float plainValue)
    {
        auto* parameter = processor.getParameters().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
    }

    // Reads the raw atomic value, so assertions compare plain units such as Hz rather than
    // normalised ones.
    float get (const juce::String& id) { return processor.getParameters().getRawParameterValue (id)->load(); }

    /** Lets the analyser take up the parameters, as a tick does, and paints it. */
    void refresh()
    {
        // The tests call this before reading any overlay rectangle or corner, so the buttons,
        // labels and corners reflect the parameters just set.
        analyzer.timerCallback();
        renderComponent (analyzer);
    }

    // A single left click by default; the click count lets a test send a double click.
    void press (juce::Point<float> at, int clicks = 1, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        analyzer.mouseDown (mouseEvent (analyzer, at, mods, clicks));
    }

    void release (juce::Point<float> at) { analyzer.mouseUp (mouseEvent (analyzer, at, {})); }

    void dragAcross (juce::Point<float> from, juce::Point<float> to) { drag (analyzer, from, to); }

    Sunderix::FilterOverlay& overlay() { return analyzer.getFilterOverlay(); }
    Sunderix::FilterGestures& gestures() { return analyzer.getFilterGestures(); }

    // Computed from the parameter's current value, so after a drag it already points at the
    // corner's new place.
    float hpCornerX() { return frequencyToX (get ("input0_hpFreq"), 732.0f); }
    float lpCornerX() { return frequencyToX (get ("input0_lpFreq"), 732.0f); }

    Sunderix::SunderixAudioProcessor processor;
    Sunderix::SpectrumExchange exchange;
    Sunderix::SpectrumAnalyzer analyzer;
    juce::uint32 now = 100000;
};
} // namespace

// The cases straddle the limit: 299 ms toggles and 300 ms does not, so a press counts as a click
// only when it is held for strictly less than 300 ms.
TEST (SpectrumAnalyzerButtons, APressToggesOnlyWhenReleasedWithin300Ms)
{
    struct Case
    {
        juce::uint32 heldMs;
        bool toggles;
    };

    for (const auto& [heldMs, toggles] : {Case{250, true}, Case{299, true}, Case{300, false}, Case{350, false}})
    {
        // Each case gets a fresh rig with the high-pass off, so an untoggled case expects 0 and no
        // toggle carries over into the next case.
        ControlsRig rig;
        rig.refresh();
        const auto button = rig.overlay().getHighPassButton().getCentre().toFloat();

        rig.press (button);
        rig.now += heldMs;
        rig.release (button);
        EXPECT_EQ (rig.get ("input0_hpEnabled"), toggles ? 1.0f : 0.0f) << heldMs << " ms";
    }

    // Toggling reads the cached state: an enabled low-pass is switched off.
    ControlsRig rig;
    // Set and refreshed before the press, so the button toggles from the cached "on" state.
    rig.set ("input0_lpEnabled", 1.0f);
    rig.refresh();
    const auto button = rig.overlay().getLowPassButton().getCentre().toFloat();
    // No time passes between press and release, so a hold of 0 ms counts as a click.
    rig.press (button);
    rig.release (button);
    EXPECT_EQ (rig.get ("input0_lpEnabled"), 0.0f);

    // A right click on a button does nothing.
    rig.press (button, 1, juce::ModifierKeys::rightButtonModifier);
    // This release follows a right-button press, and the low-pass stays off after it.
    rig.release (button);
    EXPECT_EQ (rig.get ("input0_lpEnabled"), 0.0f);
}

TEST (SpectrumAnalyzerButtons, PressTimesAcrossTheCounterWrapStillCount)
{
    // The unsigned difference wraps: 0x10 - 0xFFFFFF00 is 0x110, which is 272 ms and a click;
    // 0x200 - 0xFFFFFF00 is 0x300, which is 768 ms and not a click.
    EXPECT_TRUE (Sunderix::isButtonClick (0xFFFFFF00u, 0x00000010u));
    EXPECT_FALSE (Sunderix::isButtonClick (0xFFFFFF00u, 0x00000200u));
}

TEST (SpectrumAnalyzerDrag, CornerDragsAreAbsoluteAndClamped)
{
    ControlsRig rig;
    rig.set ("input0_hpEnabled", 1.0f);
    rig.set ("input0_lpEnabled", 1.0f);
    rig.refresh();

    // The pointer ends left of the display at x = -100, and the low-pass still stops at 20 Hz.
    rig.dragAcross ({rig.lpCornerX(), 80.0f}, {-100.0f, 80.0f});
    EXPECT_EQ (rig.get ("input0_lpFreq"), 20.0f);
    EXPECT_EQ (rig.gestures().getDragMode(), Sunderix::FilterGestures::DragMode::none) << "release ends the drag";

    // x = 900 lies past the right edge of 732, and the high-pass stops at 2000 Hz, which is lower
    // than the low-pass limit.
    rig.dragAcross ({rig.hpCornerX(), 80.0f}, {900.0f, 80.0f});
    EXPECT_EQ (rig.get ("input0_hpFreq"), 2000.0f);

    // The corner follows the pointer, wherever the drag started within reach of it.
    rig.refresh();
    // The drag starts 60 px below the corner but ends on the x of 500 Hz, and the result lands
    // within 3 Hz of 500, so the frequency follows the pointer's absolute x rather than its offset
    // from the start.
    rig.dragAcross ({rig.hpCornerX() - 60.0f, 80.0f}, {frequencyToX (500.0f, 732.0f), 80.0f});
    EXPECT_NEAR (rig.get ("input0_hpFreq"), 500.0f, 3.0f);
}

TEST (SpectrumAnalyzerDrag, WhereAPressStartsADrag)
{
    ControlsRig rig;
    rig.set ("input0_lpEnabled", 1.0f);
    rig.refresh();
    using Mode = Sunderix::FilterGestures::DragMode;

    // Reads the mode while the button is still down, then releases so that each probe starts with
    // no drag.
    auto modeAfterPress = [&rig] (juce::Point<float> at)
    {
        rig.press (at);
        const auto mode = rig.gestures().getDragMode();
        rig.release (at);
        return mode;
    };

    // Only the low-pass is on. Grabbing works 60 px above its corner, on the higher-frequency
    // side, but not 60 px below it.
    EXPECT_EQ (modeAfterPress ({rig.lpCornerX() + 60.0f, 100.0f}), Mode::lowPass) << "outer side of the low-pass";
    EXPECT_EQ (modeAfterPress ({rig.lpCornerX() - 60.0f, 100.0f}), Mode::none) << "the side it keeps";
    // y = 200 of a 325 px height falls in the lower half.
    EXPECT_EQ (modeAfterPress ({rig.lpCornerX(), 200.0f}), Mode::none) << "the lower half belongs to the shape editor";
    EXPECT_EQ (modeAfterPress ({100.0f, 30.0f}), Mode::lowPass) << "top strip, left half, only the low-pass is on";

    // Without a parameter tree, even a press right on the corner starts nothing.
    rig.analyzer.setParameterState (nullptr);
    EXPECT_EQ (modeAfterPress ({rig.lpCornerX(), 100.0f}), Mode::none) << "no parameters, no input";
}

TEST (SpectrumAnalyzerFrequencyEditor, DoubleClickNearTheCornerOpensItInsteadOfDragging)
{
    ControlsRig rig;
    rig.set ("input0_hpEnabled", 1.0f);
    rig.refresh();
    const juce::Point<float> nearCorner{rig.hpCornerX() + 10.0f, 100.0f};

    // A single press near the corner starts a high-pass drag with no editor; the second press,
    // with a click count of 2, cancels the drag and opens the field.
    rig.press (nearCorner, 1);
    EXPECT_EQ (rig.gestures().getDragMode(), Sunderix::FilterGestures::DragMode::highPass);
    EXPECT_EQ (rig.gestures().getFrequencyEditor(), nullptr);
    rig.release (nearCorner);

    rig.press (nearCorner, 2);
    EXPECT_EQ (rig.gestures().getDragMode(), Sunderix::FilterGestures::DragMode::none);
    auto* editor = rig.gestures().getFrequencyEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_TRUE (editor->isVisible());
    EXPECT_TRUE (rig.gestures().isEditingHighPass());
    // Shows the default 100 Hz and sits over the label grown by 10 px on each side and 4 px above
    // and below.
    EXPECT_EQ (editor->getText(), "100");
    EXPECT_EQ (editor->getBounds(), rig.overlay().getHighPassLabel().expanded (10, 4));
}

TEST (SpectrumAnalyzerFrequencyEditor, TypedValuesAreClampedAndNonPositiveOnesIgnored)
{
    struct Case
    {
        bool highPass;
        const char* text;
        float expectedHz; // the parameter's value afterwards; defaults are 100 and 10000
    };

    // The cases are worked through as follows: "2.5k" is 2500 and is clamped to 2000; "5" is
    // raised to 20; "30k" is cut to 20000; "abc", "0", "-50" and a bare "k" leave the defaults;
    // the spaces around " 800 " are ignored; and "1.5K" shows the suffix may be upper case.
    for (const auto& c : {Case{true, "2.5k", 2000.0f}, Case{true, "abc", 100.0f}, Case{true, "0", 100.0f}, Case{true, "-50", 100.0f}, Case{true, " 800 ", 800.0f}, Case{true, "5", 20.0f}, Case{false, "1.5K", 1500.0f}, Case{false, "30k", 20000.0f}, Case{false, "k", 10000.0f}})
    {
        ControlsRig rig;
        rig.set ("input0_hpEnabled", 1.0f);
        rig.set ("input0_lpEnabled", 1.0f);
        rig.refresh();

        // A click on the frequency label opens the field as well.
        const auto label = c.highPass ? rig.overlay().getHighPassLabel() : rig.overlay().getLowPassLabel();
        // A single press on the label is enough to open the field; no double click is needed.
        rig.press (label.getCentre().toFloat());
        auto* editor = rig.gestures().getFrequencyEditor();
        ASSERT_NE (editor, nullptr) << c.text;
        ASSERT_TRUE (editor->isVisible()) << c.text;
        // The low-pass default of 10000 Hz is shown as "10.00k", and the high-pass default as
        // "100".
        EXPECT_EQ (editor->getText(), c.highPass ? "100" : "10.00k");

        editor->setText (c.text, false);
        rig.gestures().commitFrequencyEditor();
        EXPECT_EQ (rig.get (c.highPass ? "input0_hpFreq" : "input0_lpFreq"), c.expectedHz) << c.text;
        EXPECT_FALSE (editor->isVisible()) << c.text;
    }
}

TEST (SpectrumAnalyzerFrequencyEditor, APressElsewhereCommitsTheOpenField)
{
    ControlsRig rig;
    rig.set ("input0_hpEnabled", 1.0f);
    rig.refresh();
    // Opens the high-pass field directly, without a click, so the following press is the only
    // gesture.
    rig.gestures().showFrequencyEditor (true);
    rig.gestures().getFrequencyEditor()->setText ("250", false);

    // The point (400, 250) lies in the lower half, away from both labels, and the press still
    // commits the typed 250.
    rig.press ({400.0f, 250.0f});
    EXPECT_EQ (rig.get ("input0_hpFreq"), 250.0f);
    EXPECT_FALSE (rig.gestures().getFrequencyEditor()->isVisible());
}

TEST (SpectrumAnalyzerSlopeBoxes, FollowAndWriteTheSlopeParameters)
{
    ControlsRig rig;
    rig.analyzer.resized();
    // The high-pass box sits 30 px from the left edge. The low-pass box starts at 670, so its
    // right edge at 702 is likewise 30 px from the right.
    EXPECT_EQ (rig.overlay().getHighPassSlopeBox().getBounds(), juce::Rectangle<int> (30, 7, 32, 18));
    EXPECT_EQ (rig.overlay().getLowPassSlopeBox().getBounds(), juce::Rectangle<int> (732 - 62, 7, 32, 18));

    rig.set ("input0_hpSlope", 2.0f);
    // The box's item id is the slope value plus one: a value of 2 selects id 3, and in the next
    // step id 2 writes 1.
    EXPECT_EQ (rig.overlay().getHighPassSlopeBox().getSelectedId(), 3);

    rig.overlay().getLowPassSlopeBox().setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rig.get ("input0_lpSlope"), 1.0f);

    // An input without parameters leaves the boxes unattached and writes nothing.
    rig.analyzer.setInputIndex (1);
    // This runs after setInputIndex (1), and input 0's slope stays at 1.
    rig.overlay().getLowPassSlopeBox().setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rig.get ("input0_lpSlope"), 1.0f);
}

TEST (SpectrumAnalyzerPaint, EnabledFiltersShadeWhatTheyRemoveAndButtonsLightUp)
{
    ControlsRig rig;
    // Rendered with both filters off, as the baseline for every pixel comparison below.
    const auto before = renderComponent (rig.analyzer);

    rig.set ("input0_hpEnabled", 1.0f);
    rig.set ("input0_hpFreq", 1000.0f);
    rig.refresh();
    const auto after = renderComponent (rig.analyzer);
    const auto xc = (int) frequencyToX (1000.0f, 732.0f);

    // Far below the corner everything the high-pass removes is darkened; far above nothing is.
    EXPECT_NE (pixelAt (after, xc - 150, 50), pixelAt (before, xc - 150, 50));
    // 150 px above the corner is in the passband, and the pixel there matches the baseline.
    EXPECT_EQ (pixelAt (after, xc + 150, 50), pixelAt (before, xc + 150, 50));
    // The label starts 8 px right of the rounded corner x, at y 8, and measures 30 by 14.
    EXPECT_EQ (rig.overlay().getHighPassLabel(), juce::Rectangle<int> (juce::roundToInt (frequencyToX (1000.0f, 732.0f) + 8.0f), 8, 30, 14));

    const auto buttonCentre = rig.overlay().getHighPassButton().getCentre();
    // Sampled 6 px left of and 6 px below the button's centre, where the lit button differs from
    // the baseline.
    EXPECT_NE (pixelAt (after, buttonCentre.x - 6, buttonCentre.y + 6), pixelAt (before, buttonCentre.x - 6, buttonCentre.y + 6));
}

TEST (SpectrumAnalyzerPaint, ASteepHighPassAtALowCornerLeavesTheHighsUnshaded)
{
    // At 48 dB/oct the response's ratio to the 16th power leaves float range a few octaves
    // above a low corner; the passband must still read 0 dB, not the floor.
    ControlsRig rig;
    const auto before = renderComponent (rig.analyzer);

    rig.set ("input0_hpEnabled", 1.0f);
    rig.set ("input0_hpFreq", 40.0f);
    // A slope value of 2 is the steep 48 dB/oct setting named above.
    rig.set ("input0_hpSlope", 2.0f);
    rig.refresh();
    const auto after = renderComponent (rig.analyzer);

    for (const auto hz : {1000.0f, 5000.0f, 15000.0f})
    {
        const auto x = (int) frequencyToX (hz, 732.0f);
        // Row 200 at 1, 5 and 15 kHz, all far above the 40 Hz corner, must match the unfiltered
        // picture.
        EXPECT_EQ (pixelAt (after, x, 200), pixelAt (before, x, 200)) << hz << " Hz is in the passband";
    }

    // x = 5 lies at the far left, below the 40 Hz corner.
    EXPECT_NE (pixelAt (after, 5, 100), pixelAt (before, 5, 100)) << "below the corner is shaded";
}

TEST (SpectrumAnalyzerTooltips, ThePointerShowsTheTipOfTheControlUnderIt)
{
    ControlsRig rig;
    rig.set ("input0_hpEnabled", 1.0f);
    rig.refresh();
    // Hovering over the controls replaces this tooltip. In the lower half it becomes "Spectrum
    // Analyzer", not this text.
    rig.analyzer.setTooltip ("the whole display");
    auto& analyzer = rig.analyzer;

    auto tipAt = [&] (juce::Point<float> at)
    {
        analyzer.mouseMove (mouseEvent (analyzer, at, {}));
        return analyzer.getTooltip();
    };

    // The low-pass is off, yet its button still gives its own tip.
    EXPECT_EQ (tipAt (rig.overlay().getLowPassButton().getCentre().toFloat()), "Low-Pass Filter: Click to toggle.");
    EXPECT_EQ (tipAt ({rig.hpCornerX(), 60.0f}), "HP Filter: Drag to adjust frequency. Double-click to type value.");
    EXPECT_EQ (tipAt ({rig.hpCornerX(), 250.0f}), "Spectrum Analyzer") << "the lower half belongs to the shape editor";
}
