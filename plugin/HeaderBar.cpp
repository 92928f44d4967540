/*
 * Builds the window's header controls and keeps them in step with the parameters. The constructor
 * styles each control and binds the two knobs to their parameters through slider attachments. The
 * SPECTRAL and ENVELOPE clicks write their parameters directly, and the buttons light only when
 * the window later calls showSpectralBandMode or showEnvelopeMode. applyLayout places every
 * control from an EditorLayout and rescales the fonts, so it runs again on each resize. The slider
 * callbacks keep one dragging flag per knob, which decides whether its caption shows the live
 * value or its name.
 */
#include "plugin/HeaderBar.h"

#include "controls/FontOptions.h"
#include "controls/Palette.h"

namespace Sunderix
{
namespace
{
using Key = ParameterKey;

// The captions each knob's label returns to when a drag ends; setupKnob and sliderDragEnded use
// the same strings.
const juce::String lookaheadCaption{"Lookahead"};
const juce::String outputCaption{"Output"};
} // namespace

// The click handlers read parameters through this reference, so the referenced object must stay
// valid for as long as the header can take clicks.
HeaderBar::HeaderBar (const ParameterReferences& tree)
    : parameters (tree)
{
    // Clicks between the controls belong to the window behind.
    setInterceptsMouseClicks (false, true);

    titleLabel.setText ("SUNDERIX", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setFont (FontOptions (16.0f).bold());
    titleLabel.setColour (juce::Label::textColourId, Palette::withAlphaByte (Palette::accent, 0xD9));
    addAndMakeVisible (titleLabel);

    setupToggle (spectralButton);
    spectralButton.setTooltip ("Spectral Mode: When ON, ducking is frequency-dependent - only frequencies present in the sidechain are ducked. "
                               "When OFF, full broadband ducking is applied. Adds ~46ms latency.");
    addAndMakeVisible (spectralButton);

    setupToggle (envelopeButton);
    envelopeButton.setTooltip ("Envelope Mode: When ON, a broadband envelope ducks sample by sample, without the spectral engine's "
                               "transform and its ~46ms latency; SPECTRAL and the shape's nodes then have no effect. The lookahead still applies.");
    addAndMakeVisible (envelopeButton);

    envelopeNote.setText ("No transform latency", juce::dontSendNotification);
    envelopeNote.setJustificationType (juce::Justification::centredLeft);
    envelopeNote.setFont (FontOptions (9.0f));
    envelopeNote.setColour (juce::Label::textColourId, Palette::withAlphaByte (Palette::accent, 0xB2));
    envelopeNote.setInterceptsMouseClicks (false, false);
    // Added hidden; only showEnvelopeMode makes the note visible.
    addChildComponent (envelopeNote);

    setupKnob (lookaheadKnob, lookaheadLabel, lookaheadCaption);
    lookaheadKnob.setTooltip ("Lookahead: Pre-delay for the sidechain input. Higher values preserve transients better but add latency (0-25ms).");
    // The header listens to its own knobs only to swap their captions during a drag; the
    // destructor removes both listeners.
    lookaheadKnob.addListener (this);

    setupKnob (outputKnob, outputLabel, outputCaption);
    outputKnob.setTooltip ("Output Gain: Compensate for volume changes from ducking (-12dB to +12dB).");
    outputKnob.addListener (this);

    uiScaleBox.addItem ("100%", 1);
    uiScaleBox.addItem ("75%", 2);
    uiScaleBox.addItem ("50%", 3);
    // Selected without notification, so building the box never reaches onScaleChosen; applyLayout
    // later selects the item that matches the real scale.
    uiScaleBox.setSelectedId (1, juce::dontSendNotification);
    uiScaleBox.setTooltip ("UI Scale: Resize the plugin window.");
    uiScaleBox.setJustificationType (juce::Justification::centred);
    // With no placeholder and a fully transparent text colour, the box draws none of its own text.
    uiScaleBox.setTextWhenNothingSelected ({});
    uiScaleBox.setColour (juce::ComboBox::textColourId, juce::Colours::transparentBlack);
    // Only a user's pick gets here; the constructor and applyLayout select items with
    // dontSendNotification, so those selections never call onScaleChosen.
    uiScaleBox.onChange = [this]
    {
        if (onScaleChosen)
            onScaleChosen();
    };
    addAndMakeVisible (uiScaleBox);

    // Each attachment takes the slider's range and value from its parameter and keeps both in sync
    // in either direction. The attachments are declared after the sliders, so they are destroyed
    // before them.
    lookaheadAttachment = std::make_unique<juce::SliderParameterAttachment> (parameters.parameter (Key::lookahead), lookaheadKnob);
    outputAttachment = std::make_unique<juce::SliderParameterAttachment> (parameters.parameter (Key::outputGain), outputKnob);

    // The click flips the band mode; the button lights on the window's next tick, from the parameter.
    spectralButton.onClick = [this]
    {
        auto& bandMode = parameters.parameter (Key::bandMode);
        // Flips on the normalised value: anything below 0.5 becomes 1.0, and anything else becomes
        // 0.0. Unlike ENVELOPE, this write is not bracketed as a gesture.
        bandMode.setValueNotifyingHost (bandMode.getValue() < 0.5f ? 1.0f : 0.0f);
    };

    // A switch the host records as one gesture, like a knob's drag.
    envelopeButton.onClick = [this]
    {
        auto& envelopeMode = parameters.parameter (Key::envelopeMode);
        // Begin and end bracket the single write, so the host records the flip as one gesture.
        envelopeMode.beginChangeGesture();
        envelopeMode.setValueNotifyingHost (envelopeMode.getValue() < 0.5f ? 1.0f : 0.0f);
        envelopeMode.endChangeGesture();

        // Runs after the write, so the window's handler already sees the new parameter value.
        if (onEnvelopeModeClicked)
            onEnvelopeModeClicked();
    };
}

HeaderBar::~HeaderBar()
{
    // Undoes the two addListener calls made in the constructor.
    lookaheadKnob.removeListener (this);
    outputKnob.removeListener (this);
}

void HeaderBar::setupToggle (juce::TextButton& button)
{
    // Setting the button toggleable does not make a click flip its state, so the toggle state
    // changes only through the show methods.
    button.setToggleable (true);
    button.setColour (juce::TextButton::buttonColourId, Palette::withAlphaByte (Palette::surface, 0x1F));
    button.setColour (juce::TextButton::buttonOnColourId, Palette::withAlphaByte (Palette::accent, 0x2E));
    button.setColour (juce::TextButton::textColourOffId, Palette::withAlphaByte (Palette::textSecondary, 0xB2));
    button.setColour (juce::TextButton::textColourOnId, Palette::withAlphaByte (Palette::accent, 0xD9));
}

void HeaderBar::setupKnob (juce::Slider& slider, juce::Label& label, const juce::String& caption)
{
    // A knob gets no text box; its value appears in the caption label instead, and only while it
    // is dragged.
    slider.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    addAndMakeVisible (slider);

    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (FontOptions (9.0f));
    label.setColour (juce::Label::textColourId, Palette::withAlphaByte (Palette::textPrimary, 0xB2));
    addAndMakeVisible (label);
}

void HeaderBar::applyLayout (const EditorLayout& layout)
{
    setBounds (layout.header);
    // Keeps the box on the item that names the current scale. For example, a width of 585 gives a
    // scale of 0.75, which is choice 2, "75%".
    uiScaleBox.setSelectedId (layout.scaleChoiceId, juce::dontSendNotification);

    // The box shows its choice only through the look and feel's own drawing; its parts, which
    // the look and feel may make anew, never paint a background of their own.
    uiScaleBox.setOpaque (false);

    // Runs on every layout, because any child the look and feel makes anew would otherwise paint
    // its own background.
    for (auto* child : uiScaleBox.getChildren())
        child->setOpaque (false);

    titleLabel.setBounds (layout.title);
    // The title is 16 points at scale 1, so it becomes 8 at 0.5 and 24 at 1.5.
    const auto titleFont = FontOptions (16.0f * layout.scale).bold().toFont();

    // The fonts are compared first, so a layout at an unchanged scale leaves the title's font
    // untouched.
    if (titleLabel.getFont() != titleFont)
        titleLabel.setFont (titleFont);

    const auto captionFont = FontOptions (9.0f * layout.scale).toFont();
    spectralButton.setBounds (layout.spectralButton);
    envelopeButton.setBounds (layout.envelopeButton);
    envelopeNote.setBounds (layout.envelopeNote);
    envelopeNote.setFont (captionFont);
    uiScaleBox.setBounds (layout.scaleBox);

    lookaheadKnob.setBounds (layout.lookaheadKnob);
    lookaheadLabel.setBounds (layout.lookaheadLabel);
    lookaheadLabel.setFont (captionFont);
    outputKnob.setBounds (layout.outputKnob);
    outputLabel.setBounds (layout.outputLabel);
    outputLabel.setFont (captionFont);
}

void HeaderBar::showSpectralBandMode (bool spectral)
{
    // dontSendNotification keeps the displayed state from being reported as a click, which would
    // write the parameter again.
    spectralButton.setToggleState (spectral, juce::dontSendNotification);
}

void HeaderBar::showEnvelopeMode (bool on)
{
    envelopeButton.setToggleState (on, juce::dontSendNotification);
    // JUCE's own disabled look dims the button and lets no click through.
    spectralButton.setEnabled (!on);
    envelopeNote.setVisible (on);
}

//==============================================================================
void HeaderBar::updateKnobCaption (juce::Slider& slider)
{
    // A lookahead of 12.34 reads "12.3 ms". An output gain of 3 reads "+3.0 dB", and zero also
    // gets the plus sign.
    const auto value = slider.getValue();

    if (&slider == &lookaheadKnob)
        lookaheadLabel.setText (juce::String (value, 1) + " ms", juce::dontSendNotification);
    else if (&slider == &outputKnob)
        outputLabel.setText ((value >= 0.0 ? "+" : "") + juce::String (value, 1) + " dB", juce::dontSendNotification);
}

void HeaderBar::sliderDragStarted (juce::Slider* slider)
{
    // Sets the knob's dragging flag and shows its value at once, before the drag moves it at all.
    if (slider == &lookaheadKnob)
        lookaheadDragging = true;
    else if (slider == &outputKnob)
        outputDragging = true;

    updateKnobCaption (*slider);
}

// Value changes from a parameter attachment reach this callback too; the dragging flags filter
// them out.
void HeaderBar::sliderValueChanged (juce::Slider* slider)
{
    // Automation and the host move the knobs too; only a drag shows its value in the caption.
    if ((slider == &lookaheadKnob && lookaheadDragging) || (slider == &outputKnob && outputDragging))
        updateKnobCaption (*slider);
}

void HeaderBar::sliderDragEnded (juce::Slider* slider)
{
    // Clearing the flag and restoring the name means that automation moving the knob afterwards
    // leaves the caption alone.
    if (slider == &lookaheadKnob)
    {
        lookaheadDragging = false;
        lookaheadLabel.setText (lookaheadCaption, juce::dontSendNotification);
    }
    else if (slider == &outputKnob)
    {
        outputDragging = false;
        outputLabel.setText (outputCaption, juce::dontSendNotification);
    }
}

} // namespace Sunderix
