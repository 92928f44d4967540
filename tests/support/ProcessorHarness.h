#pragma once

#include "Signals.h"
#include "plugin/SunderixAudioProcessor.h"
#include "tools/render/FixedTempoPlayHead.h"

#include <optional>
#include <vector>

namespace SunderixTest
{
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

} // namespace SunderixTest
