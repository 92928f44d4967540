#pragma once

#include "controls/ParameterReferences.h"
#include "controls/SunderixKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace Sunderix
{
/** The strip of five knobs that edits one sidechain input's ducking: AMOUNT, ATTACK, HOLD,
    RELEASE and MUTE. MUTE's caption switches the mute window on and off; RELEASE's caption opens
    the release-shape menu and its value toggles tempo-synced release, in which case the knob
    picks a note division instead of a time. A 33 ms timer keeps the release knob's mode and the
    MUTE switch in step with the parameters and with whether the host reports a tempo.
*/
class ParameterPanel : public juce::Component,
                       public juce::Timer
{
public:
    /** hostTempoValid tells whether the host currently reports a tempo; tempo sync is shown
        and can be switched only while it does.
    */
    ParameterPanel (const ParameterReferences& parameters, std::function<bool()> hostTempoValid);
    ~ParameterPanel() override;

    /** Edits another input's parameters. Only input 0 exists; an index without parameters is
        ignored.
    */
    void setInputIndex (int index);
    int getInputIndex() const noexcept { return inputIndex; }

    void rebuildAttachments();
    void updateReleaseSyncDisplay();
    void showReleaseShapePopup();

    /** The release-shape menu with one row per shape, the current one marked. */
    juce::PopupMenu createReleaseShapeMenu();
    /** What the release-shape menu's result does: r > 0 selects shape r - 1, 0 changes nothing. */
    void applyReleaseShapeResult (int result);

    /** The text shown for a release division; indices outside the table show "1/8". */
    static juce::String divisionName (int index);

    /** The knobs' squares for a panel size, in left-to-right order. */
    struct KnobBounds
    {
        juce::Rectangle<int> amount, attack, hold, release, mute;
    };

    static KnobBounds knobBoundsFor (int width, int height);

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    SunderixKnob amountKnob{"AMOUNT"};
    SunderixKnob attackKnob{"ATTACK"};
    SunderixKnob releaseKnob{"RELEASE"};
    SunderixKnob holdKnob{"HOLD"};
    SunderixKnob muteKnob{"MUTE"};

private:
    using Attachment = juce::SliderParameterAttachment;

    void setNormalised (ParameterKey key, float normalisedValue);
    std::unique_ptr<Attachment> attach (SunderixKnob& knob, ParameterKey key);
    bool isHostTempoValid() const;

    /** The MUTE caption's click: switches the mute window on or off. */
    void setMuteEnabled (bool on);
    /** The release value's click: toggles tempo sync, only while the host reports a tempo. */
    void toggleReleaseSync();
    /** Shows the mute parameter's state on the MUTE switch, repainting only on change. */
    void updateMuteSwitchDisplay();

    const ParameterReferences& parameters;
    std::function<bool()> hostTempoValid;
    int inputIndex = 0;

    std::unique_ptr<Attachment> amountAttachment, attackAttachment, releaseAttachment, holdAttachment, muteAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPanel)
};

} // namespace Sunderix
