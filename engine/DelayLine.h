#pragma once

#include "model/DefaultSampleRate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Sunderix
{
/** Delays the main signal by the lookahead, so that ducking computed from the undelayed
    sidechain acts before the sound that caused it. One circular buffer per channel, sized in
    prepare() for the longest lookahead (25 ms) plus a block; process() never allocates.
*/
class DelayLine
{
public:
    /** Allocates and zeroes one buffer of maximumBlockSize + ceil(25 ms) samples per channel
        and sets the delay to 0.
    */
    void prepare (double newSampleRate, int maximumBlockSize, int numChannels);

    /** Sets the delay to ms at the prepared rate, rounded to the nearest sample (halves away
        from zero). It is limited to what the line can hold, 0 to getSize() - 1 samples.
    */
    void setDelayMs (float ms) noexcept;

    int getDelaySamples() const noexcept { return delaySamples; }

    /** Delays channels 0 .. min(getNumChannels(), numChannels) - 1 in place; further
        channels are left alone. A delay of 0 passes the signal unchanged.
    */
    void process (float* const* channels, int numChannels, int numSamples) noexcept;

    /** Zeroes every buffer and every write position. */
    void clear() noexcept;

    int getSize() const noexcept { return size; }
    int getNumChannels() const noexcept { return (int) buffers.size(); }

private:
    std::vector<std::vector<float>> buffers;
    std::vector<int> writePositions;
    int delaySamples = 0;
    int size = 0;
    double sampleRate = defaultSampleRate;
};

/** The per-block lookahead update of both engines: the main signal is delayed by the lookahead
    while the input is enabled and not at all while it is disabled, and the line is only told
    when the wanted delay moved by more than a microsecond.
*/
inline void updateLookaheadDelay (DelayLine& line, float& appliedLookaheadMs, bool inputEnabled, float lookaheadMs) noexcept
{
    const auto lookahead = inputEnabled ? std::max (0.0f, lookaheadMs) : 0.0f;

    if (std::abs (lookahead - appliedLookaheadMs) > 0.001f)
    {
        appliedLookaheadMs = lookahead;
        line.setDelayMs (lookahead);
    }
}

} // namespace Sunderix
