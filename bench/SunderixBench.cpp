// Sunderix's CPU cost, worst block and memory, each set against the bare cost that cannot be
// avoided, all measured in one run. Run: build/<tree>/bench/sunderix-bench

#include <benchmark/benchmark.h>

#include "AllocationCounter.h"
#include "TransformFloor.h"
#include "engine/BiquadSection.h"
#include "engine/SidechainConditioner.h"
#include "plugin/SunderixAudioProcessor.h"
#include "support/ProcessorInspector.h"

#include <chrono>
#include <cstdio>
#include <map>

namespace
{
using Sunderix::SunderixAudioProcessor;

// Chooses which processor setup a benchmark runs. makeProcessor turns each value into parameter
// settings, and modeName into the text shared by the benchmark names and the summary's lookups.
enum class Mode
{
    spectralBands,     // spectral engine, "Spectral" band mode, six shape nodes
    spectralFullscale, // spectral engine, "Fullscale" band mode
    envelope           // fullscale engine, both filters at 48 dB/oct, mute on
};

// The returned strings become part of the registered benchmark names, so printSummary's literal
// names must match them exactly; the empty string is reached only for a value outside the three
// enumerators.
const char* modeName (Mode mode)
{
    switch (mode)
    {
        case Mode::spectralBands:
            return "spectral bands";
        case Mode::spectralFullscale:
            return "spectral fullscale";
        case Mode::envelope:
            return "envelope mode";
    }

    return "";
}

//==============================================================================
/** Ten seconds of a stereo bed and a 120 BPM kick in a stereo sidechain. */
struct Material
{
    // Builds 10 * sampleRate samples per channel, e.g. 480000 at 48 kHz; the fixed seed gives the
    // same noise on every run and at every rate.
    explicit Material (double sampleRate)
        : length ((int) (10.0 * sampleRate))
        , main (2, length)
        , sidechain (2, length)
    {
        juce::Random random (7);
        // Half a second of samples between kicks gives 120 beats a minute, e.g. 24000 samples at
        // 48 kHz.
        const auto beat = (int) (sampleRate / 2.0);

        for (int i = 0; i < length; ++i)
        {
            const auto t = (double) i / sampleRate;
            // Two sines at 110 and 164.8 Hz scaled by 0.2, plus noise within ±0.025; the right
            // channel is the left at 0.9.
            const auto bed = 0.2f * (float) (std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t) + std::sin (2.0 * juce::MathConstants<double>::pi * 164.8 * t))
                             + 0.05f * (random.nextFloat() - 0.5f);
            main.setSample (0, i, bed);
            main.setSample (1, i, bed * 0.9f);

            // k is the time since the last beat. For the first 0.15 s the term multiplying k
            // inside the sine falls from 150 toward 50 as exp(-40k) decays, under an exp(-20k)
            // amplitude; the rest of the beat is silent.
            const auto k = (double) (i % beat) / sampleRate;
            const auto kick = k < 0.15 ? (float) (0.9 * std::sin (2.0 * juce::MathConstants<double>::pi * (50.0 + 100.0 * std::exp (-k * 40.0)) * k) * std::exp (-k * 20.0)) : 0.0f;
            sidechain.setSample (0, i, kick);
            sidechain.setSample (1, i, kick);
        }
    }

    int length;
    juce::AudioBuffer<float> main, sidechain;
};

const Material& materialFor (double sampleRate)
{
    // One Material per sample rate, built on first request and kept for the process's lifetime.
    // operator[] inserts a null entry that is then filled, and map entries never move, so returned
    // references stay valid.
    static std::map<double, std::unique_ptr<Material>> cache;
    auto& entry = cache[sampleRate];

    if (entry == nullptr)
        entry = std::make_unique<Material> (sampleRate);

    return *entry;
}

