#pragma once

#include "../HostedPlugin.h"

#include <memory>

namespace SunderixHostTest
{
/** Closes a hosted window the way a host's message loop leaves it: JUCE's XEmbed host posts
    callbacks that hold a raw pointer to the embedded view while it handles the view's X events,
    so every message in flight is handled before the editor is deleted.
*/
struct CloseWindow
{
    void operator() (juce::AudioProcessorEditor* editor) const
    {
        // The first round handles the X events already queued; the second, what they posted.
        drainMessages();
        drainMessages();
        delete editor;
        drainMessages();
    }
};

/** A hosted plug-in window, closed as above. */
using Window = std::unique_ptr<juce::AudioProcessorEditor, CloseWindow>;

} // namespace SunderixHostTest
