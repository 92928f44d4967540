/*
 * Tests the plugin window against a real processor. The tests cover its opening state, the scale
 * box, the typed code that toggles pump mode and shows a timed message, and the knob captions
 * during a drag. They also cover the spectral, envelope and sidechain controls, and how the
 * editor's own SpectralShape is kept in step with the processor's nodes and weight table. Changes
 * made on the processor side, such as a restore, a new sample rate or automation, reach the window
 * only on a timer tick, so the tests call timerCallback directly to run one. Whole-window renders
 * are compared pixel for pixel to show that opaque displays and cached layers leave the picture
 * unchanged.
 */
#include "model/ParameterTable.h"
#include "plugin/EditorLayout.h"
#include "plugin/SunderixAudioProcessor.h"
#include "plugin/SunderixAudioProcessorEditor.h"
#include "support/GuiTestSupport.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace Sunderix;

namespace
{
const auto bandModeId = parameterID (ParameterKey::bandMode);

// Reads the parameter's plain value, in its own units rather than 0 to 1.
float plainValue (SunderixAudioProcessor& processor, const juce::String& id)
{
    return processor.getParameters().getRawParameterValue (id)->load();
}

void setPlain (SunderixAudioProcessor& processor, const juce::String& id, float value)
{
    // Converts the plain value to 0 to 1 and sets it with setValueNotifyingHost, the route host
    // automation takes, so the processor's listeners hear it.
    auto* parameter = processor.getParameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

bool sameWeights (const ShapeWeightTable::Weights& a, const ShapeWeightTable::Weights& b)
{
    // Demands exact equality bin by bin, because the engine's table has to be a copy of the
    // editor's and not merely close to it.
    for (size_t bin = 0; bin < (size_t) shapeNumBins; ++bin)
        if (a[bin] != b[bin])
            return false;

    return true;
}

/** A processor whose engine shape holds two nodes, saved as a session block. */
juce::MemoryBlock sessionWithTwoNodes()
{
    // The nodes go into a separate processor, so the block reaches the tested processor only
    // through getStateInformation.
    SunderixAudioProcessor source;
    source.getSpectralShape().addPoint (120.0f, 9.0f, 0.7f, ShapeFilterType::LowShelf);
    source.getSpectralShape().addPoint (3000.0f, 6.0f, 2.0f, ShapeFilterType::Bell);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    return block;
}

void expectTwoRestoredNodes (const SpectralShape& shape)
{
    // The nodes must come back in sorted order, with frequency, gain and q surviving the save.
    ASSERT_EQ (shape.getNumPoints(), 2);
    EXPECT_FLOAT_EQ (shape.getPoint (0).frequency, 120.0f);
    EXPECT_FLOAT_EQ (shape.getPoint (0).gainDb, 9.0f);
    EXPECT_FLOAT_EQ (shape.getPoint (1).frequency, 3000.0f);
    EXPECT_FLOAT_EQ (shape.getPoint (1).q, 2.0f);
}
} // namespace

TEST (Editor, OpensAtItsDesignSizeWithTheHeaderAtRest)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);

    EXPECT_EQ (editor.getWidth(), 780);
    EXPECT_EQ (editor.getHeight(), 740);
    EXPECT_EQ (editor.getTitleLabel().getText(), "SUNDERIX");
    EXPECT_EQ (editor.getScaleBox().getText(), "100%");
    EXPECT_FALSE (editor.getSpectralButton().getToggleState()) << "the default band mode is Fullscale";
    // Band mode starts at Fullscale, so the shape editor refuses a hit at (366, 300).
    EXPECT_FALSE (editor.getShapeEditor().hitTest (366, 300)) << "the shape editor ignores the mouse until spectral";
    EXPECT_EQ (editor.getLookaheadLabel().getText(), "Lookahead");
    EXPECT_EQ (editor.getOutputLabel().getText(), "Output");
}

