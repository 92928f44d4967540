#pragma once

#include "plugin/SunderixAudioProcessor.h"
#include "render/LevelTrace.h"
#include "render/SampleSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <optional>
#include <vector>

namespace Sunderix
{
/** Drives a SunderixAudioProcessor over a whole file, as a host does offline: sets the buses,
    prepares, feeds blocks of main and sidechain audio, and writes the processed main signal.

    The processor's latency is read after the first block, before anything is written. By
    default that many samples are dropped from the start and as many zeros are fed after the
    end, so that the output lines up with the main input sample for sample and has its length.
*/
class Renderer
{
public:
    struct Job
    {
        SampleSource* main = nullptr; // mono or stereo, at sampleRate
        juce::int64 mainLength = 0;
        double sampleRate = 48000.0;
        SampleSource* sidechain = nullptr; // already at sampleRate; nullptr leaves the bus off
        int blockSize = 512;
        bool keepLatency = false;
        std::optional<double> bpm;
        juce::AudioFormatWriter* writer = nullptr; // as many channels as main
        bool countClipping = false;                // the writer stores integers
        std::vector<LevelTrace*> traces;           // all on the main file's timeline
        std::function<void (double)> progress;
        std::function<void (int)> afterBlock; // after each block, with its length in samples
        std::function<void()> beforeRelease;  // after the last block, while the processor still holds its state
        const std::atomic<bool>* cancel = nullptr;
    };

    struct Result
    {
        bool ok = false;
        bool cancelled = false;
        juce::String error;
        int latencySamples = 0;      // the latency the output was aligned by
        int latencyAfterPrepare = 0; // what the prepared processor reported before any block
        bool latencyChangedDuringRender = false;
        juce::int64 samplesWritten = 0;
        juce::int64 clippedSamples = 0;
        double wallSeconds = 0.0;
        double realTimeFactor = 0.0; // seconds of main audio per second of wall-clock time
    };

    static Result render (SunderixAudioProcessor& processor, const Job& job);
};

} // namespace Sunderix
