// The built bundles on a host's audio thread, with every allocation, free and lock counted whose
// call stack passes through the bundle's shared object: what the host itself does around a block
// is not the plug-in's doing. This program interposes the C allocator for the whole process, so it
// runs apart from the other host tests.

#include <gtest/gtest.h>

#include "e2e/HostedPlugin.h"
#include "render/FixedTempoPlayHead.h"
#include "support/AllocationGuard.h"

#include <iostream>
#include <thread>

using namespace SunderixHostTest;
using SunderixTest::AllocationGuard;

namespace
{
constexpr double rate = 48000.0;
constexpr int maxBlock = 4096;
// The callback lock a wrapper holds around every block: JUCE's design, once per block.
constexpr int callbackLocksPerBlock = 1;
// JUCE's listener lists lock once per list they notify: the parameter's own listeners, the
// parameter tree's adapter and the processor's listeners, the wrapper among them.
constexpr int listenerLocksPerAutomatedChange = 4;

/** One state of the plug-in the test plays through: host parameter names and the text to set. */
struct Setting
{
    const char* name;
    const char* text;
};

struct Scenario
{
    const char* what;
    std::vector<Setting> settings;
};

const std::vector<Scenario>& scenarios()
{
    static const std::vector<Scenario> list = {
        {"spectral engine, Spectral bands, both filters, lookahead",
         {{"Envelope Mode", "Off"}, {"Input 1 Spectral Mode", "Spectral"}, {"Input 1 HP Enabled", "On"}, {"Input 1 HP Slope", "48 dB/oct"}, {"Input 1 LP Enabled", "On"}, {"Input 1 Lookahead", "5"}}},
        {"spectral engine, Fullscale bands, mute", {{"Input 1 Spectral Mode", "Fullscale"}, {"Input 1 Mute", "On"}, {"Input 1 Hold", "20"}}},
        {"spectral engine, tempo-synced release", {{"Input 1 Spectral Mode", "Spectral"}, {"Input 1 Release Sync", "On"}, {"Input 1 Release Division", "1/8"}}},
        {"envelope mode, Linear release", {{"Envelope Mode", "On"}, {"Input 1 Release Sync", "Off"}, {"Input 1 Shape", "Linear"}}},
        {"envelope mode, Exponential release", {{"Input 1 Shape", "Exponential"}, {"Input 1 Lookahead", "0"}}},
        {"envelope mode, Logarithmic release", {{"Input 1 Shape", "Logarithmic"}, {"Input 1 Mute", "Off"}}},
        {"envelope mode, S-Curve release", {{"Input 1 Shape", "S-Curve"}, {"Input 1 HP Enabled", "Off"}}},
        {"envelope mode, Hold+Release release", {{"Input 1 Shape", "Hold+Release"}, {"Input 1 Lookahead", "12"}}},
        {"envelope mode, Punch release, tempo-synced, mute", {{"Input 1 Shape", "Punch"}, {"Input 1 Release Sync", "On"}, {"Input 1 Mute", "On"}}},
        {"input disabled", {{"Input 1 Enabled", "Off"}}},
        // The spectral detector has release curves of its own.
        {"spectral engine, Linear release", {{"Input 1 Enabled", "On"}, {"Envelope Mode", "Off"}, {"Input 1 Spectral Mode", "Spectral"}, {"Input 1 Release Sync", "Off"}, {"Input 1 Shape", "Linear"}}},
        {"spectral engine, Exponential release", {{"Input 1 Shape", "Exponential"}}},
        {"spectral engine, Logarithmic release", {{"Input 1 Shape", "Logarithmic"}}},
        {"spectral engine, S-Curve release", {{"Input 1 Shape", "S-Curve"}}},
        {"spectral engine, Hold+Release release", {{"Input 1 Shape", "Hold+Release"}}},
        {"spectral engine, Punch release", {{"Input 1 Shape", "Punch"}}},
    };

    return list;
}

/** A parameter change, worked out on the message thread and applied on the audio thread. */
struct Change
{
    juce::AudioProcessorParameter* parameter;
    float normalised;
};

/** What the audio thread saw; read once it has finished. */
struct Counts
{
    int blocks = 0, changes = 0;
    int allocations = 0, frees = 0;
    int callbackLocks = 0, automationLocks = 0, otherLocks = 0;
    juce::String firstFault;

