#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Sunderix
{
/** Synthesises the demo's material, so that the renderer can be tried without any files:
    a music bed (a pad of detuned saw voices through a gentle low-pass, and a bass line) and a
    four-on-the-floor kick, both in time with the same tempo.
*/
class DemoGenerator
{
public:
    static constexpr double sampleRate = 48000.0;
    static constexpr double bpm = 120.0;
    static constexpr double lengthSeconds = 10.0;

    /** A stereo bed: one chord per bar (A minor, F, C, G, A minor) and a bass in eighth notes. */
    static juce::AudioBuffer<float> makeBed();

    /** A mono kick on every beat: a sine swept down from 160 Hz to 45 Hz with a 50 ms exponential decay. */
    static juce::AudioBuffer<float> makeKick();
};

} // namespace Sunderix
