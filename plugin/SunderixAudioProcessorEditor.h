#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/MeterComponent.h"
#include "controls/ParameterPanel.h"
#include "controls/SidechainNode.h"
#include "controls/SunderixLookAndFeel.h"
#include "displays/EnvelopeVisualizer.h"
#include "displays/SpectralShapeEditor.h"
#include "displays/SpectrumAnalyzer.h"
#include "model/SpectralShape.h"
#include "plugin/HeaderBar.h"

#include <array>

namespace Sunderix
{
class SunderixAudioProcessor;

/** The plug-in window: it owns every control and display, wires them to the parameter tree and
    to the processor's published data, mirrors its own copy of the spectral shape into the
    engine, and keeps the header in step with the parameters on a 66 ms timer.
*/
class SunderixAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Timer,
                                     public juce::KeyListener
{
public:
    explicit SunderixAudioProcessorEditor (SunderixAudioProcessor& processor);
    ~SunderixAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

    /** Copies the editor's shape into the engine: its weights into the table the engine reads,
        its nodes into the engine's shape, which is the one a session saves.
    */
    void pushShapeToProcessor (int inputIndex);

    /** Lights the SPECTRAL button while the input's band mode is "Spectral". */
    void updateSpectralState();

    /** Lights the ENVELOPE button while envelope mode is on, and then dims the controls that act
        on the spectral engine only (the SPECTRAL button and the shape's nodes) and shows the note
        that the transform's latency is gone.
    */
    void updateEnvelopeState();

    /** Shows a message box over the window for 90 ticks of the timer. */
    void showOverlayMessage (const juce::String& text);

    /** The scale box's change handler: resizes the window to the chosen scale. */
    void applyScaleChoice();

    float getUiScale() const noexcept { return uiScale; }
    const juce::String& getOverlayMessage() const noexcept { return overlayMessage; }
    int getOverlayTicks() const noexcept { return overlayTicks; }
    SpectralShape& getEditorShape() noexcept { return editorShapes[0]; }

    // The children, for the window's tests and the renderer's snapshot.
    HeaderBar& getHeader() noexcept { return header; }
    juce::Label& getTitleLabel() noexcept { return header.getTitleLabel(); }
    juce::TextButton& getSpectralButton() noexcept { return header.getSpectralButton(); }
    juce::TextButton& getEnvelopeButton() noexcept { return header.getEnvelopeButton(); }
    juce::Label& getEnvelopeNote() noexcept { return header.getEnvelopeNote(); }
    juce::Slider& getLookaheadKnob() noexcept { return header.getLookaheadKnob(); }
    juce::Slider& getOutputKnob() noexcept { return header.getOutputKnob(); }
    juce::Label& getLookaheadLabel() noexcept { return header.getLookaheadLabel(); }
    juce::Label& getOutputLabel() noexcept { return header.getOutputLabel(); }
    juce::ComboBox& getScaleBox() noexcept { return header.getScaleBox(); }
    SpectrumAnalyzer& getSpectrumAnalyzer() noexcept { return spectrumAnalyzer; }
    SpectralShapeEditor& getShapeEditor() noexcept { return shapeEditor; }
    EnvelopeVisualizer& getEnvelopeDisplay() noexcept { return envelopeDisplay; }
    ParameterPanel& getParameterPanel() noexcept { return parameterPanel; }
    SidechainNode& getSidechainNode() noexcept { return sidechainNode; }
    MeterComponent& getMeter() noexcept { return meter; }

    /** One tick of the editor's timer, also for the tests and the renderer's snapshot. */
    void timerCallback() override;

    /** The typed-code handler: letters only; "TROV" toggles the pump. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

private:
    void reloadShapeFromEngine();
    bool isInputEnabled() const noexcept;
    bool isSpectralBandMode() const noexcept;
    bool isEnvelopeMode() const noexcept;

    SunderixAudioProcessor& audioProcessor;

    // Every parameter the window reads or sets, by key.
    const ParameterReferences& parameters;
    SunderixLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow{this, 500};
    juce::String typedKeys;
    juce::String overlayMessage;
    int overlayTicks = 0;
    HeaderBar header;
    float uiScale = 1.0f;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    SpectrumAnalyzer spectrumAnalyzer;
    SpectralShapeEditor shapeEditor;
    EnvelopeVisualizer envelopeDisplay;
    ParameterPanel parameterPanel;
    SidechainNode sidechainNode;
    MeterComponent meter;
    std::array<SpectralShape, 1> editorShapes;

    // Restores and rate changes seen so far, so that the timer notices a new one.
    int seenRestoreCount = 0;
    double shapeSampleRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SunderixAudioProcessorEditor)
};

} // namespace Sunderix