void setParameter (SunderixAudioProcessor& processor, const char* id, float plainValue)
{
    // Callers pass values in the parameter's own units; convertTo0to1 maps them into the
    // normalised range that setValueNotifyingHost expects.
    auto* parameter = processor.getParameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

std::unique_ptr<SunderixAudioProcessor> makeProcessor (Mode mode, double sampleRate, int blockSize)
{
    auto processor = std::make_unique<SunderixAudioProcessor>();
    // Making the second input bus stereo gives process buffers four channels, main in 0 and 1 and
    // sidechain in 2 and 3, which is the layout loadBlock fills.
    auto layout = processor->getBusesLayout();
    layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
    processor->setBusesLayout (layout);

    if (mode == Mode::envelope)
    {
        setParameter (*processor, "envelopeMode", 1.0f);
        setParameter (*processor, "input0_hpEnabled", 1.0f);
        setParameter (*processor, "input0_hpSlope", 2.0f);
        setParameter (*processor, "input0_lpEnabled", 1.0f);
        setParameter (*processor, "input0_lpSlope", 2.0f);
        setParameter (*processor, "input0_muteEnabled", 1.0f);
    }
    else
    {
        // 0 selects the Spectral band mode and 1 the Fullscale one, matching the enum's two
        // spectral cases.
        setParameter (*processor, "input0_bandMode", mode == Mode::spectralBands ? 0.0f : 1.0f);
    }

    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);

    if (mode == Mode::spectralBands)
    {
        auto& shape = processor->getSpectralShape();
        using Type = Sunderix::ShapeFilterType;
        struct Node
        {
            float frequency, gainDb, q;
            Type type;
        };
        // Six nodes from 60 Hz to 10 kHz, given as frequency in Hz, gain in dB and Q: a low shelf,
        // four bells and a high shelf.
        const Node nodes[] = {{60, 6, 1, Type::LowShelf}, {200, 4, 2, Type::Bell}, {800, 8, 1, Type::Bell}, {2000, 3, 0.5f, Type::Bell}, {5000, 6, 1, Type::Bell}, {10000, 9, 1, Type::HighShelf}};

        for (const auto& n : nodes)
            shape.addPoint (n.frequency, n.gainDb, n.q, n.type);

        // The active weights are copied once, after all six nodes are added, so the processor's
        // weights include every node.
        processor->getShapeWeights().copyFrom (shape.getActiveWeights());
    }

    return processor;
}

/** Copies the next block of material into the process buffer: main, then sidechain channels. */
void loadBlock (juce::AudioBuffer<float>& buffer, const Material& material, int& position, int blockSize)
{
    // Wraps to the start when a full block no longer fits. At 48 kHz with 512-sample blocks,
    // 479744 + 512 exceeds 480000, so the last 256 samples are never used.
    if (position + blockSize > material.length)
        position = 0;

    for (int c = 0; c < 2; ++c)
    {
        // The buffer must have at least four channels and blockSize samples.
        buffer.copyFrom (c, 0, material.main, c, position, blockSize);
        buffer.copyFrom (2 + c, 0, material.sidechain, c, position, blockSize);
    }

    position += blockSize;
}

