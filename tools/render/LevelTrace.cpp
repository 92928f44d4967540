/*
 * Sums the mean-square energy of each signal into equal-sized time buckets over a fixed-length
 * render. From that it reports each bucket's level in dB and how far the output falls below the
 * main input. The constructor fixes the bucket boundaries and their lengths. add then spreads each
 * block across the buckets it covers.
 */
#include "render/LevelTrace.h"

#include <cmath>

namespace Sunderix
{
namespace
{
float energyToDb (double meanSquare) noexcept
{
    // Zero or negative energy and very quiet values all clamp to floorDb, which also keeps log10
    // away from zero.
    return meanSquare > 0.0 ? std::max (LevelTrace::floorDb, (float) (10.0 * std::log10 (meanSquare))) : LevelTrace::floorDb;
}
} // namespace

LevelTrace::LevelTrace (juce::int64 total, int buckets)
    : totalSamples (std::max<juce::int64> (1, total))
    , numBuckets ((int) std::max<juce::int64> (1, std::min<juce::int64> (buckets, std::max<juce::int64> (1, total))))
    , counts ((size_t) numBuckets, 0)
{
    for (auto& e : energy)
        e.assign ((size_t) numBuckets, 0.0);

    // Each bucket's length is the gap between its start and the next one. For 10 samples in 4
    // buckets, bucketStart gives 0, 3, 5, 8 and 10, so the lengths are 3, 2, 3 and 2.
    for (int b = 0; b < numBuckets; ++b)
        counts[(size_t) b] = bucketStart (b + 1) - bucketStart (b);
}

juce::int64 LevelTrace::bucketStart (int bucket) const noexcept
{
    // The first index i with i * numBuckets / totalSamples >= bucket.
    return ((juce::int64) bucket * totalSamples + numBuckets - 1) / numBuckets;
}

void LevelTrace::add (Signal signal, const float* const* channels, int numChannels, juce::int64 startIndex, int numSamples) noexcept
{
    if (numChannels <= 0)
        return;

    auto& sums = energy[(size_t) signal];
    const auto channelWeight = 1.0 / numChannels;
    auto first = std::max<juce::int64> (startIndex, 0);
    // Samples before index 0 or at totalSamples and beyond are dropped. The offset below, first -
    // startIndex, skips any that were cut at the front.
    const auto end = std::min<juce::int64> (startIndex + numSamples, totalSamples);

    while (first < end)
    {
        const auto bucket = bucketOf (first);
        const auto runEnd = std::min (end, bucketStart (bucket + 1));
        auto sum = 0.0;

        for (int c = 0; c < numChannels; ++c)
        {
            const auto* data = channels[c] + (first - startIndex);

            for (juce::int64 i = 0; i < runEnd - first; ++i)
                sum += (double) data[i] * (double) data[i];
        }

        // Dividing by the channel count makes a stereo block weigh the same as a mono one.
        sums[(size_t) bucket] += sum * channelWeight;
        first = runEnd;
    }
}

float LevelTrace::getLevelDb (Signal signal, int bucket) const noexcept
{
    const auto b = (size_t) juce::jlimit (0, numBuckets - 1, bucket);
    return energyToDb (energy[(size_t) signal][b] / (double) std::max<juce::int64> (1, counts[b]));
}

std::optional<float> LevelTrace::getReductionDb (int bucket, float outputGainDb) const noexcept
{
    const auto b = (size_t) juce::jlimit (0, numBuckets - 1, bucket);
    const auto in = energy[(size_t) Signal::main][b];
    const auto count = (double) std::max<juce::int64> (1, counts[b]);

    // A bucket whose main input is quieter than reductionGateDb gives no reading.
    if (energyToDb (in / count) < reductionGateDb)
        return std::nullopt;

    // The output gain is taken back out in the energy domain. The ratio is floored, so an out/in
    // of 0.25 gives about 6.02 dB, capped at maximumReductionDb.
    const auto outputGainSquared = std::pow (10.0, (double) outputGainDb / 10.0);
    const auto out = energy[(size_t) Signal::output][b] / outputGainSquared;
    const auto floorRatio = std::pow (10.0, -(double) maximumReductionDb / 10.0);
    const auto reductionDb = -10.0 * std::log10 (std::max (out / in, floorRatio));
    return juce::jlimit (0.0f, maximumReductionDb, (float) reductionDb);
}

} // namespace Sunderix
