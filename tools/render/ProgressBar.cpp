/*
 * Draws a 40-column text progress bar on stderr and clears it again, redrawing only when the whole
 * percentage changes. lastPercent both suppresses repeated draws and records whether a bar is on
 * screen for finish to erase.
 */
#include "render/ProgressBar.h"

#include <cstdio>
#include <unistd.h>

namespace Sunderix
{
bool ProgressBar::isWanted (double durationSeconds) noexcept
{
    return durationSeconds > 10.0 && isatty (STDERR_FILENO) != 0;
}

void ProgressBar::update (double fraction)
{
    if (!enabled)
        return;

    // Fractions outside 0..1 draw as 0 % or 100 %.
    const auto percent = juce::jlimit (0, 100, (int) (fraction * 100.0));

    if (percent == lastPercent)
        return;

    lastPercent = percent;
    constexpr int width = 40;
    // At 37 %, 37 * 40 / 100 gives 14 '#' followed by 26 '.'.
    const auto filled = percent * width / 100;
    std::string bar ((size_t) filled, '#');
    bar.append ((size_t) (width - filled), '.');
    std::fprintf (stderr, "\rrendering [%s] %3d%%", bar.c_str(), percent);
    std::fflush (stderr);
}

void ProgressBar::finish()
{
    if (!enabled || lastPercent < 0)
        return;

    // A drawn line is 57 characters ("rendering [", 40 bar characters, "] " and the percentage),
    // so 60 spaces cover it; resetting lastPercent makes the destructor's later call do nothing.
    std::fprintf (stderr, "\r%60s\r", "");
    std::fflush (stderr);
    lastPercent = -1;
}

} // namespace Sunderix
