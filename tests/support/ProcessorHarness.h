#pragma once

#include "plugin/SunderixAudioProcessor.h"
#include "tools/render/FixedTempoPlayHead.h"

#include <optional>
#include <vector>

namespace SunderixTest
{
using Signal = std::vector<float>;

/** Drives a SunderixAudioProcessor offline, the way a host does, with generated signals. */
class ProcessorHarness
{
public:
    /** sidechainChannels: 0 leaves the sidechain bus disabled, 1 or 2 enables it. */
    explicit ProcessorHarness (int sidechainChannels = 2);

    /** Sets a parameter to a plain value, through the host-facing normalised path. */
    void set (const juce::String& id, float plainValue);

    void prepare (double sampleRate, int maximumBlockSize);

    /** Processes the signals in blocks of the given sizes, cycling through the list, and
        returns the two output channels. Missing sidechain channels are silence.
    */
    std::pair<Signal, Signal> render (const Signal& left, const Signal& right, const Signal& sidechain, const std::vector<int>& blockSizes);

    /** Same as render, with one main signal on both channels; returns the left output. */
    Signal renderMono (const Signal& main, const Signal& sidechain, const std::vector<int>& blockSizes);

    Sunderix::SunderixAudioProcessor processor;
    /** No tempo until a test sets one. */
    Sunderix::FixedTempoPlayHead playHead{std::nullopt, 44100.0};
    int sidechainChannels;
};

Signal impulse (int length, int position, float value = 1.0f);
Signal constant (int length, float value);
Signal sine (int length, double frequency, double sampleRate, float amplitude = 1.0f);
Signal whiteNoise (int length, float amplitude, int seed);

/** Index of the first sample whose magnitude is above threshold, or -1. */
int firstAbove (const Signal& signal, float threshold);

/** Magnitude spectrum (2048-point Hann) of signal[start .. start + 2048). */
std::vector<float> magnitudeSpectrum (const Signal& signal, int start);

} // namespace SunderixTest