TEST (Editor, TheScaleBoxResizesTheWindow)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);

    struct Case
    {
        int id, width, height;
        float scale;
    };

    // Ids 3, 2 and 1 resize the window to 50, 75 and 100 % of 780 x 740.
    for (const auto& c : {Case{3, 390, 370, 0.5f}, Case{2, 585, 555, 0.75f}, Case{1, 780, 740, 1.0f}})
    {
        editor.getScaleBox().setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (editor.getWidth(), c.width) << "item " << c.id;
        EXPECT_EQ (editor.getHeight(), c.height) << "item " << c.id;
        EXPECT_FLOAT_EQ (editor.getUiScale(), c.scale);
        // After each resize the analyser sits exactly where computeEditorLayout puts it for the
        // new size.
        EXPECT_EQ (editor.getSpectrumAnalyzer().getBounds(), computeEditorLayout (c.width, c.height).analyser);
    }
}

TEST (Editor, TypingTrovTogglesThePumpOnceAndShowsTheMessage)
{
    struct Case
    {
        const char* typed;
        int toggles;
    };

    // Matching ignores case, and leading junk is skipped. "trovrov" toggles once because "rov"
    // alone does not finish a new code, while "trovtrov" toggles twice and ends on DEACTIVATED.
    // "tro" does nothing, and the digit in "tr5ov" is not handled yet does not break the sequence.
    for (const auto& c : {Case{"trov", 1}, Case{"TROV", 1}, Case{"TrOv", 1}, Case{"xtrov", 1}, Case{"trovrov", 1}, Case{"trovtrov", 2}, Case{"tro", 0}, Case{"tr5ov", 1}})
    {
        SunderixAudioProcessor processor;
        SunderixAudioProcessorEditor editor (processor);
        const auto pumpBefore = plainValue (processor, parameterID (ParameterKey::pumpEnabled));

        for (auto* p = c.typed; *p != 0; ++p)
        {
            const auto handled = editor.keyPressed (juce::KeyPress (*p), &editor);
            // A letter key reports that it was handled and any other key does not, so the host
            // keeps keys that are not letters.
            EXPECT_EQ (handled, juce::CharacterFunctions::isLetter (*p)) << c.typed << " at " << *p;
        }

        // This is true when the pump's on-state flipped an odd number of times.
        const auto pumpOn = (plainValue (processor, parameterID (ParameterKey::pumpEnabled)) > 0.5f) != (pumpBefore > 0.5f);
        EXPECT_EQ (pumpOn, c.toggles % 2 == 1) << c.typed;

        if (c.toggles == 0)
        {
            EXPECT_EQ (editor.getOverlayTicks(), 0) << c.typed;
        }
        else
        {
            // Each toggle sets the overlay to 90 ticks, with the message taken from the pump's new
            // state.
            EXPECT_EQ (editor.getOverlayTicks(), 90) << c.typed;
            EXPECT_EQ (editor.getOverlayMessage(), c.toggles % 2 == 1 ? "PUMP MODE ACTIVATED" : "PUMP MODE DEACTIVATED") << c.typed;
        }
    }
}

TEST (Editor, TheMessageBoxCountsDownOnTheTimer)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);

    for (auto* p = "trov"; *p != 0; ++p)
        editor.keyPressed (juce::KeyPress (*p), &editor);

    // Each tick takes one off the overlay: 90 - 60 = 30.
    for (int i = 0; i < 60; ++i)
        editor.timerCallback();

    EXPECT_EQ (editor.getOverlayTicks(), 30);

    // Forty more ticks would reach -10, but the count stops at 0.
    for (int i = 0; i < 40; ++i)
        editor.timerCallback();

    EXPECT_EQ (editor.getOverlayTicks(), 0);
}

