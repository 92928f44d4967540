#pragma once

#include "render/LevelTrace.h"

#include <juce_core/juce_core.h>

namespace Sunderix
{
/** What a finished render reports with --json, and the gain reduction figures the plot shows. */
struct RenderSummary
{
    juce::File output, plot, snapshot, savedState; // plot, snapshot and savedState stay empty when not written
    juce::String engine;
    int latencySamples = 0;
    bool latencyRemoved = true;
    float peakReductionDb = 0.0f;
    float meanReductionDb = 0.0f;
    double mainSeconds = 0.0, sidechainSeconds = 0.0, outputSeconds = 0.0;
    double sampleRate = 0.0;
    int blockSize = 0;
    double realTimeFactor = 0.0;
    juce::int64 clippedSamples = 0;
    juce::var parameters;

    /** Sets the peak and mean reduction from the windows in which the main input is loud
        enough to measure. The mean is the reduction of the average gain: the gain is averaged
        as a linear factor because a full duck is silence, whose reduction in dB has no finite mean.
    */
    void measureReduction (const LevelTrace& trace, float outputGainDb);

    /** The summary as a JSON object, numbers rounded to what they are good for. */
    juce::String toJson() const;
};

} // namespace Sunderix
