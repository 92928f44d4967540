#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <optional>
#include <vector>

namespace Sunderix
{
/** Mean-square levels of the main input, the sidechain and the output over consecutive
    windows ("buckets") of one timeline, the main file's. The output must be added on the same
    timeline, that is with the processor's latency already subtracted from its sample index.
*/
class LevelTrace
{
public:
    enum class Signal
    {
        main,
        sidechain,
        output
    };

    /** Levels and reductions below this are reported as this. */
    static constexpr float floorDb = -120.0f;
    /** Windows whose main input is quieter than this carry no gain reduction. */
    static constexpr float reductionGateDb = -70.0f;
    /** The largest gain reduction reported: a ducked output of exact silence would be infinite. */
    static constexpr float maximumReductionDb = 120.0f;

    /** Splits totalSamples into numBuckets windows of (almost) equal length. */
    LevelTrace (juce::int64 totalSamples, int numBuckets);

    /** Adds samples startIndex .. startIndex + numSamples - 1 of one signal; samples outside the
        timeline are ignored. The channels are averaged.
    */
    void add (Signal signal, const float* const* channels, int numChannels, juce::int64 startIndex, int numSamples) noexcept;

    int getNumBuckets() const noexcept { return numBuckets; }
    juce::int64 getTotalSamples() const noexcept { return totalSamples; }

    /** The RMS level of one window in dB, floorDb for silence. */
    float getLevelDb (Signal signal, int bucket) const noexcept;

    /** How much quieter the output is than the main input in one window, in dB (0 or more),
        after taking the output gain back out; nothing when the main input is too quiet to tell.
    */
    std::optional<float> getReductionDb (int bucket, float outputGainDb) const noexcept;

private:
    int bucketOf (juce::int64 index) const noexcept { return (int) (index * numBuckets / totalSamples); }
    juce::int64 bucketStart (int bucket) const noexcept;

    const juce::int64 totalSamples;
    const int numBuckets;
    std::array<std::vector<double>, 3> energy; // sums of squares, averaged over channels
    std::vector<juce::int64> counts;
};

} // namespace Sunderix
