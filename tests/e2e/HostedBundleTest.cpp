#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "model/ParameterTable.h"
#include "presets/PresetBank.h"
#include "support/SilentBlock.h"

#include <cmath>

using namespace SunderixHostTest;

namespace
{
struct ExpectedParameter
{
    const char* name;
    const char* defaultText;
};

// Host order, names and the text each default reads as.
const ExpectedParameter expectedParameters[] = {
    {"Output Gain", "0.0"},
    {"Spectral Mode", "Off"},
    {"Pump", "Off"},
    {"Absolute Zero", "Off"},
    {"Envelope Mode", "Off"},
    {"Envelope Trigger", "-50.0"},
    {"Envelope Length", "200"},
    {"Input 1 Enabled", "On"},
    {"Input 1 Duck Amount", "100.0"},
    {"Input 1 Attack", "0.0"},
    {"Input 1 Release", "35"},
    {"Input 1 Shape", "Punch"},
    {"Input 1 Hold", "0.0"},
    {"Input 1 0K Mode", "Off"},
    {"Input 1 Mute", "Off"},
    {"Input 1 Mute Length", "5.0"},
    {"Input 1 Spectral Mode", "Fullscale"},
    {"Input 1 Band Low Freq", "200"},
    {"Input 1 Band High Freq", "500"},
    {"Input 1 Release Sync", "Off"},
    {"Input 1 Release Division", "1/8"},
    {"Input 1 Lookahead", "0.0"},
    {"Input 1 HP Enabled", "Off"},
    {"Input 1 HP Freq", "100"},
    {"Input 1 HP Slope", "12 dB/oct"},
    {"Input 1 LP Enabled", "Off"},
    {"Input 1 LP Freq", "10000"},
    {"Input 1 LP Slope", "12 dB/oct"},
};

constexpr int numParameters = (int) std::size (expectedParameters);
static_assert (numParameters == Sunderix::numParameters,
               "HostedBundleTest.cpp: expectedParameters needs one row, in host order, per row of the parameter table");

class HostedBundle : public ::testing::TestWithParam<Format>
{
};

bool isClean (float sample)
{
    return std::isfinite (sample) && (sample == 0.0f || std::abs (sample) >= std::numeric_limits<float>::min());
}

/** Runs noise in the main input and a kick-like burst pattern in the sidechain; returns the count of unclean samples. */
int renderAndCountUncleanSamples (juce::AudioPluginInstance& plugin, double sampleRate, int blockSize, double seconds)
{
    const auto numChannels = juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1234);
    const auto total = (int) (seconds * sampleRate);
    const auto beat = (int) (sampleRate / 4.0);
    int unclean = 0;

    for (int start = 0; start < total; start += blockSize)
    {
        const auto n = juce::jmin (blockSize, total - start);
        buffer.setSize (numChannels, n, false, false, true);

        for (int i = 0; i < n; ++i)
        {
            const auto t = start + i;
            const auto noise = random.nextFloat() * 0.5f - 0.25f;
            const auto kickPhase = t % beat;
            const auto kick = kickPhase < beat / 4 ? 0.9f * std::sin ((float) kickPhase * 0.01f) * std::exp (-(float) kickPhase / 2000.0f) : 0.0f;

            for (int c = 0; c < numChannels; ++c)
                buffer.setSample (c, i, c < 2 ? noise : kick);
        }

        plugin.processBlock (buffer, midi);

        for (int c = 0; c < plugin.getTotalNumOutputChannels(); ++c)
            for (int i = 0; i < n; ++i)
                if (!isClean (buffer.getSample (c, i)))
                    ++unclean;
    }

    return unclean;
}

/** Hosts learn a latency change asynchronously (VST3 restarts the component from the message loop,
    LV2 reports it through a port after a run): blocks and messages until the expected value
    arrives, for at most ten seconds, then what the host has. */
