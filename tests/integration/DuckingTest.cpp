/*
 * Integration tests that run the whole processor through ProcessorHarness at 48 kHz and check the
 * ducking it produces. Spectral band mode is judged by magnitude spectra of white noise, with the
 * output read 2048 samples later to match the spectral engine's delay. Full-scale band mode and
 * envelope mode are judged by where a 10 ms sidechain burst first pulls a constant 0.5 main below
 * 0.25. The last tests cover the pump in each engine and a stored output gain beyond its range.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"
#include "support/ProcessorInspector.h"

using namespace SunderixTest;

namespace
{
constexpr double rate = 48000.0;

/** Mean magnitude of the bins in [from, to] of a spectrum. */
float meanBins (const std::vector<float>& spectrum, int from, int to)
{
    auto sum = 0.0f;

    for (int k = from; k <= to; ++k)
        sum += spectrum[(size_t) k];

    // Both ends are inclusive, so from must not exceed to; bins 1 to 4 average four values.
    return sum / (float) (to - from + 1);
}

/** A 60 Hz sine that fades in over 200 ms from the given sample, so that it does not click. */
Signal fadingInSine (int length, int start, float amplitude)
{
    Signal s ((size_t) length, 0.0f);
    // 0.2 s is 9600 samples; samples before start stay zero and the phase begins at zero there, so
    // the sine rises from silence.
    const auto fade = (int) (0.2 * rate);

    for (int i = start; i < length; ++i)
    {
        const auto ramp = std::min (1.0f, (float) (i - start) / (float) fade);
        s[(size_t) i] = amplitude * ramp * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 60.0 * (double) (i - start) / rate);
    }

    return s;
}

struct SpectralDuck
{
    std::vector<float> dry, wet;
};

/** White noise ducked in "Spectral" band mode by a 60 Hz sidechain; spectra of the same main samples. */
SpectralDuck duckNoiseSpectrally (float duckAmount, const Signal& sidechain, const std::function<void (Sunderix::SunderixAudioProcessor&)>& setUp = {})
{
    const auto length = 2 * 48000;
    // The fixed seed keeps the noise identical between calls, so a plain and a shaped run differ
    // only by setUp.
    const auto main = whiteNoise (length, 0.5f, 11);

    ProcessorHarness harness;
    harness.set ("input0_bandMode", 0.0f);
    harness.set ("input0_duckAmount", duckAmount);
    harness.prepare (rate, 512);

    // setUp runs after prepare and before rendering, so its changes are in place from the first
    // block.
    if (setUp)
        setUp (harness.processor);

    const auto out = harness.renderMono (main, sidechain, {512});
    // Sample 60000 is well past the sidechain's fade-in, which ends at 4800 + 9600 = 14400, so the
    // ducking has settled.
    const auto analysedMainStart = 60000;
    return {magnitudeSpectrum (main, analysedMainStart), magnitudeSpectrum (out, analysedMainStart + 2048)};
}
} // namespace

TEST (SpectralDucking, LowersOnlyTheBinsWhereTheSidechainSounds)
{
    const auto result = duckNoiseSpectrally (50.0f, fadingInSine (2 * 48000, 4800, 0.5f));

    // 60 Hz lies at bin 2.56: the sine's energy spans bins 0 to about 6.
    const auto low = meanBins (result.wet, 1, 4) / meanBins (result.dry, 1, 4);
    const auto high = meanBins (result.wet, 100, 1000) / meanBins (result.dry, 100, 1000);

    // duckAmount 50 is expected to halve the magnitude where the sidechain sounds.
    EXPECT_NEAR (low, 0.5f, 0.05f) << "ducked by duckAmount around 60 Hz";
    EXPECT_NEAR (high, 1.0f, 0.02f) << "untouched elsewhere";
}

TEST (SpectralDucking, AShapeNodeDeepensTheDuckingAsItsWeightsSay)
{
    const auto sidechain = fadingInSine (2 * 48000, 4800, 0.5f);
    const auto plain = duckNoiseSpectrally (50.0f, sidechain);
    const auto shaped = duckNoiseSpectrally (50.0f, sidechain, [] (Sunderix::SunderixAudioProcessor& p)
                                             {
                                                 p.getSpectralShape().addPoint (60.0f, 12.0f, 1.0f, Sunderix::ShapeFilterType::LowShelf);   // a 12 dB low shelf
                                                 // Adding the node changes the shape's weights;
                                                 // copying them into the processor's weight table is
                                                 // what reaches the engine, so both steps are needed.
                                                 p.getShapeWeights().copyFrom (p.getSpectralShape().getActiveWeights()); });

    // Where the sidechain is loud its activity is close to 1, so a bin's gain is
    // (1 - duckAmount) * (1 - (1 - w) * duckAmount) with w = 0.251 at 12 dB.
    const auto expected = 0.5f * (1.0f - (1.0f - 0.251f) * 0.5f);
    // Bins 2 and 3 sit closest to 60 Hz at bin 2.56, where activity is nearest 1.
    const auto shapedLow = meanBins (shaped.wet, 2, 3) / meanBins (shaped.dry, 2, 3);
    const auto plainLow = meanBins (plain.wet, 2, 3) / meanBins (plain.dry, 2, 3);

    // The shaped ratio must fall at least 20% below the plain one, while the high bins stay near
    // 1.
    EXPECT_LT (shapedLow, plainLow * 0.8f);
    EXPECT_NEAR (shapedLow, expected, 0.06f);
    EXPECT_NEAR (meanBins (shaped.wet, 100, 1000) / meanBins (shaped.dry, 100, 1000), 1.0f, 0.02f);
}

