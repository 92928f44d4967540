#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "model/ParameterTable.h"
#include "support/SilentBlock.h"

#include <cmath>
#include <iterator>
#include <map>
#include <memory>
#include <thread>

using namespace SunderixHostTest;

namespace
{
// VST3 reports hashed IDs and LV2 port symbols, so parameters are matched by name.
const char* const parameterNames[] = {
    "Output Gain",
    "Spectral Mode",
    "Pump",
    "Absolute Zero",
    "Envelope Mode",
    "Envelope Trigger",
    "Envelope Length",
    "Input 1 Enabled",
    "Input 1 Duck Amount",
    "Input 1 Attack",
    "Input 1 Release",
    "Input 1 Shape",
    "Input 1 Hold",
    "Input 1 0K Mode",
    "Input 1 Mute",
    "Input 1 Mute Length",
    "Input 1 Spectral Mode",
    "Input 1 Band Low Freq",
    "Input 1 Band High Freq",
    "Input 1 Release Sync",
    "Input 1 Release Division",
    "Input 1 Lookahead",
    "Input 1 HP Enabled",
    "Input 1 HP Freq",
    "Input 1 HP Slope",
    "Input 1 LP Enabled",
    "Input 1 LP Freq",
    "Input 1 LP Slope",
};

static_assert (std::size (parameterNames) == (size_t) Sunderix::numParameters,
               "HostedStateTest.cpp: parameterNames needs every parameter of the table, by its host name");

using Values = std::map<juce::String, float>;

/** Parameter changes reach the plug-in with the next processed block (the processor) and through
    the message loop (VST3's controller), and a restore's news reach the host through the message
    loop: a block, every message posted so far, and a block that starts after them.
*/
void settle (juce::AudioPluginInstance& plugin)
{
    SunderixTest::processSilentBlock (plugin);
    EXPECT_TRUE (drainMessages());
    SunderixTest::processSilentBlock (plugin);
}

Values valuesOf (juce::AudioPluginInstance& plugin)
{
    Values values;

    for (const auto* name : parameterNames)
        if (auto* parameter = findParameter (plugin, name))
            values[name] = parameter->getValue();

    return values;
}

/** A switch or a choice keeps whatever normalised value the host sends (0.7 and 1.0 both mean
    "on") until a restore writes the value back, so the host sends only values on their steps.
*/
float onStepGrid (const juce::AudioProcessorParameter& parameter, float value)
{
    const auto steps = parameter.getNumSteps();

    if (!(parameter.isDiscrete() || parameter.isBoolean()) || steps < 2 || steps > 1000)
        return value;

    return std::round (value * (float) (steps - 1)) / (float) (steps - 1);
}

juce::MemoryBlock saveState (juce::AudioPluginInstance& plugin)
{
    juce::MemoryBlock block;
    plugin.getStateInformation (block);
    return block;
}

void restoreState (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& block)
{
    plugin.setStateInformation (block.getData(), (int) block.getSize());
    settle (plugin);
}

/** Sets every parameter away from its default, each to a different place. */
void moveEveryParameterOffItsDefault (juce::AudioPluginInstance& plugin)
{
    int index = 0;

    for (const auto* name : parameterNames)
    {
        auto* parameter = findParameter (plugin, name);
        const auto step = 0.01f * (float) index++;
        parameter->setValueNotifyingHost (onStepGrid (*parameter, parameter->getDefaultValue() < 0.5f ? 0.8f - step : 0.2f + step));
    }
}

/** The VST3 host hands parameter changes to the plug-in's controller from the message loop. */
void runMessageLoop()
{
    EXPECT_TRUE (drainMessages());
}

std::unique_ptr<HostedPlugin> preparedPlugin (Format format)
{
    auto plugin = std::make_unique<HostedPlugin> (format, 48000.0, 512);

    if (plugin->instance != nullptr)
    {
        (*plugin)->enableAllBuses();
        (*plugin)->prepareToPlay (48000.0, 512);
    }

    return plugin;
}

/** A host's audio thread, running blocks until it is destroyed. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& pluginToRun)
        : plugin (pluginToRun)
        , thread ([this]
                  { run(); })
    {
    }

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    std::atomic<int> blocksProcessed{0};

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;

        while (running)
        {
            buffer.clear();
            plugin.processBlock (buffer, midi);
            ++blocksProcessed;
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running{true};
    std::thread thread;
};

class HostedState : public ::testing::TestWithParam<Format>
{
};
} // namespace

TEST_P (HostedState, RestoresEveryParameterAndSavesTheSameBytesAgain)
{
    HostedPlugin plugin (GetParam(), 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    // JUCE 7.0.5's LV2 host crashes the plug-in when a bus is disabled, so every bus stays on.
    plugin->enableAllBuses();
    plugin->prepareToPlay (48000.0, 512);

    for (const auto* name : parameterNames)
        ASSERT_NE (findParameter (*plugin, name), nullptr) << name;

    moveEveryParameterOffItsDefault (*plugin);
    settle (*plugin);
    const auto valuesBeforeSave = valuesOf (*plugin);
    const auto saved = saveState (*plugin);

    for (const auto& [name, value] : valuesBeforeSave)
        ASSERT_GT (std::abs (value - findParameter (*plugin, name)->getDefaultValue()), 1.0e-3f) << name << " is still at its default";

    // The host moves every parameter somewhere else and reopens the project, twice.
    const auto moveEverything = [&plugin]
    {
        const auto before = valuesOf (*plugin);

        for (const auto& [name, value] : before)
            findParameter (*plugin, name)->setValueNotifyingHost (value < 0.5f ? 1.0f : 0.0f);

        settle (*plugin);

        for (const auto& [name, value] : valuesOf (*plugin))
            ASSERT_GT (std::abs (value - before.at (name)), 0.1f) << name << " did not move";
    };

    moveEverything();
    restoreState (*plugin, saved);
    const auto restored = valuesOf (*plugin);
    ASSERT_EQ (restored.size(), std::size (parameterNames));

    moveEverything();
    restoreState (*plugin, saved);

    for (const auto& [name, value] : valuesOf (*plugin))
        EXPECT_NEAR (value, restored.at (name), 1.0e-4f) << name;

    // Both hosts keep showing the value they sent until the plug-in reports one back, and the
    // plug-in stores a float on its grid, so the first restore may move a value by up to half a
    // grid step (0.05 ms of a 25 ms lookahead is 0.002) from what the host sent before the save.
    for (const auto& [name, value] : restored)
        EXPECT_NEAR (value, valuesBeforeSave.at (name), 0.0025f) << name;

    EXPECT_TRUE (saveState (*plugin) == saved) << "the state changed between two saves of the same session";

    plugin->releaseResources();
}

TEST_P (HostedState, ASessionSavedBeforeAnyBlockSavesTheSameBytesAfterItIsReopened)
{
    const auto untouched = preparedPlugin (GetParam());
    ASSERT_NE (untouched->instance, nullptr) << untouched->error;

    const auto plugin = preparedPlugin (GetParam());
    moveEveryParameterOffItsDefault (**plugin);
    runMessageLoop();
    const auto saved = saveState (**plugin);

    // The VST3 host hands parameter changes over at once; JUCE's LV2 host only with a block,
    // so there the session saved before any block is the untouched one.
    if (GetParam() == Format::vst3)
    {
        ASSERT_FALSE (saved == saveState (**untouched)) << "the session holds nothing to restore";
    }

    const auto reopened = preparedPlugin (GetParam());
    (*reopened)->setStateInformation (saved.getData(), (int) saved.getSize());
    runMessageLoop();

    EXPECT_TRUE (saveState (**reopened) == saved);
    EXPECT_TRUE (saveState (**plugin) == saved) << "saving changed the session";
}

TEST_P (HostedState, ASessionSavedBetweenBlocksSavesTheSameBytesAfterItIsReopened)
{
    const auto plugin = preparedPlugin (GetParam());
    ASSERT_NE (plugin->instance, nullptr) << plugin->error;

    moveEveryParameterOffItsDefault (**plugin);
    settle (**plugin);
    const auto saved = saveState (**plugin);

    const auto reopened = preparedPlugin (GetParam());
    restoreState (**reopened, saved);
    EXPECT_TRUE (saveState (**reopened) == saved);

    settle (**reopened);
    EXPECT_TRUE (saveState (**reopened) == saved) << "after more blocks";
}

TEST_P (HostedState, ARestoreWhileBlocksRunSavesTheSameBytes)
{
    const auto source = preparedPlugin (GetParam());
    ASSERT_NE (source->instance, nullptr) << source->error;

    moveEveryParameterOffItsDefault (**source);
    settle (**source);
    const auto saved = saveState (**source);

    const auto plugin = preparedPlugin (GetParam());
    AudioThread audio (**plugin);

    for (int i = 0; i < 20; ++i)
    {
        (*plugin)->setStateInformation (saved.getData(), (int) saved.getSize());
        EXPECT_TRUE (drainMessages());
        EXPECT_TRUE (saveState (**plugin) == saved) << "restore " << i;
    }

    EXPECT_GT (audio.blocksProcessed.load(), 0);
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          HostedState,
                          ::testing::Values (Format::vst3, Format::lv2),
                          [] (const auto& testInfo)
                          { return formatName (testInfo.param).toStdString(); });
