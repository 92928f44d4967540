#pragma once

#include "render/RenderOptions.h"

#include <atomic>

namespace Sunderix
{
/** The sunderix-render program: checks the files, sets up the processor, renders, draws the
    plot and commits the outputs. Every output goes to a temporary file next to its target and
    is renamed only when everything succeeded, so a failed run leaves no partial file behind.

    Messages: errors, warnings and notes go to stderr, one line each; stdout carries either
    the list of files written or, with --json, the summary object.
*/
class RenderCommand
{
public:
    enum ExitCode
    {
        success = 0,
        failure = 1,
        usageError = 2,
        interrupted = 130
    };

    /** Runs the command line (arguments without the program name) and returns the exit code. */
    static int run (const juce::StringArray& arguments);

    /** Asks a running render to stop and clean up; safe to call from a signal handler. */
    static void requestCancel() noexcept { cancelRequested.store (true); }

private:
    static int renderFiles (const RenderOptions& options);
    static int runDemo (const RenderOptions& options);

    static std::atomic<bool> cancelRequested;
};

} // namespace Sunderix