TEST (SpectralDucking, AnAbruptOnsetSpreadsTheReductionAcrossTheSpectrum)
{
    // A sine that starts with a click leaks into many bins above 0.003, and while any bin of the
    // frame stays above 0.5 those bins keep their full reduction.
    Signal abrupt ((size_t) (2 * 48000), 0.0f);

    for (int i = 4800; i < 2 * 48000; ++i)
        abrupt[(size_t) i] = 0.5f * (float) std::cos (2.0 * juce::MathConstants<double>::pi * 60.0 * (double) (i - 4800) / rate);

    const auto result = duckNoiseSpectrally (50.0f, abrupt);
    const auto high = meanBins (result.wet, 100, 1000) / meanBins (result.dry, 100, 1000);
    // The first test keeps these bins near 1; here they must drop under 0.8.
    EXPECT_LT (high, 0.8f);
}

TEST (SpectralDucking, ReleasesOnceTheSidechainStops)
{
    const auto length = 2 * 48000;
    auto sidechain = fadingInSine (length, 0, 0.5f);
    // The sidechain stops at sample 24000, half a second, 36000 samples before the analysed
    // window.
    std::fill (sidechain.begin() + 24000, sidechain.end(), 0.0f);

    ProcessorHarness harness;
    harness.set ("input0_bandMode", 0.0f);
    harness.prepare (rate, 512);
    const auto main = whiteNoise (length, 0.5f, 5);
    const auto out = harness.renderMono (main, sidechain, {512});

    // Well after the 35 ms release the output is the delayed input again.
    const auto dry = magnitudeSpectrum (main, 60000);
    const auto wet = magnitudeSpectrum (out, 60000 + 2048);
    EXPECT_NEAR (meanBins (wet, 1, 4) / meanBins (dry, 1, 4), 1.0f, 0.02f);
}

//==============================================================================
namespace
{
/** A constant main signal and a 10 ms burst in the sidechain from sample 48000. */
Signal renderBurst (bool envelopeMode, int blockSize, float lookaheadMs)
{
    const auto length = 60000;
    Signal burst ((size_t) length, 0.0f);
    // Samples 48000 to 48479 carry the burst: 480 samples, or 10 ms.
    std::fill (burst.begin() + 48000, burst.begin() + 48480, 0.5f);

    ProcessorHarness harness;
    harness.set ("envelopeMode", envelopeMode ? 1.0f : 0.0f);
    // Band mode 1 is full-scale; attack and hold at 0 let the duck start without delay.
    harness.set ("input0_bandMode", 1.0f);
    harness.set ("input0_attackTime", 0.0f);
    harness.set ("input0_holdTime", 0.0f);
    harness.set ("input0_releaseTime", 35.0f);
    harness.set ("input0_lookahead", lookaheadMs);
    harness.prepare (rate, 512);
    return harness.renderMono (constant (length, 0.5f), burst, {blockSize});
}

int firstDipAfter (const Signal& out, int from)
{
    // Returns the first sample from `from` on that falls below half the constant main level, or -1
    // if none does.
    for (size_t i = (size_t) from; i < out.size(); ++i)
        if (out[i] < 0.25f)
            return (int) i;

    return -1;
}
} // namespace

TEST (FullscaleBandMode, TheDuckLandsOnTheMainSampleThatCausedIt)
{
    for (const auto blockSize : {1, 64, 512})
    {
        const auto out = renderBurst (false, blockSize, 0.0f);
        // The 2048-sample spectral delay puts the dip at 50048 for every block size, and sample
        // 50047 must still be 0.5, so the duck starts exactly on time.
        EXPECT_EQ (firstDipAfter (out, 4096), 48000 + 2048) << "block " << blockSize;
        EXPECT_NEAR (out[48000 + 2047], 0.5f, 1.0e-4f) << "block " << blockSize;
    }
}

TEST (FullscaleBandMode, LookaheadMovesTheDuckAheadOfTheDelayedMain)
{
    const auto out = renderBurst (false, 512, 10.0f);
    const auto mainArrives = 48000 + 2048 + 480;
    // 10 ms of lookahead is 480 samples: the main arrives at 50528 while the dip stays at 50048,
    // 480 samples ahead.
    EXPECT_EQ (firstDipAfter (out, 4096), mainArrives - 480);
}