//==============================================================================
void processBlockCost (benchmark::State& state, Mode mode, double sampleRate, int blockSize)
{
    // As in processBlock: decaying filter states must not fall into denormal arithmetic.
    juce::ScopedNoDenormals noDenormals;
    auto processor = makeProcessor (mode, sampleRate, blockSize);
    const auto& material = materialFor (sampleRate);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    int position = 0;

    // Each timed iteration covers one copy-in plus one processBlock, so the copy is part of the
    // measured cost.
    for (auto _ : state)
    {
        loadBlock (buffer, material, position, blockSize);
        processor->processBlock (buffer, midi);
        // Marking the output pointer as used keeps the processing from being dropped as dead code.
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Counting samples as items makes the library report samples per second of wall time.
    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

/** One engine's process alone, fed exactly as processBlock feeds it. */
template <typename EngineOf>
void engineCost (benchmark::State& state, Mode mode, EngineOf engineOf)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    auto processor = makeProcessor (mode, sampleRate, blockSize);
    // engineOf picks the engine out of the prepared processor, so the engine runs with the
    // settings makeProcessor applied but without the rest of processBlock's work.
    auto& engine = engineOf (*processor);
    const auto& material = materialFor (sampleRate);
    juce::AudioBuffer<float> buffer (4, blockSize);
    int position = 0;

    for (auto _ : state)
    {
        loadBlock (buffer, material, position, blockSize);
        // The buffer is both input and output, and the sidechain is read from channel 2, the first
        // sidechain channel that loadBlock fills.
        engine.process (buffer, buffer.getReadPointer (2), blockSize);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * blockSize);
}

void spectralEngineCost (benchmark::State& state, Mode mode)
{
    // The lambda returns a reference, so engineCost drives the processor's own engine.
    engineCost (
        state,
        mode,
        [](SunderixAudioProcessor & p) -> auto& { return Sunderix::ProcessorInspector::spectralEngine (p); });
}

void fullscaleEngineCost (benchmark::State& state)
{
    engineCost (
        state,
        Mode::envelope,
        [](SunderixAudioProcessor & p) -> auto& { return Sunderix::ProcessorInspector::fullscaleEngine (p); });
}

/** The transforms the spectral engine cannot avoid, as it runs them (see TransformFloor.h). */
void transformFloor (benchmark::State& state)
{
    // Only the left main channel of the 48 kHz material feeds the transforms.
    const auto& material = materialFor (48000.0);
    SunderixBench::runTransformFloor (state, material.main.getReadPointer (0), material.length);
}

/** The same transforms through juce::dsp::FFT, in place, as the plug-in once ran them: FFTW then
    picks buffered solvers, which also allocate and free on every call.
*/
void juceTransformFloor (benchmark::State& state)
{
    // As in processBlock: decaying filter states must not fall into denormal arithmetic.
    juce::ScopedNoDenormals noDenormals;
    // Order 11 gives 2048-point transforms. Each work array holds 4096 floats because JUCE's
    // real-only forward transform needs twice the transform size.
    juce::dsp::FFT fft (11);
    const auto& material = materialFor (48000.0);
    std::array<std::array<float, 4096>, 3> work{};
    int position = 0;

    for (auto _ : state)
    {
        if (position + 2048 > material.length)
            position = 0;

        for (size_t i = 0; i < 3; ++i)
        {
            // All three frames copy the same 2048 samples, as runTransformFloor does; the position
            // then advances by one 512-sample hop.
            std::copy (material.main.getReadPointer (0, position), material.main.getReadPointer (0, position) + 2048, work[i].begin());
            fft.performRealOnlyForwardTransform (work[i].data(), true);
        }

        // Two inverses after three forwards match the 3 + 2 transforms that the summary compares.
        fft.performRealOnlyInverseTransform (work[0].data());
        fft.performRealOnlyInverseTransform (work[1].data());
        benchmark::DoNotOptimize (work[0].data());
        position += 512;
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * 512);
}

/** The filtering envelope mode cannot avoid with both filters at 48 dB/oct: eight sections a sample. */
void biquadFloor (benchmark::State& state)
{
    // As in processBlock: decaying filter states must not fall into denormal arithmetic.
    juce::ScopedNoDenormals noDenormals;
    // One high-pass at 100 Hz and one low-pass at 5 kHz, both designed for 48 kHz, each repeated
    // four times below.
    const auto hp = Sunderix::SidechainConditioner::designHighPass (100.0, 48000.0);
    const auto lp = Sunderix::SidechainConditioner::designLowPass (5000.0, 48000.0);
    std::array<Sunderix::BiquadSection, 8> sections;

    for (size_t i = 0; i < sections.size(); ++i)
    {
        // Sections 0 to 3 take the high-pass coefficients and 4 to 7 the low-pass ones, cast to
        // float.
        const auto& c = i < 4 ? hp : lp;
        sections[i].setCoefficients ((float) c.b0, (float) c.b1, (float) c.b2, (float) c.a1, (float) c.a2);
    }

    const auto& material = materialFor (48000.0);
    int position = 0;

    for (auto _ : state)
    {
        if (position + 512 > material.length)
            position = 0;

        // Reads the left sidechain channel, the kick, 512 samples at a time.
        const auto* in = material.sidechain.getReadPointer (0, position);
        auto sum = 0.0f;

        for (int n = 0; n < 512; ++n)
        {
            auto x = in[n];

            for (auto& section : sections)
                x = section.process (x);

            // Summing the outputs gives DoNotOptimize one value that depends on every section's
            // result.
            sum += x;
        }

        benchmark::DoNotOptimize (sum);
        position += 512;
    }

    state.SetItemsProcessed ((int64_t) state.iterations() * 512);
}

//==============================================================================
/** Keeps every run's time per iteration, so the summary can set them against each other. */
class CapturingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        // With --benchmark_repetitions the fastest repetition stands for the benchmark:
        // interference from the rest of the machine only ever adds time.
        for (const auto& run : runs)
        {
            // Aggregate rows, such as the mean or median of repetitions, are skipped, so only
            // measured runs are recorded.
            if (run.run_type != Run::RT_Iteration)
                continue;

            const auto name = run.run_name.function_name;
            // Wall time per iteration, e.g. 0.5 s over 50000 iterations is 10 µs.
            const auto seconds = run.real_accumulated_time / (double) run.iterations;
            const auto it = secondsPerIteration.find (name);

            if (it == secondsPerIteration.end() || seconds < it->second)
                secondsPerIteration[name] = seconds;
        }

        // Forwarding afterwards keeps the normal console output.
        ConsoleReporter::ReportRuns (runs);
    }

    // Converts the time per block into the time per second of audio: 10 µs per 512-sample block at
    // 48 kHz is 93.75 blocks a second, so 937.5 µs. A name with no recorded run yields 0.
    double microsecondsPerAudioSecond (const std::string& name, double sampleRate, int blockSize) const
    {
        const auto it = secondsPerIteration.find (name);
        return it == secondsPerIteration.end() ? 0.0 : it->second * sampleRate / blockSize * 1.0e6;
    }

    std::map<std::string, double> secondsPerIteration;
};

