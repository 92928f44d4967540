#pragma once

#include <juce_core/juce_core.h>

namespace Sunderix
{
/** The message box the window shows over everything for a while: its text and the timer ticks
    it has left. A new message restarts the count.
*/
class OverlayMessage
{
public:
    /** How many of the window's timer ticks a message stays. */
    static constexpr int durationTicks = 90;

    void show (const juce::String& newText)
    {
        text = newText;
        ticks = durationTicks;
    }

    /** Counts one timer tick; true while a message was still showing, so the window repaints. */
    bool tick() noexcept
    {
        if (ticks <= 0)
            return false;

        --ticks;
        return true;
    }

    const juce::String& getText() const noexcept { return text; }
    int getTicks() const noexcept { return ticks; }

private:
    juce::String text;
    int ticks = 0;
};

} // namespace Sunderix
