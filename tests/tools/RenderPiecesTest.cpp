#include <gtest/gtest.h>

#include "plugin/SunderixAudioProcessor.h"
#include "render/LevelTrace.h"
#include "render/ParameterText.h"
#include "render/SidechainResampler.h"
#include "support/SilentBlock.h"

#include <cmath>

using namespace Sunderix;

namespace
{
/** A test source: one sine, delivered block by block, silent after its length. */
class SineSource : public SampleSource
{
public:
    SineSource (double hzToUse, double rateToUse, juce::int64 lengthToUse)
        : hz (hzToUse)
        , rate (rateToUse)
        , length (lengthToUse)
    {
    }

    int getNumChannels() const noexcept override { return 1; }

    bool readNext (float* const* destination, int numSamples) override
    {
        for (int i = 0; i < numSamples; ++i, ++position)
            destination[0][i] = position < length ? (float) std::sin (juce::MathConstants<double>::twoPi * hz * (double) position / rate) : 0.0f;

        return true;
    }

private:
    double hz, rate;
    juce::int64 length, position = 0;
};

/** The RMS of a tone after conversion from one rate to another, past the filters' settling. */
float resampledRms (double hz, double sourceRate, double targetRate, int blockSize)
{
    SineSource source (hz, sourceRate, (juce::int64) sourceRate);
    SidechainResampler resampler (source, sourceRate, targetRate, blockSize);
    const auto total = (int) (0.5 * targetRate);
    std::vector<float> out ((size_t) total);

    for (int done = 0; done < total; done += blockSize)
    {
        float* destination[] = {out.data() + done};
        EXPECT_TRUE (resampler.readNext (destination, juce::jmin (blockSize, total - done)));
    }

    const auto skip = (size_t) (0.1 * targetRate);
    auto sum = 0.0;

    for (auto i = skip; i < out.size(); ++i)
        sum += (double) out[i] * out[i];

    return (float) std::sqrt (sum / (double) (out.size() - skip));
}
} // namespace

TEST (SidechainResampler, PassesTheBandAndRejectsWhatWouldAlias)
{
    const auto unity = std::sqrt (0.5f);

    for (int blockSize : {1, 512, 4096})
    {
        EXPECT_NEAR (resampledRms (1000.0, 44100.0, 48000.0, blockSize), unity, 0.01f) << blockSize;
        EXPECT_NEAR (resampledRms (1000.0, 96000.0, 48000.0, blockSize), unity, 0.01f) << blockSize;
    }

    // 30 kHz cannot exist at 48 kHz; without the low-pass it would fold down to 18 kHz.
    EXPECT_LT (resampledRms (30000.0, 96000.0, 48000.0, 512), unity * 0.001f);
}

TEST (SidechainResampler, KeepsTheSourceTimeline)
{
    // A step from silence to a constant at 0.1 s: the output must rise at 0.1 s as well. The
    // sampled step lies between two source samples, so its band-limited middle is half a
    // source sample earlier.
    class StepSource : public SampleSource
    {
    public:
        explicit StepSource (double rate)
            : stepAt ((juce::int64) (0.1 * rate))
        {
        }
        int getNumChannels() const noexcept override { return 1; }

        bool readNext (float* const* destination, int numSamples) override
        {
            for (int i = 0; i < numSamples; ++i, ++position)
                destination[0][i] = position >= stepAt ? 1.0f : 0.0f;

            return true;
        }

    private:
        juce::int64 stepAt, position = 0;
    };

    for (const auto sourceRate : {22050.0, 44100.0, 96000.0})
    {
        StepSource source (sourceRate);
        SidechainResampler resampler (source, sourceRate, 48000.0, 256);
        std::vector<float> out (9600);

        for (size_t done = 0; done < out.size(); done += 256)
        {
            float* destination[] = {out.data() + done};
            ASSERT_TRUE (resampler.readNext (destination, (int) std::min<size_t> (256, out.size() - done)));
        }

        const auto halfway = std::find_if (out.begin(), out.end(), [] (float x)
                                           { return x >= 0.5f; })
                             - out.begin();
        const auto expected = (0.1 - 0.5 / sourceRate) * 48000.0;
        EXPECT_NEAR ((double) halfway, expected, 1.5) << sourceRate;
    }
}

TEST (LevelTrace, ReductionIsTheOutputsDropBelowTheMainInput)
{
    LevelTrace trace (1000, 10);
    std::vector<float> main (1000, 0.5f), quieter (1000, 0.25f), silent (1000, 0.0f);
    const float* mainChannels[] = {main.data(), main.data()};
    const float* quieterChannels[] = {quieter.data()};

    trace.add (LevelTrace::Signal::main, mainChannels, 2, 0, 1000);
    // The output timeline starts earlier by a "latency" of 50: only samples 0..999 count.
    std::vector<float> shifted (1050, 0.25f);
    const float* shiftedChannels[] = {shifted.data()};
    trace.add (LevelTrace::Signal::output, shiftedChannels, 1, -50, 1050);
    trace.add (LevelTrace::Signal::sidechain, quieterChannels, 1, 0, 1000);

    EXPECT_NEAR (trace.getLevelDb (LevelTrace::Signal::main, 3), 20.0f * std::log10 (0.5f), 1.0e-4f);
    EXPECT_NEAR (*trace.getReductionDb (3, 0.0f), 6.0206f, 1.0e-3f);
    // With +6.02 dB of output gain taken back out, the same output is a 12 dB reduction.
    EXPECT_NEAR (*trace.getReductionDb (3, 6.0206f), 12.0412f, 1.0e-3f);

    LevelTrace gated (1000, 10);
    const float* silentChannels[] = {silent.data()};
    gated.add (LevelTrace::Signal::main, silentChannels, 1, 0, 1000);
    EXPECT_FALSE (gated.getReductionDb (0, 0.0f).has_value()) << "a silent main input has no reduction to show";

    LevelTrace total (1000, 10);
    total.add (LevelTrace::Signal::main, mainChannels, 1, 0, 1000);
    total.add (LevelTrace::Signal::output, silentChannels, 1, 0, 1000);
    EXPECT_EQ (*total.getReductionDb (0, 0.0f), LevelTrace::maximumReductionDb);
}

TEST (SunderixAudioProcessorLatency, IsTheSameAfterPrepareAndAfterTheFirstBlock)
{
    // The renderer aligns by the latency read after the first block; this pins down that
    // the prepared processor already reports it.
    const juce::StringArray settings[] = {{},
                                          {"input0_bandMode=Spectral", "input0_lookahead=7.5"},
                                          {"envelopeMode=on"},
                                          {"envelopeMode=on", "input0_lookahead=25"},
                                          {"input0_enabled=off", "input0_lookahead=10"}};

    for (const auto& set : settings)
    {
        SunderixAudioProcessor processor;

        for (const auto& assignment : set)
            ASSERT_TRUE (ParameterText::assign (processor, assignment).ok) << assignment;

        processor.prepareToPlay (48000.0, 512);
        const auto prepared = processor.getLatencySamples();

        SunderixTest::processSilentBlock (processor);

        EXPECT_EQ (processor.getLatencySamples(), prepared) << set.joinIntoString (" ");
    }
}