TEST (EnvelopeMode, TheDuckLandsOnTheMainSampleThatCausedIt)
{
    // Envelope mode adds no base delay, so the dip falls at 48000 with or without 10 ms of
    // lookahead.
    EXPECT_EQ (firstDipAfter (renderBurst (true, 64, 0.0f), 1000), 48000);
    EXPECT_EQ (firstDipAfter (renderBurst (true, 64, 10.0f), 1000), 48000);
}

TEST (FullscaleBandMode, EveryBinCarriesTheSameBroadbandReduction)
{
    const auto length = 24000;
    Signal burst ((size_t) length, 0.0f);
    std::fill (burst.begin() + 2000, burst.begin() + 2480, 0.5f);

    ProcessorHarness harness;
    harness.set ("input0_bandMode", 1.0f);
    harness.set ("input0_duckAmount", 60.0f);
    harness.prepare (rate, 512);

    // Channels 0 and 1 carry the constant main and channel 2 the sidechain; channel 3 stays
    // silent.
    juce::AudioBuffer<float> buffer (4, 512);
    juce::MidiBuffer midi;
    auto sawReduction = false;

    for (int start = 0; start < length; start += 512)
    {
        // Cleared every block, so the last block, holding only 24000 - 46 * 512 = 448 samples,
        // ends in zeros.
        buffer.clear();

        for (int i = 0; i < 512 && start + i < length; ++i)
        {
            buffer.setSample (0, i, 0.5f);
            buffer.setSample (1, i, 0.5f);
            buffer.setSample (2, i, burst[(size_t) (start + i)]);
        }

        harness.processor.processBlock (buffer, midi);
        const auto* reduction = Sunderix::ProcessorInspector::spectralEngine (harness.processor).getBinReduction();

        // Exact equality: in full-scale mode every bin must hold the very same reduction as bin 0
        // after each block.
        for (int k = 1; k < Sunderix::SpectralEngine::numBins; ++k)
            ASSERT_EQ (reduction[k], reduction[0]) << "bin " << k << " at sample " << start;

        // Keeps the test from passing with no reduction at all: some block must exceed 0.5.
        sawReduction = sawReduction || reduction[0] > 0.5f;
    }

    EXPECT_TRUE (sawReduction);
}

//==============================================================================
TEST (EnvelopeMode, PumpDoublesTheGainOnlyInEnvelopeMode)
{
    const auto main = constant (4096, 0.25f);

    for (const auto envelopeMode : {true, false})
    {
        ProcessorHarness harness (0);
        harness.set ("envelopeMode", envelopeMode ? 1.0f : 0.0f);
        harness.set ("pumpEnabled", 1.0f);
        // With the input disabled, only the pump acts on the constant 0.25.
        harness.set ("input0_enabled", 0.0f);
        harness.prepare (rate, 512);
        const auto out = harness.renderMono (main, {}, {512});
        // Envelope mode must double 0.25 to 0.5; the spectral engine leaves it at 0.25.
        EXPECT_NEAR (out.back(), envelopeMode ? 0.5f : 0.25f, 1.0e-5f) << (envelopeMode ? "envelope mode" : "spectral");
    }
}

TEST (EnvelopeMode, PumpDucksFromTheRaisedLevel)
{
    ProcessorHarness harness;
    harness.set ("envelopeMode", 1.0f);
    harness.set ("pumpEnabled", 1.0f);
    harness.set ("input0_duckAmount", 50.0f);
    harness.prepare (rate, 512);
    const auto out = harness.renderMono (constant (4096, 0.25f), constant (4096, 0.5f), {512});
    EXPECT_NEAR (out.back(), 0.25f, 1.0e-5f); // 2 * 0.5 * 0.25
}

TEST (OutputGain, AStoredValueBeyondTheRangeIsAppliedAtTwelveDecibels)
{
    Sunderix::SunderixAudioProcessor source;
    juce::MemoryBlock state;
    source.getStateInformation (state);

    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);

    for (auto* param : xml->getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == "outputGain")
            param->setAttribute ("value", 20.0);

    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);

    for (const auto envelopeMode : {false, true})
    {
        ProcessorHarness harness (0);
        // The edited state is restored before envelopeMode is set and the processor prepared, for
        // each engine in turn.
        harness.processor.setStateInformation (edited.getData(), (int) edited.getSize());
        harness.set ("envelopeMode", envelopeMode ? 1.0f : 0.0f);
        harness.prepare (rate, 512);
        const auto out = harness.renderMono (constant (8192, 0.1f), {}, {512});
        // 12 dB is a gain of about 3.981, so the last sample should be about 0.398 in both
        // engines.
        EXPECT_NEAR (out.back(), 0.1f * juce::Decibels::decibelsToGain (12.0f), 1.0e-4f);
    }
}
