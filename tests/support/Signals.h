#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace SunderixTest
{
/** One channel of test signal. */
using Signal = std::vector<float>;

Signal impulse (int length, int position, float value = 1.0f);
Signal constant (int length, float value);
Signal sine (int length, double frequency, double sampleRate, float amplitude = 1.0f);
Signal whiteNoise (int length, float amplitude, int seed);

/** Index of the first sample whose magnitude is above threshold, or -1. */
int firstAbove (const Signal& signal, float threshold);

/** Magnitude spectrum (one Hann-windowed transform of the plug-in's length) of the signal from
    start on.
*/
std::vector<float> magnitudeSpectrum (const Signal& signal, int start);

/** The signal on each of numChannels channels of a buffer, for code that takes buffers. */
juce::AudioBuffer<float> toBuffer (const Signal& signal, int numChannels);

} // namespace SunderixTest