    void note (const juce::String& where, const AllocationGuard& guard, int changesInBlock)
    {
        ++blocks;
        changes += changesInBlock;
        allocations += guard.getAllocations();
        frees += guard.getFrees();

        // The block's one callback lock, then what its automated changes may add.
        const auto locks = guard.getLocks();
        const auto callback = std::min (locks, callbackLocksPerBlock);
        const auto automation = std::min (locks - callback, listenerLocksPerAutomatedChange * changesInBlock);
        callbackLocks += callback;
        automationLocks += automation;
        otherLocks += locks - callback - automation;

        if (firstFault.isEmpty() && (guard.getAllocations() > 0 || guard.getFrees() > 0 || locks - callback - automation > 0))
            firstFault = where + ": " + juce::String (guard.getAllocations()) + " allocations, " + juce::String (guard.getFrees()) + " frees, "
                         + juce::String (locks) + " locks with " + juce::String (changesInBlock) + " automated changes; the first came through\n"
                         + guard.describeFirstEvent();
    }
};

struct Configuration
{
    Format format;
    bool sidechainBus;
};

std::string configurationName (const ::testing::TestParamInfo<Configuration>& info)
{
    return (formatName (info.param.format) + (info.param.sidechainBus ? "WithSidechain" : "WithoutSidechainBus")).toStdString();
}

class HostedRealtime : public ::testing::TestWithParam<Configuration>
{
protected:
    void SetUp() override
    {
        plugin = std::make_unique<HostedPlugin> (GetParam().format, rate, maxBlock);
        ASSERT_NE (plugin->instance, nullptr) << plugin->error;
        auto& instance = **plugin;

        if (GetParam().sidechainBus)
        {
            instance.enableAllBuses();
        }
        else
        {
            auto layout = instance.getBusesLayout();
            layout.inputBuses.getReference (1) = juce::AudioChannelSet::disabled();
            ASSERT_TRUE (instance.setBusesLayout (layout));
        }

        instance.setPlayHead (&playHead);
        instance.setRateAndBufferSizeDetails (rate, maxBlock);
        instance.prepareToPlay (rate, maxBlock);

        AllocationGuard::clearCodeRanges();
        ASSERT_GT (AllocationGuard::addCodeRangesOfLoadedObject (bundleOf (GetParam().format).getFullPathName().toRawUTF8()), 0)
            << "the bundle's code is not loaded";
    }

    void TearDown() override
    {
        AllocationGuard::clearCodeRanges();

        if (plugin != nullptr && plugin->instance != nullptr)
            (*plugin)->releaseResources();
    }

    std::vector<Change> changesFor (const Scenario& scenario)
    {
        std::vector<Change> changes;

        for (const auto& setting : scenario.settings)
        {
            auto* parameter = findParameter (**plugin, setting.name);
            EXPECT_NE (parameter, nullptr) << setting.name;

            if (parameter == nullptr)
                continue;

            const auto normalised = parameter->getValueForText (setting.text);
            const auto numeric = juce::String (setting.text).containsOnly ("0123456789.");
            EXPECT_TRUE (numeric || parameter->getText (normalised, 100) == setting.text) << setting.name << ": " << setting.text;
            changes.push_back ({parameter, normalised});
        }

        return changes;
    }

