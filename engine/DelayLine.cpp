#include "engine/DelayLine.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{
/** The longest lookahead the line must hold. */
constexpr double maximumDelayMs = 25.0;
} // namespace

void DelayLine::prepare (double newSampleRate, int maximumBlockSize, int numChannels)
{
    sampleRate = newSampleRate;

    // An unusable rate still leaves a valid (if useless) line rather than an empty one.
    const double delayCapacity = std::ceil (sampleRate * maximumDelayMs / 1000.0);
    const int maximumDelaySamples = std::isfinite (delayCapacity) && delayCapacity > 0.0 ? (int) std::min (delayCapacity, 1.0e8) : 0;
    size = std::max (1, std::max (0, maximumBlockSize) + maximumDelaySamples);

    const auto channelCount = (size_t) std::max (0, numChannels);
    buffers.resize (channelCount);

    for (auto& buffer : buffers)
        buffer.assign ((size_t) size, 0.0f);

    writePositions.assign (channelCount, 0);
    delaySamples = 0;
}

void DelayLine::setDelayMs (float ms) noexcept
{
    const double samples = std::round ((double) ms * sampleRate / 1000.0);

    // A longer delay than the line holds would read outside it; a negative one would read the future.
    if (!std::isfinite (samples))
        delaySamples = 0;
    else
        delaySamples = (int) std::clamp (samples, 0.0, (double) std::max (0, size - 1));
}

void DelayLine::process (float* const* channels, int numChannels, int numSamples) noexcept
{
    const int numToProcess = std::min (getNumChannels(), numChannels);

    // A stretch is written into the line before it is read back. Keeping each stretch no longer
    // than size - delaySamples guarantees the write never overwrites a sample still to be read.
    const int longestStretch = std::max (1, size - delaySamples);

    for (int c = 0; c < numToProcess; ++c)
    {
        float* data = channels[c];

        if (data == nullptr)
            continue;

        float* line = buffers[(size_t) c].data();
        int w = writePositions[(size_t) c];

        for (int done = 0; done < numSamples;)
        {
            const int length = std::min (numSamples - done, longestStretch);
            float* block = data + done;

            const int firstWrite = std::min (length, size - w);
            std::copy (block, block + firstWrite, line + w);
            std::copy (block + firstWrite, block + length, line);

            if (delaySamples > 0)
            {
                int r = w - delaySamples;

                if (r < 0)
                    r += size;

                const int firstRead = std::min (length, size - r);
                std::copy (line + r, line + r + firstRead, block);
                std::copy (line, line + (length - firstRead), block + firstRead);
            }

            w = (w + length) % size;
            done += length;
        }

        writePositions[(size_t) c] = w;
    }
}

void DelayLine::clear() noexcept
{
    for (auto& buffer : buffers)
        std::fill (buffer.begin(), buffer.end(), 0.0f);

    std::fill (writePositions.begin(), writePositions.end(), 0);
}
} // namespace Sunderix
