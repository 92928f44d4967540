/*
 * Derives the peak and mean gain reduction from a LevelTrace and writes the whole summary as JSON
 * through JUCE DynamicObjects. toJson reads peakReductionDb and meanReductionDb as they stand, so
 * they hold measured values only after measureReduction has run.
 */
#include "render/RenderSummary.h"

#include <cmath>

namespace Sunderix
{
namespace
{
/** Dividing by a power of ten (rather than multiplying by its inverse) gives the double
    nearest to the decimal, which JSON then prints without a tail of digits.
*/
double roundTo (double value, int decimals)
{
    const auto scale = std::pow (10.0, decimals);
    // For example 0.1234567 at 6 decimals becomes round(123456.7) / 1e6 = 0.123457.
    return std::round (value * scale) / scale;
}
} // namespace

void RenderSummary::measureReduction (const LevelTrace& trace, float outputGainDb)
{
    // Resets both figures, so calling this again does not keep an earlier peak.
    peakReductionDb = 0.0f;
    meanReductionDb = 0.0f;
    auto gainSum = 0.0;
    auto count = 0;

    for (int b = 0; b < trace.getNumBuckets(); ++b)
    {
        // Buckets without a value are skipped entirely, not counted as 0 dB, so they affect
        // neither the peak nor the mean.
        if (const auto reduction = trace.getReductionDb (b, outputGainDb))
        {
            peakReductionDb = juce::jmax (peakReductionDb, *reduction);
            // Adds each bucket's linear gain; a 20 dB reduction adds 0.1.
            gainSum += std::pow (10.0, -(double) *reduction / 20.0);
            ++count;
        }
    }

    if (count > 0)
        meanReductionDb = juce::jlimit (0.0f, LevelTrace::maximumReductionDb, (float) (-20.0 * std::log10 (juce::jmax (gainSum / count, 1.0e-9))));
}

juce::String RenderSummary::toJson() const
{
    auto* durations = new juce::DynamicObject();
    // The var holds a reference count on the object from here on, which keeps it alive while
    // properties are set and frees it with the var.
    const juce::var durationsVar (durations);
    durations->setProperty ("main", roundTo (mainSeconds, 6));
    durations->setProperty ("sidechain", roundTo (sidechainSeconds, 6));
    durations->setProperty ("output", roundTo (outputSeconds, 6));

    auto* summary = new juce::DynamicObject();
    const juce::var summaryVar (summary);
    summary->setProperty ("output", output.getFullPathName());

    // A default-constructed File marks an output that was not written, and its key is left out of
    // the JSON.
    if (plot != juce::File())
        summary->setProperty ("plot", plot.getFullPathName());

    if (snapshot != juce::File())
        summary->setProperty ("snapshot", snapshot.getFullPathName());

    if (savedState != juce::File())
        summary->setProperty ("savedState", savedState.getFullPathName());

    summary->setProperty ("engine", engine);
    summary->setProperty ("latencySamples", latencySamples);
    summary->setProperty ("latencyRemoved", latencyRemoved);
    summary->setProperty ("peakGainReductionDb", roundTo (peakReductionDb, 2));
    summary->setProperty ("meanGainReductionDb", roundTo (meanReductionDb, 2));
    summary->setProperty ("durations", durationsVar);
    summary->setProperty ("sampleRate", sampleRate);
    summary->setProperty ("blockSize", blockSize);
    // Whole numbers where a tenth would be false precision (JUCE prints doubles with 17 digits).
    summary->setProperty ("realTimeFactor", realTimeFactor >= 10.0 ? juce::var ((juce::int64) std::llround (realTimeFactor)) : juce::var (roundTo (realTimeFactor, 1)));
    summary->setProperty ("clippedSamples", clippedSamples);
    summary->setProperty ("parameters", parameters);

    return juce::JSON::toString (summaryVar);
}

} // namespace Sunderix