    std::unique_ptr<HostedPlugin> plugin;
    Sunderix::FixedTempoPlayHead playHead{128.0, rate};
};

TEST_P (HostedRealtime, BlocksNeitherAllocateNorFreeAndLockOnlyWhereJuceDoes)
{
    auto& instance = **plugin;
    const auto parameters = instance.getParameters();

    std::vector<std::vector<Change>> scenarioChanges;

    for (const auto& scenario : scenarios())
        scenarioChanges.push_back (changesFor (scenario));

    Counts counts;

    std::thread audioThread (
        [&]
        {
            juce::Random random (11);
            const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
            juce::AudioBuffer<float> buffer (numChannels, maxBlock);
            juce::MidiBuffer midi;
            juce::int64 position = 0;
            std::vector<Change> pending;
            pending.reserve (64);

            // Every block gets a random size; the sidechain sounds in some stretches and is exact
            // silence in others, and hits a 480-sample burst twice a beat while it sounds.
            const auto playBlock = [&] (const juce::String& where)
            {
                const auto n = 1 + random.nextInt (maxBlock);
                buffer.setSize (numChannels, n, false, false, true);
                const auto sidechainSounds = (counts.blocks / 7) % 3 != 2;

                for (int i = 0; i < n; ++i)
                {
                    const auto t = position + i;
                    const auto main = 0.3f * (float) std::sin (0.05 * (double) t);
                    const auto burst = sidechainSounds && (t % 12000) < 480 ? 0.8f * (random.nextFloat() - 0.5f) : 0.0f;

                    for (int c = 0; c < numChannels; ++c)
                        buffer.setSample (c, i, c < 2 ? main : burst);
                }

                playHead.setPosition (position);
                AllocationGuard guard;

                for (const auto& change : pending)
                    change.parameter->setValue (change.normalised);

                instance.processBlock (buffer, midi);
                counts.note (where, guard, (int) pending.size());

                pending.clear();
                position += n;
            };

            for (size_t s = 0; s < scenarioChanges.size(); ++s)
            {
                pending = scenarioChanges[s];

                for (int b = 0; b < 40; ++b)
                {
                    // Host automation every five blocks, of any parameter.
                    if (b % 5 == 4)
                        pending.push_back ({parameters[random.nextInt (parameters.size())], random.nextFloat()});

                    playBlock (juce::String (scenarios()[s].what) + ", block " + juce::String (b));
                }
            }

            // Every parameter automated in turn, then all of them at random.
            for (auto* parameter : parameters)
            {
                pending.push_back ({parameter, random.nextFloat()});
                playBlock ("automating " + parameter->getName (100));
            }

            for (int b = 0; b < 300; ++b)
            {
                for (int k = random.nextInt (3); --k >= 0;)
                    pending.push_back ({parameters[random.nextInt (parameters.size())], random.nextFloat()});

                playBlock ("random automation, block " + juce::String (b));
            }
        });

    audioThread.join();

    std::cout << "[          ] " << formatName (GetParam().format) << ": " << counts.blocks << " blocks, " << counts.changes
              << " automated changes; locks: " << counts.callbackLocks << " of JUCE's callback lock, " << counts.automationLocks
              << " in JUCE's parameter listeners, " << counts.otherLocks << " others; " << counts.allocations << " allocations, "
              << counts.frees << " frees\n";

    EXPECT_EQ (counts.allocations, 0) << counts.firstFault;
    EXPECT_EQ (counts.frees, 0) << counts.firstFault;
    EXPECT_EQ (counts.otherLocks, 0) << counts.firstFault;
    EXPECT_GT (counts.blocks, 700);
    EXPECT_GT (counts.changes, (int) parameters.size());

    if (AllocationGuard::seesLocks())
    {
        EXPECT_EQ (counts.callbackLocks, counts.blocks) << "each block runs under the wrapper's callback lock";
    }
}

INSTANTIATE_TEST_SUITE_P (Bundles,
                          HostedRealtime,
                          ::testing::Values (Configuration{Format::vst3, true}, Configuration{Format::vst3, false}, Configuration{Format::lv2, true}),
                          configurationName);

/** Stands for a bundle's code: an allocation and a free made from inside it. */
__attribute__ ((noinline)) void allocateAndFreeHere()
{
    static void* volatile escaped;
    escaped = std::malloc (32);
    std::free (escaped);
    escaped = nullptr; // keeps the free from becoming a tail call, which would leave this frame
}

TEST (HostedRealtimeGuard, CountsOnlyWhatPassesThroughTheGivenCode)
{
    const auto code = reinterpret_cast<std::uintptr_t> (&allocateAndFreeHere);
    const auto elsewhere = []
    { allocateAndFreeHere(); };

    struct Case
    {
        const char* what;
        std::uintptr_t begin, end;
        int expected;
    };

    const Case cases[] = {{"through the range", code, code + 256, 1}, {"outside it", 1, 2, 0}};

    for (const auto& c : cases)
    {
        AllocationGuard::clearCodeRanges();
        ASSERT_TRUE (AllocationGuard::addCodeRange (c.begin, c.end));
        AllocationGuard guard;
        elsewhere();
        EXPECT_EQ (guard.getAllocations(), c.expected) << c.what;
        EXPECT_EQ (guard.getFrees(), c.expected) << c.what;
    }

    AllocationGuard::clearCodeRanges();
}
} // namespace