int settledLatency (juce::AudioPluginInstance& plugin, int expected)
{
    waitUntil ([&]
               { return plugin.getLatencySamples() == expected; },
               [&]
               { SunderixTest::processSilentBlock (plugin, 64); });
    return plugin.getLatencySamples();
}

juce::AudioProcessor::BusesLayout layoutWith (const juce::AudioChannelSet& main, const juce::AudioChannelSet& sidechain, const juce::AudioChannelSet& output)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (main);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (output);
    return layout;
}
} // namespace

TEST_P (HostedBundle, ReportsItsIdentity)
{
    HostedPlugin plugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    EXPECT_EQ (plugin.description.name, "Sunderix");
    EXPECT_EQ (plugin.description.manufacturerName, "Orvelle Technologies LLC");
    EXPECT_EQ (plugin->getName(), "Sunderix");
    EXPECT_FALSE (plugin.description.isInstrument);

    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (plugin.description.version, "1.0.0");
        EXPECT_EQ (plugin.description.category, "Fx");
    }

    // Hosts list the one program by its name. JUCE's VST3 host finds programs only through a
    // program-change parameter, which its plug-in wrapper adds for two programs or more; VST3
    // hosts read the one name from the program list, where Steinberg's validator checks it.
    // An LV2 host lists the plug-in's presets as its programs, in no set order: the one program,
    // and the factory presets when their bundle is installed beside the plug-in's.
    if (GetParam() == Format::lv2)
    {
        juce::StringArray expected{"Default"}, listed;

        if (bundleOf (Format::lv2).getSiblingFile ("Sunderix-presets.lv2").isDirectory())
            expected.addArray (Sunderix::PresetBank::getFactoryNames());

        for (int i = 0; i < plugin->getNumPrograms(); ++i)
            listed.add (plugin->getProgramName (i));

        expected.sort (false);
        listed.sort (false);
        EXPECT_EQ (listed, expected);
    }

    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST_P (HostedBundle, GivesTheAuthorsAddressAsAMailtoIri)
{
    if (GetParam() != Format::lv2)
        GTEST_SKIP() << "only the LV2 bundle describes its author in RDF";

    // Without the scheme an LV2 host resolves the address as a file inside the bundle.
    const auto description = bundleOf (Format::lv2).getChildFile ("dsp.ttl").loadFileAsString();
    EXPECT_TRUE (description.contains ("foaf:mbox <mailto:support@orvelle.example>")) << description.substring (0, 2000);
}

TEST_P (HostedBundle, ExposesAllParametersInHostOrderWithTheirDefaults)
{
    HostedPlugin plugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    const auto& params = plugin->getParameters();
    ASSERT_GE (params.size(), numParameters);

    for (int i = 0; i < numParameters; ++i)
    {
        // LV2 hosts list parameters by URI rather than in the plug-in's order, so look them up by name there.
        auto* param = GetParam() == Format::vst3 ? params[i] : findParameter (*plugin, expectedParameters[i].name);
        ASSERT_NE (param, nullptr) << expectedParameters[i].name;
        EXPECT_EQ (param->getName (100), expectedParameters[i].name) << i;

        // LV2 carries no value-to-text callback, so only the VST3 host shows the plug-in's own texts.
        if (GetParam() == Format::vst3)
        {
            EXPECT_EQ (param->getText (param->getDefaultValue(), 100), expectedParameters[i].defaultText) << expectedParameters[i].name;
            EXPECT_EQ (param->getCurrentValueAsText(), expectedParameters[i].defaultText) << expectedParameters[i].name;
        }

        EXPECT_NEAR (param->getValue(), param->getDefaultValue(), 1.0e-6f) << expectedParameters[i].name;
    }

    // Besides the 28, a host may show only the wrapper's own bypass.
    int bypassCount = 0;

    for (auto* param : params)
        if (param->getName (100).containsIgnoreCase ("bypass"))
            ++bypassCount;

    EXPECT_EQ (params.size(), numParameters + bypassCount);
    EXPECT_LE (bypassCount, 1);
}

