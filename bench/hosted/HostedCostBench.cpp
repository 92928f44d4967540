// What the built bundles cost a host: processBlock through JUCE's VST3 and LV2 hosting, with each
// plug-in wrapper's own work included, set against the transforms the spectral engine cannot
// avoid, measured in the same run. Run: build/<tree>/bench/sunderix-hosted-bench

#include "HostedPlugin.h"
#include "TransformFloor.h"
#include "bench/DemoMaterial.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

using namespace SunderixHostTest;

namespace
{
constexpr double sampleRate = Sunderix::DemoGenerator::sampleRate;
constexpr int blockSize = 512;

using SunderixBench::demoMaterial;

// Times the unavoidable transforms over the demo bed's first channel, at its full length, in the
// same run as the hosted cases.
void transformFloor (benchmark::State& state)
{
    SunderixBench::runTransformFloor (state, demoMaterial().bed.getReadPointer (0), demoMaterial().bed.getNumSamples());
}

/** The whole plug-in in "Spectral" band mode through one format's wrapper, fed as a host feeds it. */
void hostedProcessBlock (benchmark::State& state, Format format)
{
    // Denormals are flushed to zero for the whole benchmark, so slow denormal arithmetic in
    // decaying tails stays out of the timing.
    juce::ScopedNoDenormals noDenormals;
    HostedPlugin plugin (format, sampleRate, blockSize);

    // A bundle that fails to load skips only this case, with the loader's message; the other
    // format and the floor still report.
    if (plugin.instance == nullptr)
    {
        state.SkipWithError (plugin.error.toRawUTF8());
        return;
    }

    auto& instance = *plugin;
    instance.enableAllBuses();

    // Turns the envelope off and puts input 1 in Spectral band mode. A parameter that cannot be
    // found is passed over, and its default stays in place.
    for (const auto& [name, text] : {std::pair<const char*, const char*>{"Envelope Mode", "Off"}, {"Input 1 Spectral Mode", "Spectral"}})
        if (auto* parameter = findParameter (instance, name))
            parameter->setValueNotifyingHost (parameter->getValueForText (text));

    instance.prepareToPlay (sampleRate, blockSize);
    // One buffer serves as both input and output for processBlock, so it takes the larger of the
    // two channel counts.
    const auto numChannels = juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels());
    juce::AudioBuffer<float> buffer (numChannels, blockSize);
    juce::MidiBuffer midi;
    const auto& m = demoMaterial();
    // Using the shorter source keeps every read in range for both the bed and the kick.
    const auto length = juce::jmin (m.bed.getNumSamples(), m.kick.getNumSamples());
    int position = 0;

    for (auto _ : state)
    {
        // Wraps to the start when the next block would run past the end. With a length of 1000,
        // positions run 0, then 512, then back to 0, so the last partial block is never played.
        if (position + blockSize > length)
            position = 0;

        for (int c = 0; c < numChannels; ++c)
            buffer.copyFrom (c, 0, c < 2 ? m.bed : m.kick, c < 2 ? c : 0, position, blockSize);

        instance.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        position += blockSize;
    }

    instance.releaseResources();
    // Counting samples as items makes the report show samples processed per second.
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

/** Keeps the fastest repetition of each benchmark, for the summary's ratios. */
class CapturingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& run : runs)
        {
            // Skips aggregate rows and empty runs, which also keeps the division below away from
            // zero iterations.
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;

            const auto name = run.run_name.function_name;
            // Seconds per block times blocks per second of audio gives CPU time per second of
            // audio. At 48000 Hz, 100 µs per block × 93.75 blocks gives 9375 µs.
            const auto microsecondsPerSecond = run.real_accumulated_time / (double) run.iterations * sampleRate / blockSize * 1.0e6;
            const auto it = costs.find (name);

            // Keeps the lowest cost seen across repetitions.
            if (it == costs.end() || microsecondsPerSecond < it->second)
                costs[name] = microsecondsPerSecond;
        }

        ConsoleReporter::ReportRuns (runs);
    }

    std::map<std::string, double> costs;
};
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::RegisterBenchmark ("transform floor", transformFloor);
    benchmark::RegisterBenchmark ("hosted processBlock/VST3", hostedProcessBlock, Format::vst3);
    benchmark::RegisterBenchmark ("hosted processBlock/LV2", hostedProcessBlock, Format::lv2);
    benchmark::Initialize (&argc, argv);

    CapturingReporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);

    // A floor that never ran, for example because it was filtered out, reads as 0, and the ratios
    // then print as 0.
    const auto floor = reporter.costs["transform floor"];
    std::printf ("\n## Summary (one run)\n\n| measure | cost per second of audio | ratio | target | met |\n|---|---|---|---|---|\n");
    std::printf ("| transform floor (3 forward + 2 inverse per 512 samples, out of place, aligned) | %.0f us | 1.00x | | |\n", floor);

    for (const auto* format : {"VST3", "LV2"})
    {
        const auto cost = reporter.costs[std::string ("hosted processBlock/") + format];
        const auto ratio = floor > 0.0 ? cost / floor : 0.0;
        // The target is met when a hosted block costs at most 1.5 times the transform floor.
        std::printf ("| processBlock through the %s wrapper, Spectral bands | %.0f us | %.2fx floor | <= 1.5x | %s |\n", format, cost, ratio, ratio <= 1.5 ? "yes" : "no");
    }

    benchmark::Shutdown();
    return 0;
}