TEST (Editor, HeaderKnobCaptionsShowTheValueOnlyWhileDragged)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);
    auto& knob = editor.getOutputKnob();
    const auto centre = knob.getLocalBounds().getCentre().toFloat();

    // The caption shows the value only while a mouseDown is in force on the knob.
    knob.mouseDown (SunderixTest::mouseEvent (knob, centre));
    knob.setValue (-6.5, juce::sendNotificationSync);
    EXPECT_EQ (editor.getOutputLabel().getText(), "-6.5 dB");
    knob.setValue (0.0, juce::sendNotificationSync);
    // Output gain is shown with a sign and one decimal, so 0 reads "+0.0 dB".
    EXPECT_EQ (editor.getOutputLabel().getText(), "+0.0 dB");
    knob.setValue (3.0, juce::sendNotificationSync);
    EXPECT_EQ (editor.getOutputLabel().getText(), "+3.0 dB");
    // The value set on the knob reaches the output gain parameter in plain units.
    EXPECT_FLOAT_EQ (plainValue (processor, parameterID (ParameterKey::outputGain)), 3.0f) << "the knob drives the parameter";
    knob.mouseUp (SunderixTest::mouseEvent (knob, centre, {}));
    EXPECT_EQ (editor.getOutputLabel().getText(), "Output");

    auto& lookahead = editor.getLookaheadKnob();
    lookahead.mouseDown (SunderixTest::mouseEvent (lookahead, lookahead.getLocalBounds().getCentre().toFloat()));
    lookahead.setValue (12.5, juce::sendNotificationSync);
    EXPECT_EQ (editor.getLookaheadLabel().getText(), "12.5 ms");
    lookahead.mouseUp (SunderixTest::mouseEvent (lookahead, lookahead.getLocalBounds().getCentre().toFloat(), {}));
    EXPECT_EQ (editor.getLookaheadLabel().getText(), "Lookahead");

    // Automation moves the knobs but leaves the captions alone.
    setPlain (processor, parameterID (ParameterKey::lookahead), 20.0f);
    setPlain (processor, parameterID (ParameterKey::outputGain), -9.0f);
    // A parameter change moves the knob, but with no drag in progress the caption keeps its name.
    EXPECT_DOUBLE_EQ (lookahead.getValue(), 20.0);
    EXPECT_EQ (editor.getLookaheadLabel().getText(), "Lookahead");
    EXPECT_EQ (editor.getOutputLabel().getText(), "Output");
}

TEST (Editor, TheSpectralButtonFlipsTheBandModeAndTheWindowFollowsWithinATick)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);
    // This point must take clicks only while the band mode is spectral.
    const auto lowerHalf = juce::Point<int> (editor.getShapeEditor().getWidth() / 2, editor.getShapeEditor().getHeight() * 3 / 4);

    // onClick writes the band mode parameter at once, where a value below 0.5 means Spectral.
    editor.getSpectralButton().onClick();
    EXPECT_LT (plainValue (processor, bandModeId), 0.5f) << "Spectral";
    EXPECT_FALSE (editor.getSpectralButton().getToggleState()) << "the button follows on the next tick";

    // The button's toggle state, the spectralMode parameter and the shape editor's hit area are
    // checked only after this tick.
    editor.timerCallback();
    EXPECT_TRUE (editor.getSpectralButton().getToggleState());
    EXPECT_GT (plainValue (processor, parameterID (ParameterKey::spectralMode)), 0.5f);
    EXPECT_TRUE (editor.getShapeEditor().hitTest (lowerHalf.x, lowerHalf.y));

    editor.getSpectralButton().onClick();
    editor.timerCallback();
    EXPECT_GT (plainValue (processor, bandModeId), 0.5f) << "Fullscale";
    EXPECT_FALSE (editor.getSpectralButton().getToggleState());
    EXPECT_LT (plainValue (processor, parameterID (ParameterKey::spectralMode)), 0.5f);
    EXPECT_FALSE (editor.getShapeEditor().hitTest (lowerHalf.x, lowerHalf.y));
}

TEST (Editor, TheSidechainNodeSwitchesTheInput)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);
    const auto enabledId = parameterID (ParameterKey::enabled);

    ASSERT_TRUE (editor.getSidechainNode().onToggle != nullptr);
    // onToggle(false) turns the enabled parameter below 0.5, and onToggle(true) turns it back
    // above.
    editor.getSidechainNode().onToggle (false);
    EXPECT_LT (plainValue (processor, enabledId), 0.5f);
    editor.getSidechainNode().onToggle (true);
    EXPECT_GT (plainValue (processor, enabledId), 0.5f);
}

