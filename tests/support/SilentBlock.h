#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace SunderixTest
{
/** Processes one block of silence on every channel of every enabled bus, as a host does to let a
    plug-in take in parameter changes, a restore or a new latency.
*/
inline void processSilentBlock (juce::AudioProcessor& processor, int numSamples = 512)
{
    juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), numSamples);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace SunderixTest