struct WorstBlock
{
    // Milliseconds; budgetMs is the real time that one block of audio lasts.
    double medianMs, worstMs, budgetMs;
};

WorstBlock measureWorstBlock()
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 64;
    // Times 64-sample blocks one by one with steady_clock so that the slowest single block shows,
    // which the averaged benchmarks hide.
    auto processor = makeProcessor (Mode::spectralBands, sampleRate, blockSize);
    const auto& material = materialFor (sampleRate);
    juce::AudioBuffer<float> buffer (4, blockSize);
    juce::MidiBuffer midi;
    int position = 0;
    std::vector<double> times;

    // 2200 blocks minus 200 warm-up blocks leaves the 2000 blocks that the summary reports.
    for (int i = 0; i < 2200; ++i)
    {
        loadBlock (buffer, material, position, blockSize);
        const auto start = std::chrono::steady_clock::now();
        processor->processBlock (buffer, midi);
        const auto end = std::chrono::steady_clock::now();

        if (i >= 200) // the first blocks warm caches and the branch predictor
            times.push_back (std::chrono::duration<double, std::milli> (end - start).count());
    }

    std::sort (times.begin(), times.end());
    // After sorting, index 1000 of the 2000 times is the median (the upper of the two middle
    // values) and the last is the worst. The budget is 1000 * 64 / 48000, about 1.333 ms.
    return {times[times.size() / 2], times.back(), 1000.0 * blockSize / sampleRate};
}

struct Memory
{
    std::size_t firstInstanceBytes, furtherInstanceBytes;
};

