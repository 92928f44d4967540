#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ParameterReferences.h"
#include "plugin/EditorLayout.h"

#include <functional>
#include <memory>

namespace Sunderix
{
/** The window's header: the title, the SPECTRAL and ENVELOPE switches with envelope mode's note,
    the scale box and the Lookahead and Output knobs with their captions. It writes the parameters
    its controls stand for and shows the states the window hands it; the header band behind it is
    the window's own background.

    It lies over the window's top edge at the window's origin, so that the window's layout places
    its controls unchanged.
*/
class HeaderBar : public juce::Component,
                  private juce::Slider::Listener
{
public:
    explicit HeaderBar (const ParameterReferences& parameters);
    ~HeaderBar() override;

    /** Places the controls where the window's layout puts them, with fonts at its scale. */
    void applyLayout (const EditorLayout& layout);

    /** SPECTRAL lights while the band mode is "Spectral". */
    void showSpectralBandMode (bool spectral);

    /** ENVELOPE lights while envelope mode is on; SPECTRAL is then dimmed and takes no clicks,
        and the note says that the transform's latency is gone.
    */
    void showEnvelopeMode (bool on);

    /** Called after a click on ENVELOPE has set the parameter. */
    std::function<void()> onEnvelopeModeClicked;
    /** Called when the user picks an entry of the scale box. */
    std::function<void()> onScaleChosen;

    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::TextButton& getSpectralButton() noexcept { return spectralButton; }
    juce::TextButton& getEnvelopeButton() noexcept { return envelopeButton; }
    juce::Label& getEnvelopeNote() noexcept { return envelopeNote; }
    juce::Slider& getLookaheadKnob() noexcept { return lookaheadKnob; }
    juce::Slider& getOutputKnob() noexcept { return outputKnob; }
    juce::Label& getLookaheadLabel() noexcept { return lookaheadLabel; }
    juce::Label& getOutputLabel() noexcept { return outputLabel; }
    juce::ComboBox& getScaleBox() noexcept { return uiScaleBox; }

private:
    void setupToggle (juce::TextButton& button);
    void setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& caption);
    void updateKnobCaption (juce::Slider& slider);

    // The header knobs show their value in their caption while dragged, and only then.
    void sliderValueChanged (juce::Slider* slider) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;

    const ParameterReferences& parameters;
    juce::Label titleLabel;
    juce::TextButton spectralButton{"SPECTRAL"};
    juce::TextButton envelopeButton{"ENVELOPE"};
    juce::Label envelopeNote;
    juce::Slider lookaheadKnob, outputKnob;
    juce::Label lookaheadLabel, outputLabel;
    juce::ComboBox uiScaleBox;
    std::unique_ptr<juce::SliderParameterAttachment> lookaheadAttachment, outputAttachment;
    bool lookaheadDragging = false, outputDragging = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};

} // namespace Sunderix
