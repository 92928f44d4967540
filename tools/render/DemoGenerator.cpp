#include "render/DemoGenerator.h"

#include <array>
#include <cmath>

namespace Sunderix
{
namespace
{
constexpr double twoPi = juce::MathConstants<double>::twoPi;

double noteHz (int midiNote)
{
    return 440.0 * std::pow (2.0, (midiNote - 69) / 12.0);
}

/** PolyBLEP correction: takes the aliasing edge off a naive sawtooth's jump. */
double polyBlep (double phase, double increment)
{
    if (phase < increment)
    {
        const auto t = phase / increment;
        return t + t - t * t - 1.0;
    }

    if (phase > 1.0 - increment)
    {
        const auto t = (phase - 1.0) / increment;
        return t * t + t + t + 1.0;
    }

    return 0.0;
}

struct Chord
{
    int root;                 // bass note, MIDI
    std::array<int, 3> notes; // pad voicing, MIDI
};

// One chord per bar of four beats.
const std::array<Chord, 5> progression{{{33, {57, 60, 64}},   // A minor
                                        {29, {57, 60, 65}},   // F
                                        {36, {55, 60, 64}},   // C
                                        {31, {55, 59, 62}},   // G
                                        {33, {57, 60, 64}}}}; // A minor

void normalise (juce::AudioBuffer<float>& buffer, float peak)
{
    const auto magnitude = buffer.getMagnitude (0, buffer.getNumSamples());

    if (magnitude > 0.0f)
        buffer.applyGain (peak / magnitude);
}
} // namespace

juce::AudioBuffer<float> DemoGenerator::makeBed()
{
    const auto numSamples = (int) (lengthSeconds * sampleRate);
    const auto barSeconds = 4.0 * 60.0 / bpm;
    const auto eighthSeconds = 0.5 * 60.0 / bpm;
    juce::AudioBuffer<float> bed (2, numSamples);
    bed.clear();

    // Pad: each chord note is two saws detuned by +-7 cents, one leaning left, one right, with
    // a soft fade in and out at the chord changes.
    for (size_t bar = 0; bar < progression.size(); ++bar)
    {
        const auto start = (int) ((double) bar * barSeconds * sampleRate);
        const auto end = juce::jmin (numSamples, (int) ((double) (bar + 1) * barSeconds * sampleRate));
        const auto fade = 0.06 * sampleRate;

        for (auto note : progression[bar].notes)
        {
            for (auto detuneCents : {-7.0, 7.0})
            {
                const auto increment = noteHz (note) * std::pow (2.0, detuneCents / 1200.0) / sampleRate;
                const auto pan = detuneCents < 0.0 ? 0.3f : 0.7f;
                auto phase = std::fmod (0.37 * (note + detuneCents), 1.0);

                for (int i = start; i < end; ++i)
                {
                    const auto envelope = juce::jmin (1.0, (i - start) / fade, (end - i) / fade);
                    const auto saw = (2.0 * phase - 1.0) - polyBlep (phase, increment);
                    const auto sample = (float) (0.05 * envelope * saw);
                    bed.addSample (0, i, sample * (1.0f - pan));
                    bed.addSample (1, i, sample * pan);
                    phase += increment;

                    if (phase >= 1.0)
                        phase -= 1.0;
                }
            }
        }
    }

    // A gentle low-pass takes the buzz off the saws.
    for (int c = 0; c < 2; ++c)
    {
        juce::IIRFilter lowPass;
        lowPass.setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, 1800.0, 0.6));
        lowPass.processSamples (bed.getWritePointer (c), numSamples);
    }

    // Bass: plucked eighth notes on the chord's root, a sine with a little second harmonic.
    const auto eighthCount = (int) (lengthSeconds / eighthSeconds);

    for (int e = 0; e < eighthCount; ++e)
    {
        const auto bar = juce::jmin ((int) progression.size() - 1, (int) (e * eighthSeconds / barSeconds));
        const auto hz = noteHz (progression[(size_t) bar].root + (e % 4 == 3 ? 12 : 0));
        const auto start = (int) (e * eighthSeconds * sampleRate);
        const auto length = (int) (0.9 * eighthSeconds * sampleRate);

        for (int n = 0; n < length && start + n < numSamples; ++n)
        {
            const auto t = n / sampleRate;
            const auto envelope = juce::jmin (1.0, t / 0.004) * std::exp (-t / 0.18) * juce::jmin (1.0, (length - n) / (0.01 * sampleRate));
            const auto sample = (float) (0.3 * envelope * (std::sin (twoPi * hz * t) + 0.25 * std::sin (2.0 * twoPi * hz * t)));
            bed.addSample (0, start + n, sample);
            bed.addSample (1, start + n, sample);
        }
    }

    normalise (bed, 0.5f);
    return bed;
}

juce::AudioBuffer<float> DemoGenerator::makeKick()
{
    const auto numSamples = (int) (lengthSeconds * sampleRate);
    const auto beatSeconds = 60.0 / bpm;
    const auto beatSamples = (int) (beatSeconds * sampleRate);
    juce::AudioBuffer<float> kick (1, numSamples);
    kick.clear();

    for (int start = 0; start < numSamples; start += beatSamples)
    {
        auto phase = 0.0;

        for (int n = 0; n < beatSamples && start + n < numSamples; ++n)
        {
            const auto t = n / sampleRate;
            // The pitch falls quickly from the click to the body; the level decays more slowly.
            const auto hz = 45.0 + (160.0 - 45.0) * std::exp (-t / 0.03);
            const auto envelope = juce::jmin (1.0, t / 0.0005) * std::exp (-t / 0.05);
            kick.setSample (0, start + n, (float) (envelope * std::sin (phase)));
            phase += twoPi * hz / sampleRate;
        }
    }

    normalise (kick, 0.9f);
    return kick;
}

} // namespace Sunderix
