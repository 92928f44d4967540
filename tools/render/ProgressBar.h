#pragma once

#include <juce_core/juce_core.h>

namespace Sunderix
{
/** A one-line progress bar on stderr, redrawn in place. It stays silent unless enabled, which
    the caller decides (a terminal on stderr and a long file).
*/
class ProgressBar
{
public:
    explicit ProgressBar (bool shouldShow) noexcept
        : enabled (shouldShow)
    {
    }

    ~ProgressBar() { finish(); }

    /** Whether a progress bar is worth showing: stderr is a terminal and the audio is long. */
    static bool isWanted (double durationSeconds) noexcept;

    /** Redraws the bar when the whole percentage changed. fraction is 0..1. */
    void update (double fraction);

    /** Clears the bar's line. */
    void finish();

private:
    bool enabled;
    int lastPercent = -1;
};

} // namespace Sunderix
