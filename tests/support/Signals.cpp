/*
 * Builds single-channel test signals as float vectors and measures them. The builders size the
 * vector from length and fill it in one pass. magnitudeSpectrum reads transformSize samples from
 * start on, so the signal must hold at least start plus that many.
 */
#include "Signals.h"

#include "model/TransformSize.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace SunderixTest
{
Signal impulse (int length, int position, float value)
{
    Signal s ((size_t) length, 0.0f);
    // position must lie in [0, length); the vector index is not checked.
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
    constexpr auto size = Sunderix::transformSize;
    juce::dsp::FFT fft (Sunderix::transformOrder);
    std::vector<float> work (2 * size, 0.0f);

    for (int i = 0; i < size; ++i)
    {
        // This is a Hann window, zero at i = 0 and one at the middle, so the block's ends do not
        // smear energy across bins.
        const auto w = 0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * (float) i / (float) size);
        work[(size_t) i] = signal[(size_t) (start + i)] * w;
    }

    // The frequency-only transform needs a buffer of twice the transform size. Only bins 0 to
    // size/2 are kept, from DC up to Nyquist.
    fft.performFrequencyOnlyForwardTransform (work.data(), true);
    work.resize (size / 2 + 1);
    return work;
}

juce::AudioBuffer<float> toBuffer (const Signal& signal, int numChannels)
{
    juce::AudioBuffer<float> buffer (numChannels, (int) signal.size());

    for (int c = 0; c < numChannels; ++c)
        buffer.copyFrom (c, 0, signal.data(), (int) signal.size());

    return buffer;
}

} // namespace SunderixTest
