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
#include "plugin/OverlayMessage.h"
#include "plugin/ShapeMirror.h"
#include "plugin/TypedCode.h"

namespace Sunderix
{
class SunderixAudioProcessor;

/** The plug-in window: it owns every control and display, wires them to the parameters and to
    the processor's published data, and keeps them in step with both on a 66 ms timer. What it
    holds beside them has a class of its own: the shape the user edits (ShapeMirror), the typed
    code (TypedCode) and the message box (OverlayMessage).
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
    void pushShapeToProcessor (int inputIndex) { shapeMirror.push (inputIndex); }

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
    const juce::String& getOverlayMessage() const noexcept { return overlayMessage.getText(); }
    int getOverlayTicks() const noexcept { return overlayMessage.getTicks(); }
    SpectralShape& getEditorShape() noexcept { return shapeMirror.getShapes()[0]; }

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

    /** The typed code's keys: letters only; "TROV" toggles the pump and says so. */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;
    using juce::Component::keyPressed;

private:
    bool isInputEnabled() const noexcept;
    bool isSpectralBandMode() const noexcept;
    bool isEnvelopeMode() const noexcept;

    SunderixAudioProcessor& audioProcessor;

    // Every parameter the window reads or sets, by key.
    const ParameterReferences& parameters;
    SunderixLookAndFeel lookAndFeel;
    juce::TooltipWindow tooltipWindow{this, 500};
    TypedCode typedCode;
    OverlayMessage overlayMessage;
    ShapeMirror shapeMirror;
    HeaderBar header;
    float uiScale = 1.0f;
    juce::ComponentBoundsConstrainer sizeConstrainer;
    SpectrumAnalyzer spectrumAnalyzer;
    SpectralShapeEditor shapeEditor;
    EnvelopeVisualizer envelopeDisplay;
    ParameterPanel parameterPanel;
    SidechainNode sidechainNode;
    MeterComponent meter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SunderixAudioProcessorEditor)
};

} // namespace Sunderix
