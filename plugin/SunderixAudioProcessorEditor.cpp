/*
 * Builds the plug-in window and keeps it in step with the processor. The constructor wires each
 * child to the parameter references and to the processor's published data, sets each child's first
 * state, and then starts the timer. After that, each timer tick reads the parameters and the
 * processor's state again and pushes them into the children, so changes from the host, automation
 * or a restored session appear within one tick. Key presses go to the typed-code watcher, which
 * can flip the pump parameter and show a message box. resized takes its bounds and scale from
 * computeEditorLayout, and paint and the overlay reuse that scale.
 */
#include "plugin/SunderixAudioProcessorEditor.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"
#include "plugin/EditorLayout.h"
#include "plugin/SunderixAudioProcessor.h"

namespace Sunderix
{
namespace
{
// The single input every view follows. The panel, analyser, shape editor and processor analysis
// all get this same value, so they stay on one input.
constexpr int inputIndex = 0;
// About fifteen ticks a second. The overlay message counts its life and fade in these ticks.
constexpr int timerIntervalMs = 66;

} // namespace

// Members are built in the header's declaration order, so shapeMirror and the parameter references
// exist before header and parameterPanel use them. The panel's lambda asks the processor about
// host tempo each time it is called, not once at construction.
SunderixAudioProcessorEditor::SunderixAudioProcessorEditor (SunderixAudioProcessor& p)
    : AudioProcessorEditor (p)
    , audioProcessor (p)
    , parameters (p.getParameterReferences())
    , shapeMirror (p)
    , header (p.getParameterReferences())
    , parameterPanel (p.getParameterReferences(), [&p]
                      { return p.isHostTempoValid(); })
{
    // The background fills every pixel, so nothing behind the window needs painting first.
    setOpaque (true);

    // Children that set no look-and-feel of their own inherit the editor's. The destructor clears
    // it while lookAndFeel is still alive.
    setLookAndFeel (&lookAndFeel);

    // Both callbacks capture this. That is sound because the header is a member and cannot outlive
    // the editor.
    header.onScaleChosen = [this]
    { applyScaleChoice(); };
    header.onEnvelopeModeClicked = [this]
    { updateEnvelopeState(); };
    addAndMakeVisible (header);
    // Lights the SPECTRAL button from the stored parameter now, instead of waiting 66 ms for the
    // first tick.
    updateSpectralState();

    // The analyser and envelope display both read the processor's exchange object through raw
    // pointers, so the processor must outlive them.
    spectrumAnalyzer.setExchange (&audioProcessor.getSpectrumExchange());
    spectrumAnalyzer.setParameterState (&parameters);
    spectrumAnalyzer.setTooltip ("Spectrum Analyzer: Output signal rises from bottom. Sidechain input descends from top. "
                                 "HP/LP buttons in corners filter the sidechain input - click to toggle, drag the line to adjust frequency.");
    addAndMakeVisible (spectrumAnalyzer);

    // The shape mirror has started from the engine's shape, the one the session saved.
    shapeEditor.shapes = &shapeMirror.getShapes();
    // Edit path: the shape editor changes a shape, the callback calls pushShapeToProcessor, and
    // shapeMirror.push copies the shape into the engine. The shapes pointer points into
    // shapeMirror, which is declared before shapeEditor and so is destroyed after it.
    shapeEditor.onShapeChanged = [this] (int index)
    { pushShapeToProcessor (index); };
    // Starts inactive. Each timer tick then sets it from the band mode.
    shapeEditor.setShapeActive (false);
    addAndMakeVisible (shapeEditor);

    envelopeDisplay.setExchange (&audioProcessor.getSpectrumExchange());
    envelopeDisplay.setTooltip ("Envelope Display: Shows the ducking envelope. Cyan = current gain level (lower = more ducking).");
    addAndMakeVisible (envelopeDisplay);

    addAndMakeVisible (parameterPanel);

    // The node writes the parameter with host notification so automation records the change. The
    // node's own enabled look comes back through the timer reading that parameter.
    sidechainNode.onToggle = [this] (bool on)
    {
        parameters.parameter (ParameterKey::enabled).setValueNotifyingHost (on ? 1.0f : 0.0f);
    };

    parameterPanel.setInputIndex (inputIndex);
    spectrumAnalyzer.setInputIndex (inputIndex);
    shapeEditor.setInputIndex (inputIndex);
    audioProcessor.setAnalysisInputIndex (inputIndex);
    addAndMakeVisible (sidechainNode);

    // The meter pulls the depth through this callback whenever it refreshes, rather than being
    // pushed values.
    meter.valueSource = [this]
    { return audioProcessor.getLatestReduction().duckingDepth; };
    meter.setColours (Palette::withAlphaByte (Palette::surface, 0x1F), Palette::meterLight, Palette::meterHeavy);
    meter.setTooltip ("Gain Reduction: Current ducking depth. Cyan = light ducking, pink = heavy ducking.");
    addAndMakeVisible (meter);

    // Sets the node and envelope state before the first tick, so the window never opens showing
    // default states.
    sidechainNode.setEnabled (isInputEnabled());
    sidechainNode.repaint();
    updateEnvelopeState();

    startTimer (timerIntervalMs);
    tooltipWindow.setOpaque (false);
    setWantsKeyboardFocus (true);
    addKeyListener (this);

    // The limits run from half to one and a half times the base size. applyScaleChoice clamps to
    // the same range, so any chosen scale passes the constrainer.
    sizeConstrainer.setFixedAspectRatio ((double) editorBaseWidth / (double) editorBaseHeight);
    sizeConstrainer.setSizeLimits (editorBaseWidth / 2, editorBaseHeight / 2, editorBaseWidth * 3 / 2, editorBaseHeight * 3 / 2);
    // The constrainer is installed before setSize, so even the first size is checked. setSize then
    // triggers resized, which lays out the children.
    setConstrainer (&sizeConstrainer);
    setResizable (true, true);
    setSize (editorBaseWidth, editorBaseHeight);
}

// The key listener and timer are removed first, so no callback reaches members that are being
// destroyed.
SunderixAudioProcessorEditor::~SunderixAudioProcessorEditor()
{
    removeKeyListener (this);
    stopTimer();
    setLookAndFeel (nullptr);
}

//==============================================================================
bool SunderixAudioProcessorEditor::isInputEnabled() const noexcept
{
    return parameters.isOn (ParameterKey::enabled);
}

bool SunderixAudioProcessorEditor::isSpectralBandMode() const noexcept
{
    // A normalized value below 0.5 means spectral. So 0 selects the spectral band mode and 1
    // selects the other mode.
    return parameters.get (ParameterKey::bandMode) < 0.5f;
}

bool SunderixAudioProcessorEditor::isEnvelopeMode() const noexcept
{
    return parameters.isOn (ParameterKey::envelopeMode);
}

//==============================================================================
void SunderixAudioProcessorEditor::updateSpectralState()
{
    header.showSpectralBandMode (isSpectralBandMode());
}

void SunderixAudioProcessorEditor::updateEnvelopeState()
{
    // While envelope mode is on, the shape editor is drawn dimmed as well as the header showing
    // the mode.
    const auto on = isEnvelopeMode();
    header.showEnvelopeMode (on);
    shapeEditor.setShapeDimmed (on);
}

void SunderixAudioProcessorEditor::showOverlayMessage (const juce::String& text)
{
    // The box is drawn in the editor's own paintOverChildren, so the editor itself must repaint.
    overlayMessage.show (text);
    repaint();
}

void SunderixAudioProcessorEditor::applyScaleChoice()
{
    const auto id = header.getScaleBox().getSelectedId();
    // Id 2 gives 0.75 and id 3 gives 0.5. Any other id, including 1 or 0 when nothing is selected,
    // gives 1.0.
    const auto scale = id == 2 ? 0.75f : (id == 3 ? 0.5f : 1.0f);
    // The clamp keeps the scale within the constrainer's range. The float-to-int cast below
    // truncates, so a base width of 1001 at 0.75 becomes 750.
    uiScale = juce::jlimit (0.5f, 1.5f, scale);

    // The size alone carries the choice; the transform stays the host's, which scales the whole
    // window for a high-density display.
    setSize ((int) ((float) editorBaseWidth * uiScale), (int) ((float) editorBaseHeight * uiScale));
}

//==============================================================================
void SunderixAudioProcessorEditor::timerCallback()
{
    // The box fades during its last ticks.
    if (overlayMessage.tick())
        repaint();

    // Read once so that the enabled, active and level settings below all use the same value.
    const auto enabled = isInputEnabled();
    sidechainNode.setConnected (audioProcessor.isSidechainConnected());
    sidechainNode.setEnabled (enabled);
    sidechainNode.setActive (enabled && audioProcessor.isSidechainActive());
    // A disabled input shows zero level, whatever the processor still reports.
    sidechainNode.setLevel (enabled ? audioProcessor.getLatestReduction().inputDuckingDepth : 0.0f);

    updateSpectralState();
    updateEnvelopeState();

    const auto spectral = isSpectralBandMode();

    // Keeps spectralMode mirroring bandMode, and writes it only when the two differ, so the host
    // is not notified on every tick. For example, bandMode 0 makes spectral true, so a
    // spectralMode value of 0 is set to 1.
    if (auto& spectralMode = parameters.parameter (ParameterKey::spectralMode); (spectralMode.getValue() > 0.5f) != spectral)
        spectralMode.setValueNotifyingHost (spectral ? 1.0f : 0.0f);

    shapeEditor.setShapeActive (spectral);

    // A session or preset restored while the window is open brings its own nodes, and a new
    // sample rate moves every bin.
    if (shapeMirror.followProcessor())
        shapeEditor.repaint();
}

// Returns true for both taken and matched letters, so the code's letters are consumed. Ignored
// keys return false and continue to the host's shortcuts.
bool SunderixAudioProcessorEditor::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto result = typedCode.take (key);

