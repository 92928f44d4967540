#pragma once

#include "controls/ParameterReferences.h"
#include "controls/SunderixKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>
#include <vector>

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

    /** One knob of the strip: the parameter it edits, its caption, the suffix of its value and
        its tooltip.
    */
    struct Column
    {
        ParameterKey key;
        const char* caption;
        const char* suffix;
        const char* tooltip;
    };

    /** The strip's knobs, left to right. A per-input parameter shows in the panel by a row here:
        the knob, its attachment and its place follow from it.
    */
    static const std::vector<Column>& columns();

    /** Where a parameter's knob sits in columns(), or -1 for one the panel does not show. */
    static int columnOf (ParameterKey key);

    /** The knobs' squares for a panel size, one per column, left to right. */
    static std::vector<juce::Rectangle<int>> knobBoundsFor (int width, int height);

    /** The knob that edits a parameter, or nullptr for one the panel does not show. */
    SunderixKnob* knobFor (ParameterKey key) const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

private:
    using Attachment = juce::SliderParameterAttachment;

    /** One knob per column, made before the named references below are bound to them. */
    const std::vector<std::unique_ptr<SunderixKnob>> knobs;

public:
    SunderixKnob& amountKnob;
    SunderixKnob& attackKnob;
    SunderixKnob& releaseKnob;
    SunderixKnob& holdKnob;
    SunderixKnob& muteKnob;

private:
    void setNormalised (ParameterKey key, float normalisedValue);
    std::unique_ptr<Attachment> attach (SunderixKnob& knob, ParameterKey key);
    bool isHostTempoValid() const;
    std::unique_ptr<Attachment>& releaseAttachment();

    /** The MUTE caption's click: switches the mute window on or off. */
    void setMuteEnabled (bool on);
    /** The release value's click: toggles tempo sync, only while the host reports a tempo. */
    void toggleReleaseSync();
    /** Shows the mute parameter's state on the MUTE switch, repainting only on change. */
    void updateMuteSwitchDisplay();

    const ParameterReferences& parameters;
    std::function<bool()> hostTempoValid;
    int inputIndex = 0;

    /** One per column; the release's is dropped while the knob picks a tempo division. */
    std::vector<std::unique_ptr<Attachment>> attachments;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ParameterPanel)
};

} // namespace Sunderix
