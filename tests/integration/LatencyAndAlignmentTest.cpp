/*
 * Integration tests of the processor's delay and how it reports it, for both engines. The spectral
 * engine delays by 2048 samples and the envelope engine by none, and lookahead adds to either. The
 * tests check that an impulse leaves at exactly that delay at any block size, and that a latency
 * change made while processing reaches listeners only when the latency timer runs. They also check
 * that output is bit-identical across block patterns and that, with no ducking, the output is the
 * delayed input.
 */
#include <gtest/gtest.h>

#include "support/ProcessorHarness.h"
#include "support/ProcessorInspector.h"

#include <thread>

using namespace SunderixTest;

namespace
{
constexpr double rate = 48000.0;
// Each case is a block-size list; its first size labels failures.
const std::vector<int> blockSizeCases[] = {{1}, {7}, {64}, {512}, {4096}};

struct EngineCase
{
    const char* name;
    bool envelopeMode;
    int expectedDelay;
};

const EngineCase engines[] = {
    {"spectral", false, 2048},
    {"envelope", true, 0},
};

Signal renderImpulse (const EngineCase& engine, const std::vector<int>& blocks, float lookaheadMs = 0.0f)
{
    ProcessorHarness harness;
    harness.set ("envelopeMode", engine.envelopeMode ? 1.0f : 0.0f);
    harness.set ("input0_lookahead", lookaheadMs);
    // Prepared for 4096-sample blocks, the largest size in the cases.
    harness.prepare (rate, 4096);
    return harness.renderMono (impulse (16384, 3000), {}, blocks);
}

/** A random block-size sequence a host might produce: odd sizes, ones, and full blocks. */
std::vector<int> randomBlockSizes (int seed)
{
    juce::Random random (seed);
    std::vector<int> sizes;

    for (int i = 0; i < 200; ++i)
        sizes.push_back (1 + random.nextInt (i % 7 == 0 ? 4096 : 700));

    return sizes;
}
} // namespace

TEST (LatencyAndAlignment, AnImpulseLeavesExactlyAfterTheReportedLatencyAtEveryBlockSize)
{
    for (const auto& engine : engines)
    {
        for (const auto& blocks : blockSizeCases)
        {
            const auto out = renderImpulse (engine, blocks);
            // The first sample above 0.5 must be the impulse at 3000 plus the delay, and its value
            // near 1, so it passes unscaled.
            EXPECT_EQ (firstAbove (out, 0.5f), 3000 + engine.expectedDelay) << engine.name << ", block " << blocks[0];
            EXPECT_NEAR (out[(size_t) (3000 + engine.expectedDelay)], 1.0f, 1.0e-5f) << engine.name;
        }
    }
}

TEST (LatencyAndAlignment, LookaheadAddsToTheDelayAndToTheReportedLatency)
{
    for (const auto& engine : engines)
    {
        ProcessorHarness harness;
        harness.set ("envelopeMode", engine.envelopeMode ? 1.0f : 0.0f);
        harness.set ("input0_lookahead", 10.0f);
        harness.prepare (rate, 512);
        // 10 ms at 48 kHz adds 480 samples to both the reported latency and the actual delay.
        EXPECT_EQ (harness.processor.getLatencySamples(), engine.expectedDelay + 480) << engine.name;

        const auto out = harness.renderMono (impulse (16384, 3000), {}, {512});
        EXPECT_EQ (firstAbove (out, 0.5f), 3000 + engine.expectedDelay + 480) << engine.name;
    }
}

// JUCE's latency value is read by the host's wrapper on the message thread, and a change reaches
// the host through a posted message; a block on the audio thread must leave both to it.
TEST (LatencyAndAlignment, ALatencyChangeInABlockReachesTheHostFromTheMessageThreadOnly)
{
    struct LatencyListener final : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor* processor, const ChangeDetails& details) override
        {
            // Records only latency changes, with the latency read at that moment and whether the
            // call came on JUCE's message thread.
            if (details.latencyChanged)
                calls.push_back ({processor->getLatencySamples(), juce::MessageManager::getInstance()->isThisTheMessageThread()});
        }

        std::vector<std::pair<int, bool>> calls; // latency, on the message thread
    };

    for (const auto& engine : engines)
    {
        ProcessorHarness harness;
        harness.set ("envelopeMode", engine.envelopeMode ? 1.0f : 0.0f);
        harness.prepare (rate, 512);
        ASSERT_EQ (harness.processor.getLatencySamples(), engine.expectedDelay) << engine.name;

        LatencyListener listener;
        harness.processor.addListener (&listener);
        harness.set ("input0_lookahead", 10.0f);

        // A separate std::thread stands in for the host's audio thread.
        std::thread audioThread ([&harness]
                                 { harness.renderMono (constant (2048, 0.0f), {}, {512}); });
        audioThread.join();

        // After the blocks, no listener has been called and the reported latency is unchanged.
        EXPECT_TRUE (listener.calls.empty()) << engine.name;
        EXPECT_EQ (harness.processor.getLatencySamples(), engine.expectedDelay) << engine.name;

        // A timer tick hands over the pending latency: it becomes the base delay plus 480, and
        // listeners hear of it once, on the message thread.
        Sunderix::ProcessorInspector::runLatencyTimer (harness.processor);

        EXPECT_EQ (harness.processor.getLatencySamples(), engine.expectedDelay + 480) << engine.name;
        ASSERT_EQ (listener.calls.size(), 1u) << engine.name;
        EXPECT_EQ (listener.calls[0], std::make_pair (engine.expectedDelay + 480, true)) << engine.name;

        // Nothing left to hand over: the next tick tells the host nothing.
        Sunderix::ProcessorInspector::runLatencyTimer (harness.processor);
        EXPECT_EQ (listener.calls.size(), 1u) << engine.name;
        harness.processor.removeListener (&listener);
    }
}

