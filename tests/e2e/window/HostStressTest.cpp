// Everything a host does at once, for a while: four instances of the built VST3 bundle, each
// processing on an audio thread of its own with block sizes that change at random and a live
// sidechain, while the message thread opens and closes their windows, loads the factory presets,
// saves sessions and restores them (into the same and into other instances), automates every
// parameter and re-prepares instances at other sample rates. Built with ThreadSanitizer, this is
// what proves the threading rules; in every build it proves that no sample goes bad and that
// every session saved in the middle of all this restores to itself.

#include <gtest/gtest.h>

#include "../HostedPlugin.h"
#include "HostedWindow.h"
#include "LiveSignal.h"
#include "tools/presets/HostedComponentState.h"

#include <array>
#include <atomic>
#include <cmath>
#include <thread>

using namespace SunderixHostTest;

namespace
{
constexpr int maximumBlockSize = 4096;

/** One host audio thread: blocks of 1 to 4096 samples of a noise bed with a kick in the
    sidechain, until it is destroyed. It can be paused, as a host stops processing before it
    re-prepares a plug-in.
*/
class StressAudioThread
{
public:
    StressAudioThread (juce::AudioPluginInstance& instanceToRun, int seed)
        : instance (instanceToRun)
        , random (seed)
    {
        thread = std::thread ([this]
                              { run(); });
    }

    ~StressAudioThread()
    {
        running.store (false);
        thread.join();
    }