TEST (Editor, ANewWindowShowsAndPushesTheRestoredShape)
{
    const auto block = sessionWithTwoNodes();
    SunderixAudioProcessor processor;
    // The restore happens before any window exists.
    processor.setStateInformation (block.getData(), (int) block.getSize());

    // Until a window pushes them, something else may sit in the table the engine reads.
    processor.getShapeWeights().resetToNeutral();

    // Opening the window copies the processor's restored nodes into the editor's shape and pushes
    // that shape's weights into the engine's table. The reset just before makes the equality prove
    // the push came from the window.
    SunderixAudioProcessorEditor editor (processor);
    expectTwoRestoredNodes (editor.getEditorShape());
    EXPECT_TRUE (sameWeights (processor.getShapeWeights().getActive(), editor.getEditorShape().getActiveWeights()));
    // At 44.1 kHz bin 5 is about 107.7 Hz, under the 120 Hz, 9 dB low shelf, so its weight falls
    // well below 0.9.
    EXPECT_LT (processor.getShapeWeights().getActive()[5], 0.9f) << "the low shelf deepens the ducking at the bottom";
}

TEST (Editor, ARestoreWhileTheWindowIsOpenReplacesTheShapeOnScreenAndInTheEngine)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);
    // The editor's node reaches the processor only through pushShapeToProcessor(0).
    editor.getEditorShape().addPoint (8000.0f, 12.0f, 1.0f, ShapeFilterType::HighShelf);
    editor.pushShapeToProcessor (0);
    ASSERT_EQ (processor.getSpectralShape().getNumPoints(), 1);

    const auto block = sessionWithTwoNodes();
    // A restore while the window is open replaces the window's shape only on the next tick, so the
    // tick comes right after.
    processor.setStateInformation (block.getData(), (int) block.getSize());
    editor.timerCallback();

    expectTwoRestoredNodes (editor.getEditorShape());
    expectTwoRestoredNodes (processor.getSpectralShape());
    EXPECT_TRUE (sameWeights (processor.getShapeWeights().getActive(), editor.getEditorShape().getActiveWeights()));
}

TEST (Editor, AShapeEditPushesWeightsAndNodesIntoTheEngine)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);

    editor.getEditorShape().addPoint (500.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    // onShapeChanged(0) pushes both the nodes and the weights into the processor.
    editor.getShapeEditor().onShapeChanged (0);

    ASSERT_EQ (processor.getSpectralShape().getNumPoints(), 1);
    EXPECT_FLOAT_EQ (processor.getSpectralShape().getPoint (0).frequency, 500.0f);
    EXPECT_TRUE (sameWeights (processor.getShapeWeights().getActive(), editor.getEditorShape().getActiveWeights()));

    // Any other input index is ignored.
    editor.getEditorShape().addPoint (2000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    // Input 1 is refused, so the 2000 Hz node never reaches the processor.
    editor.pushShapeToProcessor (1);
    EXPECT_EQ (processor.getSpectralShape().getNumPoints(), 1);
}

TEST (Editor, ANewSampleRateRebuildsTheWeightsForIt)
{
    SunderixTest::ProcessorHarness harness;
    auto& processor = harness.processor;
    SunderixAudioProcessorEditor editor (processor);
    editor.getEditorShape().addPoint (1000.0f, 12.0f, 0.5f, ShapeFilterType::Bell);
    editor.pushShapeToProcessor (0);

    // After the harness prepares at 96 kHz, the next tick rebuilds the weights for the new bin
    // spacing in both the editor and the engine. Both must match a shape freshly prepared at 96
    // kHz with the same node.
    harness.prepare (96000.0, 512);
    editor.timerCallback();

    SpectralShape expected;
    expected.prepare (96000.0);
    expected.addPoint (1000.0f, 12.0f, 0.5f, ShapeFilterType::Bell);
    EXPECT_TRUE (sameWeights (processor.getShapeWeights().getActive(), expected.getActiveWeights()));
    EXPECT_TRUE (sameWeights (editor.getEditorShape().getActiveWeights(), expected.getActiveWeights()));
}

TEST (Editor, ThePumpMessageShowsOverTheAnalyser)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);
    // The box's rows that lie over the analyser (24, 74, 732 x 325), which ends at y = 399.
    const auto box = juce::Rectangle<int> (320, 60).withCentre ({390, 370}).withBottom (396);

    // Counts pixels that are strongly blue and green with little red, inside the part of the
    // message box that lies over the analyser.
    const auto accentInk = [&box] (const juce::Image& image)
    {
        auto count = 0;

        for (int y = box.getY(); y < box.getBottom(); ++y)
            for (int x = box.getX(); x < box.getRight(); ++x)
                if (const auto c = image.getPixelAt (x, y); c.getBlue() > 150 && c.getGreen() > 120 && c.getRed() < 80)
                    ++count;

        return count;
    };

    // Nothing in that colour shows there before the code is typed, so every counted pixel
    // afterwards belongs to the message.
    EXPECT_EQ (accentInk (SunderixTest::renderComponent (editor)), 0);

    for (auto* p = "trov"; *p != 0; ++p)
        editor.keyPressed (juce::KeyPress (*p), &editor);

    // The text and the outline of the box, in the accent, on top of the analyser's area.
    EXPECT_GT (accentInk (SunderixTest::renderComponent (editor)), 200);
}

