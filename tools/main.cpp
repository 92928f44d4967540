// sunderix-render: renders audio files through the Sunderix processor from the command line.

#include "render/RenderCommand.h"

#include <juce_events/juce_events.h>

#include <csignal>

namespace
{
extern "C" void stopRendering (int)
{
    Sunderix::RenderCommand::requestCancel();
}
} // namespace

int main (int argc, char** argv)
{
    // The parameter tree and the plot's fonts expect JUCE's message manager to exist.
    juce::ScopedJuceInitialiser_GUI juce;

    // Ctrl-C stops the render cleanly, so that its temporary files are removed.
    std::signal (SIGINT, stopRendering);
    std::signal (SIGTERM, stopRendering);

    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return Sunderix::RenderCommand::run (arguments);
}