    /** Returns once the thread has stopped calling the plug-in. */
    void pause()
    {
        pauseRequested.store (true);

        while (!paused.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    void resume (double newSampleRate)
    {
        sampleRate.store (newSampleRate);
        pauseRequested.store (false);

        while (paused.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    int blocksProcessed() const noexcept { return blocks.load(); }
    int nonFiniteSamples() const noexcept { return nonFinite.load(); }

    /** Waits until a block that started after the call has been processed. JUCE's VST3 host
        hands every parameter change made before a block to the plug-in with that block, so all
        changes sent before the call have then reached the plug-in's processor. (The block under
        way at the call may have started before a change; the one after it cannot have.)
    */
    bool waitForABlockStartedAfterNow() const
    {
        const auto target = blocks.load() + 2;
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

        while (blocks.load() < target)
        {
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        return true;
    }

private:
    void run()
    {
        const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> storage (numChannels, maximumBlockSize);
        juce::MidiBuffer midi;
        juce::int64 t = 0;

        while (running.load())
        {
            if (pauseRequested.load())
            {
                paused.store (true);

                while (pauseRequested.load() && running.load())
                    std::this_thread::sleep_for (std::chrono::milliseconds (1));

                paused.store (false);
                continue;
            }

            const auto blockSize = 1 + random.nextInt (maximumBlockSize);
            juce::AudioBuffer<float> buffer (storage.getArrayOfWritePointers(), numChannels, blockSize);

            SunderixTest::fillBedAndKick (buffer, blockSize, random, t);

            instance.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (!std::isfinite (buffer.getSample (c, i)))
                        nonFinite.fetch_add (1);

            blocks.fetch_add (1);

            // About four times real time: fast enough to stress, slow enough to leave the
            // message thread its share of two cores.
            const auto blockSeconds = (double) blockSize / sampleRate.load();
            std::this_thread::sleep_for (std::chrono::microseconds ((juce::int64) (blockSeconds * 250000.0)));
        }
    }

    juce::AudioPluginInstance& instance;
    juce::Random random;
    std::atomic<double> sampleRate{48000.0};
    std::atomic<bool> running{true}, pauseRequested{false}, paused{false};
    std::atomic<int> blocks{0}, nonFinite{0};
    std::thread thread;
};

struct StressedInstance
{
    std::unique_ptr<HostedPlugin> plugin;
    std::unique_ptr<StressAudioThread> audio;
    Window editor;
};

/** Part of the load itself, not a wait: between two host actions the windows' timers, repaints
    and the audio threads run for a random stretch, as they do between a user's clicks.
*/
void letTheWindowsRun (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** A value a host could send: on the parameter's steps for a switch or a choice. */
float randomHostValue (const juce::AudioProcessorParameter& parameter, juce::Random& random)
{
    const auto value = random.nextFloat();
    const auto steps = parameter.getNumSteps();

    if (!(parameter.isDiscrete() || parameter.isBoolean()) || steps < 2 || steps > 1000)
        return value;

    return std::round (value * (float) (steps - 1)) / (float) (steps - 1);
}

juce::Array<juce::File> factoryPresetFiles()
{
    return juce::File (SUNDERIX_VSTPRESET_DIR).findChildFiles (juce::File::findFiles, false, "*.vstpreset");
}

/** The session's document, as text; with the window's mirror applied, "Spectral Mode" set to
    whether the band mode is "Spectral" (index 0), as an open window keeps it.
*/
juce::String sessionText (const juce::MemoryBlock& session, bool mirrorSpectralMode)
{
    const auto xml = juce::AudioProcessor::getXmlFromBinary (session.getData(), (int) session.getSize());

    if (xml == nullptr)
        return {};

    auto* spectralMode = xml->getChildByAttribute ("id", "spectralMode");
    const auto* bandMode = xml->getChildByAttribute ("id", "input0_bandMode");

    if (mirrorSpectralMode && spectralMode != nullptr && bandMode != nullptr)
        spectralMode->setAttribute ("value", bandMode->getDoubleAttribute ("value") < 0.5 ? "1.0" : "0.0");

    return xml->toString();
}

/** A restore into an instance with an open window may have that window's mirror corrected,
    and nothing else.
*/
bool restoresToItself (const juce::MemoryBlock& saved, const juce::MemoryBlock& restored, bool windowOpen)
{
    return restored == saved || (windowOpen && sessionText (restored, false) == sessionText (saved, true));
}

enum Action
{
    toggleWindow,
    loadPreset,
    automateEverything,
    saveAndRestore,
    reprepare,
    numActions
};
} // namespace

TEST (HostStress, FourInstancesSurviveEverythingAHostDoesAtOnce)
{
    ASSERT_NE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}), juce::String()) << "the stress test opens windows, so it needs an X display";

    const auto presets = factoryPresetFiles();
    ASSERT_EQ (presets.size(), 8);

    std::array<StressedInstance, 4> instances;
    std::array<double, 4> sampleRates{44100.0, 48000.0, 88200.0, 96000.0};

    for (size_t i = 0; i < instances.size(); ++i)
    {
        auto& instance = instances[i];
        instance.plugin = std::make_unique<HostedPlugin> (Format::vst3, sampleRates[i], maximumBlockSize);
        ASSERT_NE (instance.plugin->instance, nullptr) << instance.plugin->error;
        (*instance.plugin)->enableAllBuses();
        (*instance.plugin)->prepareToPlay (sampleRates[i], maximumBlockSize);
        instance.audio = std::make_unique<StressAudioThread> (**instance.plugin, 100 + (int) i);
    }

    juce::Random random (2024);
    std::array<int, numActions> done{};
    int presetIndex = 0, restoresChecked = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 20000.0;

    // Every action is taken twice in turn before the random ones, and the run goes on until every
    // preset has been loaded, so that a slow build still covers them all.
    for (int step = 0; juce::Time::getMillisecondCounterHiRes() < end || step < 2 * numActions || presetIndex < presets.size(); ++step)
    {
        const auto action = step < 2 * numActions ? step % numActions : random.nextInt (numActions);
        const auto index = (size_t) random.nextInt ((int) instances.size());
        auto& instance = instances[index];
        auto& plugin = **instance.plugin;
        SCOPED_TRACE ("step " + std::to_string (step) + ", instance " + std::to_string (index));

        switch (action)
        {
            case toggleWindow:
                if (instance.editor != nullptr)
                {
                    instance.editor.reset();
                }
                else
                {
                    instance.editor.reset (plugin.createEditorIfNeeded());
                    ASSERT_NE (instance.editor, nullptr);
                    instance.editor->setTopLeftPosition (20 + 40 * (int) index, 20 + 30 * (int) index);
                    instance.editor->addToDesktop (0);
                    instance.editor->setVisible (true);
                }
                break;

            case loadPreset:
            {
                juce::MemoryBlock preset;
                const auto& file = presets.getReference (presetIndex++ % presets.size());
                ASSERT_TRUE (file.loadFileAsData (preset));
                EXPECT_TRUE (Sunderix::HostedComponentState::setVstPreset (plugin, preset)) << file.getFileName();
                break;
            }

            case automateEverything:
                for (auto* parameter : plugin.getParameters())
                    parameter->setValueNotifyingHost (randomHostValue (*parameter, random));
                break;

            case saveAndRestore:
            {
                // Parameter changes still on their way to the plug-in would land after the
                // restore; a host's project save happens between such changes too.
                auto& target = instances[(size_t) random.nextInt ((int) instances.size())];
                ASSERT_TRUE (drainMessages()) << "the controllers' share of the changes";
                ASSERT_TRUE (instance.audio->waitForABlockStartedAfterNow());
                ASSERT_TRUE (target.audio->waitForABlockStartedAfterNow());

                const auto saved = Sunderix::HostedComponentState::get (plugin);
                ASSERT_GT (saved.getSize(), 0u);
                juce::MemoryBlock session;
                plugin.getStateInformation (session);
                (*target.plugin)->setStateInformation (session.getData(), (int) session.getSize());
                ASSERT_TRUE (drainMessages());

                EXPECT_TRUE (restoresToItself (saved, Sunderix::HostedComponentState::get (**target.plugin), target.editor != nullptr))
                    << "the session did not restore to itself";
                ++restoresChecked;
                break;
            }

            case reprepare:
            {
                const auto newRate = sampleRates[(size_t) random.nextInt ((int) sampleRates.size())];
                instance.audio->pause();
                plugin.releaseResources();
                plugin.prepareToPlay (newRate, maximumBlockSize);
                instance.audio->resume (newRate);
                break;
            }

            default:
                break;
        }

        ++done[(size_t) action];
        letTheWindowsRun (10 + random.nextInt (30));
    }

    for (auto& instance : instances)
        instance.editor.reset();

    EXPECT_TRUE (drainMessages());

    for (size_t i = 0; i < instances.size(); ++i)
    {
        auto& instance = instances[i];
        EXPECT_GT (instance.audio->blocksProcessed(), 10) << "instance " << i;
        EXPECT_EQ (instance.audio->nonFiniteSamples(), 0) << "instance " << i;
        instance.audio.reset();
        (*instance.plugin)->releaseResources();
        instance.plugin.reset();
    }

    for (int action = 0; action < numActions; ++action)
        EXPECT_GE (done[(size_t) action], 2) << "action " << action;

    EXPECT_GE (presetIndex, presets.size());
    EXPECT_GE (restoresChecked, 2);
}