TEST (Editor, LettersWithCommandModifiersAreLeftToTheHost)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);

    // A letter pressed with Ctrl, command or alt returns false, leaving it for the host's
    // shortcuts.
    for (const auto modifier : {juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::commandModifier, juce::ModifierKeys::altModifier})
    {
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('s', juce::ModifierKeys (modifier), 0), &editor));
        EXPECT_FALSE (editor.keyPressed (juce::KeyPress ('t', juce::ModifierKeys (modifier), 0), &editor));
    }

    // Shifted letters are still letters, and a shortcut in between does not break the code.
    editor.keyPressed (juce::KeyPress ('T', juce::ModifierKeys (juce::ModifierKeys::shiftModifier), 0), &editor);
    editor.keyPressed (juce::KeyPress ('r'), &editor);
    editor.keyPressed (juce::KeyPress ('z', juce::ModifierKeys (juce::ModifierKeys::ctrlModifier), 0), &editor);
    editor.keyPressed (juce::KeyPress ('o'), &editor);
    editor.keyPressed (juce::KeyPress ('v'), &editor);
    EXPECT_GT (plainValue (processor, parameterID (ParameterKey::pumpEnabled)), 0.5f);
}

// The analyser is opaque: the window skips painting its own background beneath it. Every pixel
// of the window must be what it is when the window paints beneath it as well, at each size the
// host or the scale box gives it and at a higher pixel density.
// The analyser and the envelope strip are opaque, so that their repaints skip the window behind
// them, and paste their unchanging layers from images painted once per size. The window must
// look exactly as it does with both displays transparent and every layer painted from scratch:
// at the host's display densities, after the host resizes it and after the scale box does.
TEST (Editor, OpaqueDisplaysAndTheirCachedLayersLeaveEveryPixelOfTheWindowAsItWas)
{
    SunderixTest::ProcessorHarness harness (2);
    harness.prepare (48000.0, 512);
    SunderixAudioProcessorEditor editor (harness.processor);
    auto& analyzer = editor.getSpectrumAnalyzer();
    auto& envelope = editor.getEnvelopeDisplay();
    ASSERT_TRUE (analyzer.isOpaque());
    ASSERT_TRUE (envelope.isOpaque());

    // Both spectra, a readout, the filter curves and some ducking history on screen.
    setPlain (harness.processor, parameterID (ParameterKey::bandMode), 0.0f);
    setPlain (harness.processor, parameterID (ParameterKey::hpEnabled), 1.0f);
    const auto noise = SunderixTest::whiteNoise (6 * 2048, 0.3f, 1);
    harness.render (noise, noise, SunderixTest::whiteNoise (6 * 2048, 0.5f, 2), {512});

    for (int tick = 0; tick < 6; ++tick)
    {
        // Each display's timer runs six times so that what was rendered appears on screen before
        // any image is taken.
        analyzer.timerCallback();
        envelope.timerCallback();
    }

    // Passing true gives the reference way of painting: transparent, with every layer painted from
    // scratch.
    const auto setAsBefore = [&] (bool before)
    {
        analyzer.setOpaque (!before);
        envelope.setOpaque (!before);
        analyzer.setCachesStaticLayers (!before);
        envelope.setCachesStaticLayers (!before);
    };

    // The reference is rendered first, then both displays go back to opaque with caching on. Any
    // pixel that differs fails the comparison.
    const auto expectSamePixels = [&] (const char* what, float density)
    {
        setAsBefore (true);
        const auto before = SunderixTest::renderComponent (editor, density);
        setAsBefore (false);

        // The first paint fills the caches, the second pastes them.
        for (const auto* paint : {"first", "second"})
            EXPECT_EQ (SunderixTest::differingPixels (SunderixTest::renderComponent (editor, density), before), 0)
                << what << ", " << paint << " paint at density " << density;
    };

    // Densities of 0.75 and 1.5 scale the rendering, so cached layers must still line up pixel for
    // pixel.
    for (const auto density : {1.0f, 0.75f, 1.5f})
        expectSamePixels ("as opened", density);

    for (const auto& size : {juce::Point<int> (1170, 1110), juce::Point<int> (390, 370)})
    {
        // A resize by the host must make both displays repaint their caches for the new size.
        editor.setSize (size.x, size.y);
        expectSamePixels ("resized by the host", 1.0f);
    }

    // Id 2 is 75 %, which makes the window 585 wide.
    editor.getScaleBox().setSelectedId (2, juce::sendNotificationSync); // 75 %
    ASSERT_EQ (editor.getWidth(), 585);
    expectSamePixels ("after the scale box", 1.0f);
}

