#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Sunderix
{
/** The round button that stands for the sidechain input: a click switches the input's ducking
    on or off, and the disc glows brighter the deeper the input currently ducks. Its display
    state is set from outside on every editor tick; only a click flips `enabled` by itself.
*/
class SidechainNode : public juce::Component
{
public:
    SidechainNode();

    /** Called with the new on/off state after a click. */
    std::function<void (bool)> onToggle;

    /** A sidechain signal path exists; clicks are ignored while there is none. */
    void setConnected (bool isConnected);
    /** The input's ducking is switched on. Hides Component::setEnabled on purpose: the node
        never disables itself, it only shows the input's state.
    */
    void setEnabled (bool isEnabled);
    /** The input is on and its sidechain currently carries signal. */
    void setActive (bool isActive);
    /** The current ducking depth, 0..1; changes of 0.01 or less are dropped. */
    void setLevel (float newLevel);

    void paint (juce::Graphics&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    /** What a click does: flips the input on or off while a sidechain is connected. */
    void toggleIfConnected();

    bool connected = false;
    bool enabled = true;
    bool active = false;
    bool hovered = false;
    float level = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SidechainNode)
};

} // namespace Sunderix
