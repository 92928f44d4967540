#include "ProcessorHarness.h"

#include <cmath>

namespace SunderixTest
{
ProcessorHarness::ProcessorHarness (int sidechainChannelsToUse)
    : sidechainChannels (sidechainChannelsToUse)
{
    auto layout = processor.getBusesLayout();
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
    processor.prepareToPlay (sampleRate, maximumBlockSize);
}

std::pair<Signal, Signal> ProcessorHarness::render (const Signal& left, const Signal& right, const Signal& sidechain, const std::vector<int>& blockSizes)
{
    const auto total = (int) left.size();
    const auto numChannels = 2 + sidechainChannels;
    const auto largestBlock = *std::max_element (blockSizes.begin(), blockSizes.end());
    juce::AudioBuffer<float> buffer (numChannels, largestBlock);
    juce::MidiBuffer midi;
    Signal outLeft ((size_t) total), outRight ((size_t) total);

    size_t nextBlock = 0;

    for (int start = 0; start < total;)
    {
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

Signal impulse (int length, int position, float value)
{
    Signal s ((size_t) length, 0.0f);
    s[(size_t) position] = value;
    return s;
}

Signal constant (int length, float value)
{
    return Signal ((size_t) length, value);
}

Signal sine (int length, double frequency, double sampleRate, float amplitude)
{
    Signal s ((size_t) length);

    for (size_t i = 0; i < s.size(); ++i)
        s[i] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * frequency * (double) i / sampleRate);

    return s;
}

Signal whiteNoise (int length, float amplitude, int seed)
{
    juce::Random random (seed);
    Signal s ((size_t) length);

    for (auto& x : s)
        x = amplitude * (2.0f * random.nextFloat() - 1.0f);

    return s;
}

int firstAbove (const Signal& signal, float threshold)
{
    for (size_t i = 0; i < signal.size(); ++i)
        if (std::abs (signal[i]) > threshold)
            return (int) i;

    return -1;
}

std::vector<float> magnitudeSpectrum (const Signal& signal, int start)
{
    constexpr int size = 2048;
    juce::dsp::FFT fft (11);
    std::vector<float> work (2 * size, 0.0f);

    for (int i = 0; i < size; ++i)
    {
        const auto w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
        work[(size_t) i] = signal[(size_t) (start + i)] * w;
    }

    fft.performFrequencyOnlyForwardTransform (work.data(), true);
    work.resize (size / 2 + 1);
    return work;
}

} // namespace SunderixTest