Memory measureMemory()
{
    auto measure = []
    {
        // start resets the totals, so each call counts only its own construction and preparation,
        // at 192 kHz and 4096 samples.
        SunderixBench::AllocationCounter::start();
        auto processor = std::make_unique<SunderixAudioProcessor>();
        processor->setRateAndBufferSizeDetails (192000.0, 4096);
        processor->prepareToPlay (192000.0, 4096);
        // Counting stops before the processor is destroyed on return, and frees are not tracked.
        SunderixBench::AllocationCounter::stop();
        return SunderixBench::AllocationCounter::bytes();
    };

    const auto first = measure();
    // first is taken before the second call, so JUCE's one-time allocations land only in the first
    // figure.
    return {first, measure()};
}

void printSummary (const CapturingReporter& results, const WorstBlock& worst, const Memory& memory)
{
    // The defaults of 48 kHz and 512 samples match every benchmark except the scaling runs.
    const auto perSecond = [&results] (const std::string& name, double rate = 48000.0, int block = 512)
    { return results.microsecondsPerAudioSecond (name, rate, block); };

    // Spectral costs are divided by the transform floor and envelope costs by the biquad floor.
    const auto floorFft = perSecond ("transform floor");
    const auto juceFloorFft = perSecond ("JUCE transform floor");
    const auto engineBands = perSecond ("SpectralEngine::process/spectral bands");
    const auto engineFullscale = perSecond ("SpectralEngine::process/spectral fullscale");
    const auto floorBiquad = perSecond ("biquad floor");
    const auto envelopeEngine = perSecond ("FullscaleEngine::process/envelope mode");
    const auto envelope = perSecond ("processBlock/envelope mode/48000/512");

    std::printf ("\n## Summary (one run)\n\n");
    std::printf ("| measure | cost per second of audio | ratio | target | met |\n|---|---|---|---|---|\n");
    std::printf ("| transform floor (3 forward + 2 inverse per 512 samples, out of place, aligned) | %.0f us | 1.00x | | |\n", floorFft);
    std::printf ("| JUCE's in-place transforms (the same 3 + 2) | %.0f us | %.2fx floor | | |\n", juceFloorFft, juceFloorFft / floorFft);
    std::printf ("| SpectralEngine::process, Spectral bands, 6 nodes | %.0f us | %.2fx floor | <= 1.3x | %s |\n", engineBands, engineBands / floorFft, engineBands / floorFft <= 1.3 ? "yes" : "no");
    std::printf ("| SpectralEngine::process, Fullscale band mode | %.0f us | %.2fx floor | <= 1.3x | %s |\n", engineFullscale, engineFullscale / floorFft, engineFullscale / floorFft <= 1.3 ? "yes" : "no");

    // Only the spectral bands row has a target, 1.5 times the floor; the fullscale row prints
    // empty target and met cells.
    for (const auto* mode : {"spectral bands", "spectral fullscale"})
    {
        const auto whole = perSecond (std::string ("processBlock/") + mode + "/48000/512");
        const auto target = std::string (mode) == "spectral bands";
        std::printf ("| processBlock, %s (with display spectra) | %.0f us | %.2fx floor, %.2fx JUCE's | %s | %s |\n",
                     mode,
                     whole,
                     whole / floorFft,
                     whole / juceFloorFft,
                     target ? "<= 1.5x floor" : "",
                     target ? (whole / floorFft <= 1.5 ? "yes" : "no") : "");
    }

    std::printf ("| biquad floor (8 sections a sample) | %.0f us | 1.00x | | |\n", floorBiquad);
    std::printf ("| FullscaleEngine::process, envelope mode, 48 dB/oct filters, mute | %.0f us | %.2fx floor | <= 2x | %s |\n", envelopeEngine, envelopeEngine / floorBiquad, envelopeEngine / floorBiquad <= 2.0 ? "yes" : "no");
    std::printf ("| processBlock, envelope mode (with display spectra) | %.0f us | %.2fx floor | | |\n", envelope, envelope / floorBiquad);

    std::printf ("\n| worst block, 64 samples at 48 kHz, spectral bands | time | share of the %.3f ms budget |\n|---|---|---|\n", worst.budgetMs);
    std::printf ("| median of 2000 blocks | %.4f ms | %.1f %% |\n", worst.medianMs, 100.0 * worst.medianMs / worst.budgetMs);
    std::printf ("| worst of 2000 blocks | %.4f ms | %.1f %% |\n", worst.worstMs, 100.0 * worst.worstMs / worst.budgetMs);

    std::printf ("\n| scaling, spectral bands | 32 | 512 | 4096 |\n|---|---|---|---|\n");

    // Of the twelve rate and block cells, six are registered (48 kHz with 512 comes from the
    // per-mode loop); cells with no run print empty.
    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
    {
        std::printf ("| %.1f kHz |", rate / 1000.0);

        for (const auto block : {32, 512, 4096})
        {
            const auto name = "processBlock/spectral bands/" + std::to_string ((int) rate) + "/" + std::to_string (block);
            const auto cost = perSecond (name, rate, block);
            std::printf (cost > 0.0 ? " %.0f us |" : " |", cost);
        }

        std::printf ("\n");
    }

    std::printf ("\n| memory | bytes | target | met |\n|---|---|---|---|\n");
    std::printf ("| construct + prepare at 192 kHz / 4096, first instance (with JUCE's one-time globals) | %zu | | |\n", memory.firstInstanceBytes);
    // The further instance must stay within 1 MiB.
    std::printf ("| construct + prepare at 192 kHz / 4096, a further instance | %zu | <= 1048576 | %s |\n", memory.furtherInstanceBytes, memory.furtherInstanceBytes <= 1048576 ? "yes" : "no");
}

