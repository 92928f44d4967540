/*
 * Wraps a processor whose sidechain bus is configured at construction and gives it a fixed-tempo
 * play head. It then pushes test signals through processBlock in varying block sizes. Callers
 * construct the harness, set parameters, call prepare and then render; output is read back from
 * the same buffer the processor worked on in place.
 */
#include "ProcessorHarness.h"

#include <cmath>

namespace SunderixTest
{
ProcessorHarness::ProcessorHarness (int sidechainChannelsToUse)
    : sidechainChannels (sidechainChannelsToUse)
{
    auto layout = processor.getBusesLayout();
    // Bus 1 is the sidechain input: 0 disables it, 1 makes it mono and any other count makes it
    // stereo.
    layout.inputBuses.getReference (1) = sidechainChannels == 0   ? juce::AudioChannelSet::disabled()
                                         : sidechainChannels == 1 ? juce::AudioChannelSet::mono()
                                                                  : juce::AudioChannelSet::stereo();
    processor.setBusesLayout (layout);
    processor.setPlayHead (&playHead);
}

void ProcessorHarness::set (const juce::String& id, float plainValue)
{
    auto* parameter = processor.getParameters().getParameter (id);
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

void ProcessorHarness::prepare (double sampleRate, int maximumBlockSize)
{
    processor.setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    // Rate and block size are recorded on the processor before prepareToPlay, as a host does, so
    // the processor's own getters agree with the arguments.
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

std::pair<Signal, Signal> ProcessorHarness::render (const Signal& left, const Signal& right, const Signal& sidechain, const std::vector<int>& blockSizes)
{
    const auto total = (int) left.size();
    const auto numChannels = 2 + sidechainChannels;
    const auto largestBlock = *std::max_element (blockSizes.begin(), blockSizes.end());
    // The buffer is allocated once at the largest block; setSize below shrinks it with
    // avoidReallocating set.
    juce::AudioBuffer<float> buffer (numChannels, largestBlock);
    juce::MidiBuffer midi;
    Signal outLeft ((size_t) total), outRight ((size_t) total);

    size_t nextBlock = 0;

    for (int start = 0; start < total;)
    {
        // Sizes cycle and the last block is cut short: 300 samples with {64, 100} run as 64, 100,
        // 64, 72.
        const auto n = std::min (blockSizes[nextBlock], total - start);
        nextBlock = (nextBlock + 1) % blockSizes.size();
        buffer.setSize (numChannels, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            const auto t = (size_t) (start + i);
            buffer.setSample (0, i, left[t]);
            buffer.setSample (1, i, right[t]);

            for (int c = 2; c < numChannels; ++c)
                buffer.setSample (c, i, t < sidechain.size() ? sidechain[t] : 0.0f);
        }

        processor.processBlock (buffer, midi);

        for (int i = 0; i < n; ++i)
        {
            outLeft[(size_t) (start + i)] = buffer.getSample (0, i);
            outRight[(size_t) (start + i)] = buffer.getSample (1, i);
        }

        start += n;
    }

    return {outLeft, outRight};
}

Signal ProcessorHarness::renderMono (const Signal& main, const Signal& sidechain, const std::vector<int>& blockSizes)
{
    return render (main, main, sidechain, blockSizes).first;
}

} // namespace SunderixTest