TEST (LatencyAndAlignment, OutputIsBitIdenticalAcrossBlockSizes)
{
    for (const auto& engine : engines)
    {
        const auto length = 3 * 48000;
        const auto main = whiteNoise (length, 0.5f, 1);
        Signal kicks ((size_t) length, 0.0f);

        // A decaying 2400-sample burst every 12000 samples, a quarter second, gives the detector
        // repeated onsets.
        for (int beat = 0; beat < length; beat += 12000)
            for (int i = 0; i < 2400 && beat + i < length; ++i)
                kicks[(size_t) (beat + i)] = 0.8f * std::sin ((float) i * 0.02f) * std::exp (-(float) i / 800.0f);

        auto renderWith = [&] (const std::vector<int>& blocks)
        {
            ProcessorHarness harness;
            harness.set ("envelopeMode", engine.envelopeMode ? 1.0f : 0.0f);
            harness.set ("input0_bandMode", 0.0f);
            harness.set ("input0_attackTime", 2.0f);
            harness.set ("input0_holdTime", 5.0f);
            harness.set ("input0_muteEnabled", 1.0f);
            harness.set ("input0_hpEnabled", 1.0f);
            harness.set ("input0_lookahead", 3.0f);
            harness.prepare (rate, 4096);
            // render returns a pair of signals, and both are compared exactly below.
            return harness.render (main, whiteNoise (length, 0.3f, 2), kicks, blocks);
        };

        // 512-sample blocks give the reference that every other pattern, including 200 random
        // sizes, must match exactly.
        const auto reference = renderWith ({512});

        for (const auto& blocks : {std::vector<int>{1}, std::vector<int>{7}, std::vector<int>{64}, std::vector<int>{4096}, randomBlockSizes (7)})
        {
            const auto out = renderWith (blocks);
            EXPECT_EQ (out.first, reference.first) << engine.name << ", first block " << blocks[0];
            EXPECT_EQ (out.second, reference.second) << engine.name << ", first block " << blocks[0];
        }
    }
}

TEST (LatencyAndAlignment, WithoutDuckingTheOutputIsTheDelayedInput)
{
    const struct
    {
        const char* name;
        bool envelopeMode;
        float duckAmount;
        bool enabled;
        // The expected latency is the base delay plus 240 samples, 5 ms of lookahead, but only
        // while the input is enabled.
        int delay;
    } cases[] = {
        {"spectral, duck amount 0", false, 0.0f, true, 2048 + 240},
        {"spectral, input disabled", false, 100.0f, false, 2048},
        {"envelope, duck amount 0", true, 0.0f, true, 240},
        {"envelope, input disabled", true, 100.0f, false, 0},
    };

    const auto length = 48000;
    const auto main = whiteNoise (length, 0.5f, 3);
    const auto kick = sine (length, 60.0, rate, 0.9f);

    for (const auto& c : cases)
    {
        for (auto bandMode : {0.0f, 1.0f})
        {
            ProcessorHarness harness;
            harness.set ("envelopeMode", c.envelopeMode ? 1.0f : 0.0f);
            harness.set ("input0_duckAmount", c.duckAmount);
            harness.set ("input0_enabled", c.enabled ? 1.0f : 0.0f);
            harness.set ("input0_bandMode", bandMode);
            harness.set ("input0_lookahead", 5.0f);
            harness.prepare (rate, 512);
            // The reported latency must match that delay in both band modes.
            EXPECT_EQ (harness.processor.getLatencySamples(), c.delay) << c.name;

            const auto out = harness.renderMono (main, kick, {512});
            auto worst = 0.0f;

            // From the delay onward, each output sample must match the main signal shifted by that
            // delay to within 1e-5.
            for (int i = c.delay; i < length; ++i)
                worst = std::max (worst, std::abs (out[(size_t) i] - main[(size_t) (i - c.delay)]));

            EXPECT_LT (worst, 1.0e-5f) << c.name << ", band mode " << bandMode;
        }
    }
}

TEST (LatencyAndAlignment, FreshInstanceReportsTheSpectralLatency)
{
    Sunderix::SunderixAudioProcessor processor;
    // Without prepare, a new instance already reports the spectral engine's 2048 samples and no
    // tail.
    EXPECT_EQ (processor.getLatencySamples(), 2048);
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
}
