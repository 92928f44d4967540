// What an open Sunderix window costs the host. The built VST3 bundle is loaded as a host loads it,
// its editor opened in a real top-level window on the X display (run it under xvfb-run), and the
// demo's bed and kick played through it in real time on an audio thread of its own. Each case
// reads the process's CPU time over a stretch of wall-clock time with the window open, and again
// with it closed; the difference is what the window adds, as a share of one core.

#include "HostedPlugin.h"
#include "bench/DemoMaterial.h"
#include "window/BareXServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <ctime>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

using namespace SunderixHostTest;

namespace
{
constexpr double sampleRate = Sunderix::DemoGenerator::sampleRate;
constexpr int blockSize = 512;
constexpr int measuredSeconds = 10;
constexpr int repetitions = 3;

using SunderixBench::demoMaterial;

/** Plays the demo through the instance in blocks of 512 at the pace a sound card sets, until
    stopped; from silentAfterSeconds on (if not negative) it plays silence on every input.
*/
class RealTimeAudio
{
public:
    RealTimeAudio (juce::AudioPluginInstance& instanceToRun, double silentAfterSeconds)
        : instance (instanceToRun)
        , silentAfter (silentAfterSeconds < 0.0 ? std::numeric_limits<juce::int64>::max() : (juce::int64) (silentAfterSeconds * sampleRate))
    {
        thread = std::thread ([this]
                              { run(); });
    }

    ~RealTimeAudio()
    {
        running.store (false);
        thread.join();
    }

private:
    void run()
    {
        const auto& material = demoMaterial();
        const auto length = material.bed.getNumSamples();
        const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
        juce::AudioBuffer<float> buffer (numChannels, blockSize);
        juce::MidiBuffer midi;
        juce::int64 played = 0;
        const auto start = std::chrono::steady_clock::now();

        while (running.load())
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = played + i;
                const auto at = (int) (t % length);
                const auto silent = t >= silentAfter;

                for (int c = 0; c < numChannels; ++c)
                {
                    const auto sample = silent ? 0.0f : (c < 2 ? material.bed.getSample (c, at) : material.kick.getSample (0, at));
                    buffer.setSample (c, i, sample);
                }
            }

            instance.processBlock (buffer, midi);
            played += blockSize;

            // The next block is due when the sound card has played this one.
            std::this_thread::sleep_until (start + std::chrono::microseconds ((juce::int64) ((double) played * 1.0e6 / sampleRate)));
        }
    }

    juce::AudioPluginInstance& instance;
    const juce::int64 silentAfter;
    std::atomic<bool> running{true};
    std::thread thread;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_PROCESS_CPUTIME_ID, &now);
    return (double) now.tv_sec + (double) now.tv_nsec * 1.0e-9;
}

void pumpMessages (double seconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (seconds * 1000.0));
}

struct Case
{
    bool fullscaleBands = false;
    int width = 780, height = 740;
    /** Idle: the audio falls silent after a few seconds and the displays decay before the
        measurement, so that nothing on screen changes while it runs.
    */
    bool idle = false;
};

/** The share of one core the whole process takes while the demo plays, with the window open at
    the case's size or closed; NaN when the bundle does not load.
*/
double processShare (const Case& c, bool windowOpen)
{
    HostedPlugin plugin (Format::vst3, sampleRate, blockSize);

    if (plugin.instance == nullptr)
    {
        std::cerr << "sunderix-window-bench: " << plugin.error << std::endl;
        return std::numeric_limits<double>::quiet_NaN();
    }

    auto& instance = *plugin;
    auto layout = instance.getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    instance.setBusesLayout (layout);

    // The case's band mode, as the window's SPECTRAL button sets it, and the engine the window
    // then keeps in step with it: the spectral one for "Spectral" bands, the envelope for
    // "Fullscale". Set both here, so that the closed window runs the same engine as the open one.
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"Input 1 Spectral Mode", c.fullscaleBands ? "Fullscale" : "Spectral"},
                                     {"Spectral Mode", c.fullscaleBands ? "Off" : "On"}})
    {
        auto* parameter = findParameter (instance, name);

        if (parameter != nullptr)
            setParameterText (*parameter, text);

        if (parameter == nullptr || parameter->getCurrentValueAsText() != text)
        {
            std::cerr << "sunderix-window-bench: cannot set \"" << name << "\" to " << text << std::endl;
            return std::numeric_limits<double>::quiet_NaN();
        }
    }

    instance.prepareToPlay (sampleRate, blockSize);

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double share = 0.0;

    {
        // Idle: two seconds of the demo, then silence. The analyser's curves decay within about
        // two seconds; the envelope strip's level falls to nothing in about five and then scrolls
        // its whole history out in about four more.
        RealTimeAudio audio (instance, c.idle ? 2.0 : -1.0);

        if (windowOpen)
        {
            editor.reset (instance.createEditorIfNeeded());
            editor->setTopLeftPosition (40, 40);
            editor->addToDesktop (0);
            editor->setVisible (true);
            editor->setSize (c.width, c.height);
        }

        pumpMessages (c.idle ? 15.0 : 3.0);

        const auto cpuStart = processCpuSeconds();
        const auto wallStart = juce::Time::getMillisecondCounterHiRes();
        pumpMessages (measuredSeconds);
        const auto cpu = processCpuSeconds() - cpuStart;
        const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallStart) * 1.0e-3;
        share = 100.0 * cpu / wall;

        editor.reset();
    }

    instance.releaseResources();
    return share;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

void windowCost (benchmark::State& state, Case c)
{
    for (auto _ : state)
    {
        std::vector<double> open, closed, added;

        for (int i = 0; i < repetitions; ++i)
        {
            open.push_back (processShare (c, true));
            closed.push_back (processShare (c, false));
            added.push_back (open.back() - closed.back());

            if (std::isnan (added.back()))
            {
                state.SkipWithError ("the built VST3 bundle did not load or did not take the case's settings");
                return;
            }
        }

        state.counters["window_pct"] = median (added);
        state.counters["open_pct"] = median (open);
        state.counters["closed_pct"] = median (closed);
    }
}

const Case spectralBands100{false, 780, 740, false};
const Case spectralBands150{false, 1170, 1110, false};
const Case fullscaleBands100{true, 780, 740, false};
const Case fullscaleBands150{true, 1170, 1110, false};
const Case spectralBandsIdle{false, 780, 740, true};
const Case fullscaleBandsIdle{true, 780, 740, true};

BENCHMARK_CAPTURE (windowCost, spectral_bands_100, spectralBands100)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE (windowCost, spectral_bands_150, spectralBands150)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE (windowCost, fullscale_bands_100, fullscaleBands100)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE (windowCost, fullscale_bands_150, fullscaleBands150)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE (windowCost, idle_spectral_bands_100, spectralBandsIdle)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
BENCHMARK_CAPTURE (windowCost, idle_fullscale_bands_100, fullscaleBandsIdle)->Iterations (1)->Unit (benchmark::kSecond)->UseRealTime();
} // namespace

int main (int argc, char** argv)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        SunderixTest::internWindowManagerAtoms();

    juce::ScopedJuceInitialiser_GUI juce;

    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::cerr << "sunderix-window-bench: no X display; run it under xvfb-run -a" << std::endl;
        return 1;
    }

    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
