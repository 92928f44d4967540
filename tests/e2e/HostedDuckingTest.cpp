#include <gtest/gtest.h>

#include "HostedPlugin.h"

using namespace SunderixHostTest;

namespace
{
class HostedDucking : public ::testing::TestWithParam<Format>
{
protected:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override
    {
        plugin = std::make_unique<HostedPlugin> (GetParam(), rate, blockSize);
        ASSERT_NE (plugin->instance, nullptr) << plugin->error;
        (*plugin)->enableAllBuses();
    }

    void setNormalised (const juce::String& name, float normalisedValue)
    {
        auto* parameter = findParameter (**plugin, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalisedValue);
    }

    /** Constant main, and a sidechain burst of 10 ms every 250 ms; returns output channel 0. */
    std::vector<float> render (int numSamples)
    {
        auto& instance = **plugin;
        const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = start + i;
                const auto burst = (t % 12000) >= 6000 && (t % 12000) < 6480 ? 0.5f : 0.0f;

                for (int c = 0; c < numChannels; ++c)
                    buffer.setSample (c, i, c < 2 ? 0.5f : burst);
            }

            instance.processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
                out.push_back (buffer.getSample (0, i));
        }

        return out;
    }

    /** The latency the host sees once the plug-in's news of it has arrived. The plug-in hands a
        change made in a block to the host from its own message thread, which a busy machine may
        delay, and an LV2 host reads it from the latency port of the next block; so this keeps
        playing blocks and handling messages until the expected value arrives (for at most ten
        seconds), then gives what the host has.
    */
    int settledLatency (int expected)
    {
        waitUntil ([&]
                   { return (*plugin)->getLatencySamples() == expected; },
                   [&]
                   { render (blockSize); });
        return (*plugin)->getLatencySamples();
    }

    std::unique_ptr<HostedPlugin> plugin;
};

/** Samples of the steady part of the output that are ducked by more than half. */
int duckedSamples (const std::vector<float>& out)
{
    int count = 0;

    for (size_t i = 12000; i < out.size(); ++i)
        if (out[i] < 0.25f)
            ++count;

    return count;
}
} // namespace

TEST_P (HostedDucking, TheSpectralEngineDucksFromTheSidechain)
{
    (*plugin)->prepareToPlay (rate, blockSize);
    const auto out = render (48000);

    // Four bursts of 10 ms with a 35 ms release: each dip lasts at least the burst.
    EXPECT_GT (duckedSamples (out), 4 * 480);
    EXPECT_LT (duckedSamples (out), 48000 / 2);
}

TEST_P (HostedDucking, EnvelopeModeDucksFromTheSidechain)
{
    setNormalised ("Envelope Mode", 1.0f);
    (*plugin)->prepareToPlay (rate, blockSize);
    const auto out = render (48000);
    EXPECT_GT (duckedSamples (out), 4 * 480);
    EXPECT_LT (duckedSamples (out), 48000 / 2);
}

TEST_P (HostedDucking, ReportsTheLatencyTheRuleGives)
{
    const struct
    {
        bool envelopeMode, enabled;
        int latency;
    } cases[] = {
        {false, true, 2048 + 480},
        {true, true, 480},
        {false, false, 2048},
        {true, false, 0},
    };

    (*plugin)->prepareToPlay (rate, blockSize);
    setNormalised ("Input 1 Lookahead", 10.0f / 25.0f);

    for (const auto& c : cases)
    {
        setNormalised ("Envelope Mode", c.envelopeMode ? 1.0f : 0.0f);
        setNormalised ("Input 1 Enabled", c.enabled ? 1.0f : 0.0f);
        EXPECT_EQ (settledLatency (c.latency), c.latency) << "envelope mode " << c.envelopeMode << ", enabled " << c.enabled;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedDucking,
                          ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& testInfo)
                          { return formatName (testInfo.param).toStdString(); });