    if (result == TypedCode::Result::matched)
    {
        auto& pump = parameters.parameter (ParameterKey::pumpEnabled);
        // Reads the current normalized value and writes its opposite, so each match flips the pump
        // on or off.
        const auto wasOn = pump.getValue() > 0.5f;
        pump.setValueNotifyingHost (wasOn ? 0.0f : 1.0f);
        showOverlayMessage (wasOn ? "PUMP MODE DEACTIVATED" : "PUMP MODE ACTIVATED");
    }

    return result != TypedCode::Result::ignored;
}

//==============================================================================
void SunderixAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Uses the uiScale set by the last resized call.
    paintEditorBackground (g, getWidth(), getHeight(), uiScale);
}

void SunderixAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The box sits in the middle of the window, where the opaque analyser would hide it.
    paintOverlayMessage (g, getWidth(), getHeight(), uiScale, overlayMessage.getText(), overlayMessage.getTicks());
}

void SunderixAudioProcessorEditor::resized()
{
    // The scale comes from the actual size, so a host or corner-drag resize updates uiScale as
    // well as the scale box does.
    const auto layout = computeEditorLayout (getWidth(), getHeight());
    uiScale = layout.scale;
    header.applyLayout (layout);

    spectrumAnalyzer.setBounds (layout.analyser);
    // The shape editor shares the analyser's bounds. It was added later, so it sits on top and
    // gets mouse events first.
    shapeEditor.setBounds (layout.analyser);
    envelopeDisplay.setBounds (layout.envelope);
    parameterPanel.setBounds (layout.panel);
    sidechainNode.setBounds (layout.sidechainNode);
    meter.setBounds (layout.meter);
}

} // namespace Sunderix
