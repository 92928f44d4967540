#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

namespace SunderixTest
{
/** Fills a block with what a host plays through Sunderix while its window is open: a noise bed
    on the two main channels and a kick twice a second (at 48 kHz) on the sidechain's, so that
    every display has something to show. t counts the samples played so far.
*/
inline void fillBedAndKick (juce::AudioBuffer<float>& buffer, int numSamples, juce::Random& random, juce::int64& t)
{
    for (int i = 0; i < numSamples; ++i, ++t)
    {
        const auto bed = 0.25f * (random.nextFloat() * 2.0f - 1.0f);
        const auto phase = (int) (t % 24000);
        const auto kick = phase < 4800 ? 0.8f * std::sin ((float) phase * 0.0131f) * (1.0f - (float) phase / 4800.0f) : 0.0f;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            buffer.setSample (c, i, c < 2 ? bed : kick);
    }
}
} // namespace SunderixTest