void registerBenchmarks()
{
    // Registered at run time so that names can be built from modes and rates; the extra arguments
    // are passed on to the function on every run.
    benchmark::RegisterBenchmark ("transform floor", transformFloor);
    benchmark::RegisterBenchmark ("JUCE transform floor", juceTransformFloor);
    benchmark::RegisterBenchmark ("biquad floor", biquadFloor);
    benchmark::RegisterBenchmark ("FullscaleEngine::process/envelope mode", fullscaleEngineCost);

    for (const auto mode : {Mode::spectralBands, Mode::spectralFullscale})
        benchmark::RegisterBenchmark ((std::string ("SpectralEngine::process/") + modeName (mode)).c_str(), spectralEngineCost, mode);

    for (const auto mode : {Mode::spectralBands, Mode::spectralFullscale, Mode::envelope})
        benchmark::RegisterBenchmark ((std::string ("processBlock/") + modeName (mode) + "/48000/512").c_str(), processBlockCost, mode, 48000.0, 512);

    // Varies the rate at 512 samples and the block size at 48 kHz around the 48 kHz, 512-sample
    // case.
    const std::pair<double, int> scaling[] = {{44100.0, 512}, {96000.0, 512}, {192000.0, 512}, {48000.0, 32}, {48000.0, 4096}};

    for (const auto& [rate, block] : scaling)
        benchmark::RegisterBenchmark (("processBlock/spectral bands/" + std::to_string ((int) rate) + "/" + std::to_string (block)).c_str(),
                                      processBlockCost,
                                      Mode::spectralBands,
                                      rate,
                                      block);
}
} // namespace

int main (int argc, char** argv)
{
    // JUCE is initialised before any processor is built, and memory is measured before any
    // benchmark has run.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto memory = measureMemory();

    registerBenchmarks();

    benchmark::Initialize (&argc, argv);

    CapturingReporter reporter;
    // The reporter prints as usual and records each benchmark's best time for the summary.
    benchmark::RunSpecifiedBenchmarks (&reporter);
    // The worst-block pass runs after the benchmarks, with its own timing.
    const auto worst = measureWorstBlock();
    printSummary (reporter, worst, memory);
    benchmark::Shutdown();
    return 0;
}