namespace
{
/** Keeps a picture of the window for a person to look at, where SUNDERIX_CAPTURE_DIR names a folder. */
void saveCapture (const juce::Image& image, const juce::String& name)
{
    // Without the variable nothing is written.
    const auto folder = juce::SystemStats::getEnvironmentVariable ("SUNDERIX_CAPTURE_DIR", {});

    if (folder.isEmpty())
        return;

    juce::File file (juce::File (folder).getChildFile (name + ".png"));
    // FileOutputStream appends to a file that already exists, so the old picture is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

TEST (Editor, TheEnvelopeSwitchSitsInTheHeadersFreeSpaceAtEveryScale)
{
    for (const auto width : {390, 585, 780, 1170})
    {
        // The height keeps the editorBaseHeight / editorBaseWidth ratio.
        const auto layout = computeEditorLayout (width, width * editorBaseHeight / editorBaseWidth);
        SCOPED_TRACE (width);
        // The envelope button copies the spectral button's y, height and width. The note must be
        // wider than the button.
        EXPECT_EQ (layout.envelopeButton.getY(), layout.spectralButton.getY());
        EXPECT_EQ (layout.envelopeButton.getHeight(), layout.spectralButton.getHeight());
        EXPECT_EQ (layout.envelopeButton.getWidth(), layout.spectralButton.getWidth());
        EXPECT_GT (layout.envelopeNote.getWidth(), layout.envelopeButton.getWidth()) << "room for the note";

        for (const auto& other : {layout.title, layout.spectralButton, layout.scaleBox, layout.lookaheadKnob, layout.outputKnob, layout.analyser})
        {
            EXPECT_FALSE (layout.envelopeButton.intersects (other)) << other.toString();
            EXPECT_FALSE (layout.envelopeNote.intersects (other)) << other.toString();
        }
    }
}

TEST (Editor, EnvelopeModeDimsTheSpectralControlsAndNotesTheLatencyAndOffLeavesEveryOtherPixelAsItWas)
{
    SunderixAudioProcessor processor;
    SunderixAudioProcessorEditor editor (processor);
    auto& button = editor.getEnvelopeButton();
    auto& shapeEditor = editor.getShapeEditor();
    const auto nodeArea = [&]
    { return juce::Point<int> (shapeEditor.getWidth() / 2, shapeEditor.getHeight() * 3 / 4); };

    // Gestures mark a switch the host records.
    struct GestureCounter : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override {}
        void parameterGestureChanged (int, bool starting) override { (starting ? begun : ended)++; }
        int begun = 0, ended = 0;
    } gestures;
    auto* envelopeMode = processor.getParameters().getParameter (parameterID (ParameterKey::envelopeMode));
    envelopeMode->addListener (&gestures);

    // The spectral band mode, so that the shape's nodes are live to begin with.
    editor.getSpectralButton().onClick();
    editor.timerCallback();

    for (const auto width : {390, 780, 1170})
    {
        editor.setSize (width, width * editorBaseHeight / editorBaseWidth);
        SCOPED_TRACE (width);
        const auto off = SunderixTest::renderComponent (editor);
        ASSERT_TRUE (button.isVisible());
        EXPECT_TRUE (shapeEditor.hitTest (nodeArea().x, nodeArea().y));

        // Without the switch the window is exactly as it was before it existed.
        button.setVisible (false);
        const auto withoutSwitch = SunderixTest::renderComponent (editor);
        button.setVisible (true);
        auto differing = 0;

        for (int y = 0; y < off.getHeight(); ++y)
            for (int x = 0; x < off.getWidth(); ++x)
                if (!button.getBounds().contains (x, y) && off.getPixelAt (x, y) != withoutSwitch.getPixelAt (x, y))
                    ++differing;

        EXPECT_EQ (differing, 0) << "pixels outside the switch";

        // The click turns envelope mode on. That toggles the button, disables the spectral button,
        // dims the shape editor, stops it taking clicks and shows the latency note.
        SunderixTest::click (button, button.getLocalBounds().getCentre().toFloat());
        EXPECT_GT (processor.getParameters().getRawParameterValue (parameterID (ParameterKey::envelopeMode))->load(), 0.5f);
        EXPECT_TRUE (button.getToggleState());
        EXPECT_FALSE (editor.getSpectralButton().isEnabled());
        EXPECT_TRUE (shapeEditor.isShapeDimmed());
        EXPECT_FALSE (shapeEditor.hitTest (nodeArea().x, nodeArea().y)) << "the nodes take no clicks";
        ASSERT_TRUE (editor.getEnvelopeNote().isVisible());
        EXPECT_EQ (editor.getEnvelopeNote().getText(), "No transform latency");

        const auto on = SunderixTest::renderComponent (editor);
        EXPECT_GT (SunderixTest::differingPixels (on, off), 0);
        saveCapture (on, "envelope-on-" + juce::String (width));
        saveCapture (off, "envelope-off-" + juce::String (width));
        const auto note = editor.getEnvelopeNote().getBounds();
        // The note's area must hold some ink that differs from the pixel at the same place in the
        // off render.
        EXPECT_NE (SunderixTest::strongestInk (on, note, off.getPixelAt (note.getX(), note.getY()).getARGB()), 0u) << "the note is drawn";

        // A click on the dimmed SPECTRAL button changes nothing.
        const auto bandMode = processor.getParameters().getRawParameterValue (bandModeId)->load();
        // The disabled spectral button ignores the click, so the band mode stays the same.
        SunderixTest::click (editor.getSpectralButton(), editor.getSpectralButton().getLocalBounds().getCentre().toFloat());
        EXPECT_EQ (processor.getParameters().getRawParameterValue (bandModeId)->load(), bandMode);

        SunderixTest::click (button, button.getLocalBounds().getCentre().toFloat());
        EXPECT_LT (processor.getParameters().getRawParameterValue (parameterID (ParameterKey::envelopeMode))->load(), 0.5f);
        button.setState (juce::Button::buttonNormal); // the synthesised click leaves the pointer over it
        // Once envelope mode is off again, the whole window must match the off render exactly.
        EXPECT_EQ (SunderixTest::differingPixels (SunderixTest::renderComponent (editor), off), 0) << "off again";
        EXPECT_TRUE (shapeEditor.hitTest (nodeArea().x, nodeArea().y));
    }

    // Three widths with two clicks each make six gestures, each begun and ended.
    EXPECT_EQ (gestures.begun, 6);
    EXPECT_EQ (gestures.ended, 6);

    // Automation, a preset or a restore reach the window on its next tick.
    setPlain (processor, parameterID (ParameterKey::envelopeMode), 1.0f);
    editor.timerCallback();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_FALSE (editor.getSpectralButton().isEnabled());
    envelopeMode->removeListener (&gestures);
}