TEST_P (HostedBundle, ParameterIdsFollowTheStringIds)
{
    if (GetParam() != Format::vst3)
        GTEST_SKIP() << "LV2 identifies parameters by port symbol";

    HostedPlugin plugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    // JUCE's VST3 host reports a parameter's ID as the positive hash of its string ID.
    auto* output = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (*plugin, "Output Gain"));
    ASSERT_NE (output, nullptr);
    EXPECT_EQ (output->getParameterID(), juce::String (juce::String ("outputGain").hashCode() & 0x7fffffff));

    auto* attack = dynamic_cast<juce::HostedAudioProcessorParameter*> (findParameter (*plugin, "Input 1 Attack"));
    ASSERT_NE (attack, nullptr);
    EXPECT_EQ (attack->getParameterID(), juce::String (juce::String ("input0_attackTime").hashCode() & 0x7fffffff));
}

TEST_P (HostedBundle, AcceptsOnlyStereoMainWithAnOptionalMonoOrStereoSidechain)
{
    if (GetParam() != Format::vst3)
        GTEST_SKIP() << "JUCE 7.0.5's LV2 host cannot disable a bus without crashing the plug-in";

    HostedPlugin plugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    using Set = juce::AudioChannelSet;
    const struct
    {
        juce::AudioProcessor::BusesLayout layout;
        bool accepted;
        const char* what;
    } cases[] = {
        {layoutWith (Set::stereo(), Set::disabled(), Set::stereo()), true, "no sidechain"},
        {layoutWith (Set::stereo(), Set::mono(), Set::stereo()), true, "mono sidechain"},
        {layoutWith (Set::stereo(), Set::stereo(), Set::stereo()), true, "stereo sidechain"},
        {layoutWith (Set::mono(), Set::stereo(), Set::stereo()), false, "mono main"},
        {layoutWith (Set::stereo(), Set::stereo(), Set::mono()), false, "mono output"},
        {layoutWith (Set::stereo(), Set::createLCR(), Set::stereo()), false, "three-channel sidechain"},
    };

    for (const auto& c : cases)
        EXPECT_EQ (plugin->checkBusesLayoutSupported (c.layout), c.accepted) << c.what;
}

TEST_P (HostedBundle, ReportsTheSpectralLatencyAfterPrepare)
{
    HostedPlugin plugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);
    EXPECT_EQ (settledLatency (*plugin, 2048), 2048);
    plugin->releaseResources();
}

TEST_P (HostedBundle, OutputStaysCleanAtEveryRateAndBlockSize)
{
    for (const auto sampleRate : {44100.0, 48000.0, 96000.0})
    {
        for (const auto blockSize : {1, 250, 512})
        {
            HostedPlugin plugin (GetParam(), sampleRate, blockSize);
            ASSERT_NE (plugin.instance, nullptr) << plugin.error;

            plugin->enableAllBuses();
            plugin->prepareToPlay (sampleRate, blockSize);
            const auto seconds = blockSize == 1 ? 0.25 : 1.0;
            EXPECT_EQ (renderAndCountUncleanSamples (*plugin, sampleRate, blockSize, seconds), 0)
                << sampleRate << " Hz, block " << blockSize;
            plugin->releaseResources();
        }
    }
}

TEST_P (HostedBundle, SurvivesPrepareReleaseAndPrepareAgain)
{
    HostedPlugin plugin (GetParam(), 44100.0, 256);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    plugin->enableAllBuses();
    plugin->prepareToPlay (44100.0, 256);
    EXPECT_EQ (renderAndCountUncleanSamples (*plugin, 44100.0, 256, 0.5), 0);
    plugin->releaseResources();

    plugin->prepareToPlay (96000.0, 1024);
    EXPECT_EQ (settledLatency (*plugin, 2048), 2048);
    EXPECT_EQ (renderAndCountUncleanSamples (*plugin, 96000.0, 1024, 0.5), 0);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedBundle,
                          ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& testInfo)
                          { return formatName (testInfo.param).toStdString(); });
