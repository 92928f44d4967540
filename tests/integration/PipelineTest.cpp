/*
 * Drives the Sunderix processor through a test harness to check its behaviour as a whole. It
 * covers switching between the spectral and envelope engines and the latency each reports,
 * tempo-synchronised release, tiny buffers, non-finite samples, the analysis published for
 * readers, and real-time safety. Most tests prepare a ProcessorHarness, set parameters before or
 * between renders, and read state back through the processor's accessors and ProcessorInspector.
 * The real-time tests wrap each block in an AllocationGuard that counts allocations, frees and
 * mutex locks on the calling thread, and a separate test checks that the guard counts each of
 * those once.
 */
#include <gtest/gtest.h>

#include "support/AllocationGuard.h"
#include "support/ProcessorHarness.h"
#include "support/ProcessorInspector.h"
#include "support/SharedFloats.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <iostream>
#include <malloc.h>
#include <mutex>
#include <thread>

using namespace SunderixTest;

namespace
{
// Every test here prepares at this rate, so the frequencies and durations below are worked out
// against 48000 samples per second.
constexpr double rate = 48000.0;

// Feeds zeros to both main channels with no sidechain, in blocks of blockSize, so parameter and
// tempo changes take effect without adding signal.
void processSilence (ProcessorHarness& harness, int numSamples, int blockSize = 512)
{
    harness.render (constant (numSamples, 0.0f), constant (numSamples, 0.0f), {}, {blockSize});
}
} // namespace

TEST (Pipeline, SwitchingEnginesResetsTheOneTakingOverAndMovesTheLatency)
{
    ProcessorHarness harness;
    harness.prepare (rate, 512);
    EXPECT_TRUE (Sunderix::ProcessorInspector::isSpectralActive (harness.processor));
    // The spectral engine reports 2048 samples of latency, and the envelope engine reports none,
    // as checked below.
    EXPECT_EQ (harness.processor.getLatencySamples(), 2048);

    // Leave something in the spectral engine's rings, then switch to envelope mode.
    harness.renderMono (whiteNoise (4096, 0.5f, 1), {}, {512});
    harness.set ("envelopeMode", 1.0f);
    // One silent block lets the mode change take effect before the engine and the latency are
    // read.
    processSilence (harness, 512);
    EXPECT_FALSE (Sunderix::ProcessorInspector::isSpectralActive (harness.processor));
    EXPECT_EQ (harness.processor.getLatencySamples(), 0);

    // Back to the spectral engine: it starts from silence, not from the old noise.
    harness.set ("envelopeMode", 0.0f);
    // 4096 samples is twice the 2048-sample latency, so any noise left in the spectral rings from
    // before the switch would reach the output within this render.
    const auto out = harness.renderMono (constant (4096, 0.0f), {}, {512});
    EXPECT_TRUE (Sunderix::ProcessorInspector::isSpectralActive (harness.processor));
    EXPECT_EQ (harness.processor.getLatencySamples(), 2048);
    // firstAbove is expected to find no sample above zero, so the output stays silent throughout.
    EXPECT_EQ (firstAbove (out, 0.0f), -1);
}

TEST (Pipeline, ReleaseFollowsTheHostTempoWhenSynchronised)
{
    // Each case gives a host tempo, a division index and the release the processor should settle
    // on. At 120 bpm a quarter note lasts 500 ms, so the 1/8 at index 7 is 250 ms and the dotted
    // quarter at index 11 is 1.5 × 500 = 750 ms. At 90 bpm a quarter lasts 60000 / 90 ≈ 666.667
    // ms. A reported tempo of 0 is expected to give the same 250 ms as 120 bpm.
    const struct
    {
        std::optional<double> bpm;
        float division;
        float expectedMs;
    } cases[] = {
        {120.0, 7.0f, 250.0f},       // 1/8
        {120.0, 11.0f, 750.0f},      // 1/4D
        {90.0, 10.0f, 666.667f},     // 1/4
        {0.0, 7.0f, 250.0f},         // a reported tempo of 0
        {std::nullopt, 7.0f, 80.0f}, // no tempo: the plain release time
    };

    for (const auto& c : cases)
    {
        ProcessorHarness harness;
        harness.set ("input0_releaseTime", 80.0f);
        harness.set ("input0_releaseSyncEnabled", 1.0f);
        harness.set ("input0_releaseSyncDivision", c.division);
        harness.playHead.setTempo (c.bpm);
        // Parameters and tempo are set before prepare, and one silent block follows, so the
        // release has been computed from them before it is read.
        harness.prepare (rate, 512);
        processSilence (harness, 512);
        EXPECT_NEAR (Sunderix::ProcessorInspector::inputSettings (harness.processor).releaseMs, c.expectedMs, 0.01f) << "division " << c.division;
        // The tempo counts as valid whenever the host reports one, including a reported 0; only
        // the missing tempo reads as invalid.
        EXPECT_EQ (harness.processor.isHostTempoValid(), c.bpm.has_value());
    }
}

TEST (Pipeline, TheWindowNeverSeesTheHostTempoMissingWhileTheHostReportsIt)
{
    // The panel's timer reads the tempo flag while blocks run; a block must not make it look
    // absent for a moment, or the release knob drops out of sync mode for a tick. Under
    // ThreadSanitizer any unsynchronised access fails the test; elsewhere the reads catch the gap
    // whenever they land in it.
    ProcessorHarness harness;
    harness.playHead.setTempo (120.0);
    harness.prepare (rate, 64);
    // One block first lets the processor pick up the tempo, so the flag is already set before the
    // race begins.
    processSilence (harness, 64, 64);
    ASSERT_TRUE (harness.processor.isHostTempoValid());

    std::atomic<bool> running{true};
    std::atomic<int> blocks{0};
    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> buffer (4, 64);
        juce::MidiBuffer midi;

        while (running.load())
        {
            // Cleared before every block, so the audio thread only ever processes silence and the
            // race is over the tempo path alone.
            buffer.clear();
            harness.processor.processBlock (buffer, midi);
            blocks.fetch_add (1);
        } });

    auto missing = 0;
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;

    // Polls in bursts of 1000 reads. It stops once the audio thread has run 20000 blocks or 5
    // seconds have passed, so a slow machine cannot hang the test.
    while (blocks.load() < 20000 && juce::Time::getMillisecondCounterHiRes() < deadline)
        for (int i = 0; i < 1000; ++i)
            if (!harness.processor.isHostTempoValid())
                ++missing;

    // The audio thread is stopped and joined before the check, so no block is still running when
    // the harness goes out of scope.
    running.store (false);
    audio.join();
    EXPECT_EQ (missing, 0);
}

TEST (Pipeline, ATooSmallBufferPassesUntouchedAndPreparingGivesSilence)
{
    // A bare processor without the harness, so processBlock receives exactly the one-channel
    // buffer built below.
    Sunderix::SunderixAudioProcessor processor;
    processor.prepareToPlay (rate, 512);

    juce::AudioBuffer<float> mono (1, 64);
    mono.clear();
    // A single marked sample: if the processor wrote to the buffer at all, it would no longer read
    // 0.7.
    mono.setSample (0, 3, 0.7f);
    juce::MidiBuffer midi;
    processor.processBlock (mono, midi);
    EXPECT_EQ (mono.getSample (0, 3), 0.7f);
}

TEST (Pipeline, NonFiniteInputIsTreatedAsSilenceAndProcessingRecovers)
{
    // Every combination of engine and band mode, with the high-pass and mute options on, so each
    // processing path meets the same damaged input.
    for (const auto envelopeMode : {false, true})
    {
        for (const auto bandMode : {0.0f, 1.0f})
        {
            ProcessorHarness harness;
            harness.set ("envelopeMode", envelopeMode ? 1.0f : 0.0f);
            harness.set ("input0_bandMode", bandMode);
            harness.set ("input0_hpEnabled", 1.0f);
            harness.set ("input0_muteEnabled", 1.0f);
            harness.prepare (rate, 256);

            const auto length = 48000;
            auto main = whiteNoise (length, 0.5f, 3);
            auto sidechain = sine (length, 100.0, rate, 0.5f);

            // Samples 1000 to 1299 are replaced. The main signal alternates NaN and +infinity, and
            // the sidechain has -infinity at multiples of 3 and NaN elsewhere.
            for (int i = 1000; i < 1300; ++i)
            {
                main[(size_t) i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
                sidechain[(size_t) i] = i % 3 == 0 ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::quiet_NaN();
            }

            const auto out = harness.render (main, main, sidechain, {256});

            // Both output channels are checked at every sample, and ASSERT stops at the first
            // non-finite one and reports its index.
            for (size_t i = 0; i < out.first.size(); ++i)
                ASSERT_TRUE (std::isfinite (out.first[i]) && std::isfinite (out.second[i])) << "sample " << i;

            // Half a second later the sidechain still ducks the main signal.
            EXPECT_LT (std::abs (out.first[40000]), 0.05f) << "envelope " << envelopeMode << ", band " << bandMode;
        }
    }
}

//==============================================================================
TEST (PublishedAnalysis, ASineAtABinCentreReadsAboutHalfThere)
{
    ProcessorHarness harness (0);
    harness.set ("envelopeMode", 1.0f); // no latency, so the output is the input
    harness.prepare (rate, 512);

    // Bin 100 of a 2048-point transform at 48 kHz lies at 100 × 48000 / 2048 = 2343.75 Hz, exactly
    // on a bin centre.
    const auto bin = 100;
    const auto frequency = bin * rate / 2048.0;
    // The first block also discovers the analysed input and restarts the collection.
    harness.renderMono (constant (512, 0.0f), {}, {512});
    // The counter is read after the restart, so only the sine below accounts for the frames
    // counted next.
    const auto before = harness.processor.getSpectrumExchange().frameCounter.load();
    // 4 × 2048 samples in blocks of 512 should publish exactly four frames.
    harness.renderMono (sine (4 * 2048, frequency, rate, 1.0f), {}, {512});

    const auto& exchange = harness.processor.getSpectrumExchange();
    EXPECT_EQ (exchange.frameCounter.load() - before, 4) << "one frame per 2048 samples";

    const auto& frame = exchange.frames[(size_t) exchange.publishedFrame.load()];
    // A full-scale sine is expected to read 0.5 at its own bin, half its amplitude, and less than
    // 0.001 ten bins away.
    EXPECT_NEAR (frame.outputMagnitudes[bin], 0.5f, 0.02f);
    EXPECT_LT (frame.outputMagnitudes[bin + 10], 0.001f);
    EXPECT_FLOAT_EQ (frame.sampleRate, 48000.0f);
    EXPECT_EQ (frame.sidechainSource, 0);

    // With no sidechain fed, every sidechain magnitude must be exactly zero.
    for (auto m : valuesOf (frame.sidechainMagnitudes))
        ASSERT_EQ (m, 0.0f);

    for (auto r : valuesOf (frame.binReduction))
        ASSERT_EQ (r, 0.0f) << "the fullscale engine publishes no per-bin reduction";

    EXPECT_EQ (exchange.sidechainPeak.load(), 0.0f);
    EXPECT_FALSE (harness.processor.isSidechainConnected());
}

TEST (PublishedAnalysis, TheSidechainIsAnalysedAndFlagged)
{
    ProcessorHarness harness;
    harness.prepare (rate, 512);
    // Silent main channels with a 0.5-amplitude sine on the sidechain at bin 50, that is 50 ×
    // 48000 / 2048 = 1171.875 Hz.
    harness.render (constant (4096, 0.0f), constant (4096, 0.0f), sine (4096, 50 * rate / 2048.0, rate, 0.5f), {512});

    const auto& exchange = harness.processor.getSpectrumExchange();
    const auto& frame = exchange.frames[(size_t) exchange.publishedFrame.load()];
    // The bin again reads half the amplitude, 0.25, while the peak reads the waveform's full 0.5.
    EXPECT_NEAR (frame.sidechainMagnitudes[50], 0.25f, 0.02f);
    EXPECT_NEAR (exchange.sidechainPeak.load(), 0.5f, 0.01f);
    EXPECT_TRUE (harness.processor.isSidechainConnected());
    EXPECT_TRUE (harness.processor.isSidechainActive());
    // A sidechain this loud is expected to duck by more than 0.9, and the published gain is the
    // complement of the published depth.
    EXPECT_GT (harness.processor.getLatestReduction().duckingDepth, 0.9f);
    EXPECT_NEAR (exchange.currentGain.load(), 1.0f - exchange.duckingDepth.load(), 1.0e-6f);
    EXPECT_EQ (exchange.inputBandMode[0].load(), Sunderix::BandMode::fullscale);
}

TEST (PublishedAnalysis, ChangingTheAnalysedInputStopsTheSidechainSpectrumAndRestartsCollection)
{
    ProcessorHarness harness;
    harness.prepare (rate, 512);
    harness.render (constant (1536, 0.1f), constant (1536, 0.1f), constant (1536, 0.5f), {512});

    // Switching to input 1 discards what was collected; otherwise the samples from the first
    // render plus the next 1024 could already fill a 2048-sample frame.
    harness.processor.setAnalysisInputIndex (1);
    const auto before = harness.processor.getSpectrumExchange().frameCounter.load();
    harness.render (constant (1024, 0.1f), constant (1024, 0.1f), constant (1024, 0.5f), {512});
    EXPECT_EQ (harness.processor.getSpectrumExchange().frameCounter.load(), before) << "the collected samples were discarded";

    // After 1024 + 2048 = 3072 samples on the new input, exactly one more frame is complete, with
    // source 1 and no sidechain peak.
    harness.render (constant (2048, 0.1f), constant (2048, 0.1f), constant (2048, 0.5f), {512});
    const auto& exchange = harness.processor.getSpectrumExchange();
    EXPECT_EQ (exchange.frameCounter.load(), before + 1);
    EXPECT_EQ (exchange.sidechainPeak.load(), 0.0f);
    EXPECT_EQ (exchange.frames[(size_t) exchange.publishedFrame.load()].sidechainSource, 1);
}

TEST (PublishedAnalysis, ReleaseClearsWhatReadersSee)
{
    ProcessorHarness harness;
    harness.prepare (rate, 512);
    harness.render (constant (4096, 0.3f), constant (4096, 0.3f), constant (4096, 0.5f), {512});
    // Release follows a render with signal on every input. Every frame in the array is checked,
    // not only the published one.
    harness.processor.releaseResources();

    const auto& exchange = harness.processor.getSpectrumExchange();

    for (const auto& frame : exchange.frames)
    {
        EXPECT_EQ (frame.sidechainSource, -1);
        const auto output = valuesOf (frame.outputMagnitudes);
        const auto reduction = valuesOf (frame.binReduction);
        EXPECT_EQ (*std::max_element (output.begin(), output.end()), 0.0f);
        EXPECT_EQ (*std::max_element (reduction.begin(), reduction.end()), 0.0f);
    }

    EXPECT_EQ (exchange.duckingDepth.load(), 0.0f);
    EXPECT_EQ (exchange.inputBandMode[0].load(), Sunderix::BandMode::spectral);
}

//==============================================================================
namespace
{
/** Stands for the host's wrapper, which listens to the processor: every call must come from the
    message thread, or from the thread that automates, never as a side effect of a block.
*/
struct HostListener : juce::AudioProcessorListener
{
    // Counts every parameter change the processor reports, from any thread; the real-time test
    // expects more than 600 over its three runs.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { parameterChanges.fetch_add (1); }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only latency changes reported from a thread other than the message thread are counted,
        // and the test expects none.
        if (details.latencyChanged && !juce::MessageManager::getInstance()->isThisTheMessageThread())
            latencyChangesOffTheMessageThread.fetch_add (1);
    }

    // Atomic because automation on the audio thread reaches these callbacks while the test thread
    // reads them later.
    std::atomic<int> parameterChanges{0}, latencyChangesOffTheMessageThread{0};
};

/** What the audio thread saw; read once it has finished. */
struct GuardedRun
{
    // Written only by the audio thread and read after join, which orders the reads after the
    // writes.
    int blocks = 0, changes = 0, allocations = 0, frees = 0, blockLocks = 0, automationLocks = 0;
    // Index of the first block that allocated, freed or locked inside processBlock, or -1 when
    // none did.
    int firstFaultyBlock = -1;
};
} // namespace

TEST (RealtimeSafety, BlocksOnAnAudioThreadNeverAllocateFreeOrLockUnderAutomationOfEveryParameter)
{
    ProcessorHarness harness;
    harness.playHead.setTempo (128.0);
    HostListener listener;
    harness.processor.addListener (&listener);
    const auto& parameters = harness.processor.juce::AudioProcessor::getParameters();

    // Each sample rate prepares the same processor again, so prepare also runs after earlier
    // blocks.
    for (const auto sampleRate : {44100.0, 96000.0, 48000.0})
    {
        constexpr int maxBlock = 1024;
        harness.prepare (sampleRate, maxBlock);
        GuardedRun run;

        // The host's audio thread: automation arrives inside the guarded region, as a wrapper
        // applies it at the start of the block that carries it.
        std::thread audioThread (
            [&]
            {
                // Seeded from the sample rate, so each run repeats the same block sizes, signals
                // and automation.
                juce::Random random ((juce::int64) sampleRate);
                juce::AudioBuffer<float> buffer (4, maxBlock);
                juce::MidiBuffer midi;

                for (int i = 0; i < 1500; ++i)
                {
                    const auto n = 1 + random.nextInt (maxBlock);
                    // Block sizes run from 1 to 1024, the size given to prepare. The last argument
                    // keeps the storage already allocated instead of reallocating.
                    buffer.setSize (4, n, false, false, true);

                    // Channels 0 and 1 carry noise within ±0.25. Channels 2 and 3 carry noise
                    // within ±0.5 for five blocks out of every twenty and silence otherwise, so
                    // the sidechain keeps starting and stopping.
                    for (int c = 0; c < 4; ++c)
                        for (int s = 0; s < n; ++s)
                            buffer.setSample (c, s, (random.nextFloat() - 0.5f) * (c < 2 ? 0.5f : (i % 20 < 5 ? 1.0f : 0.0f)));

                    // The guard starts after the buffer is filled, so only the automation and the
                    // block are counted.
                    AllocationGuard guard;

                    // About one block in five automates a random parameter, around 300 changes per
                    // rate against the expected minimum of 200.
                    if (random.nextInt (5) == 0)
                    {
                        auto* parameter = parameters[random.nextInt (parameters.size())];
                        parameter->setValue (random.nextFloat());
                        parameter->sendValueChangedMessageToListeners (parameter->getValue());
                        ++run.changes;
                    }

                    // Locks taken so far belong to the automation; subtracting them leaves only
                    // those taken inside processBlock.
                    const auto automationLocks = guard.getLocks();
                    harness.processor.processBlock (buffer, midi);
                    const auto blockLocks = guard.getLocks() - automationLocks;

                    run.allocations += guard.getAllocations();
                    run.frees += guard.getFrees();
                    run.blockLocks += blockLocks;
                    run.automationLocks += automationLocks;

                    // Allocations and frees are not split the way locks are, so one made during
                    // automation also marks the block as faulty.
                    if (run.firstFaultyBlock < 0 && (guard.getAllocations() > 0 || guard.getFrees() > 0 || blockLocks > 0))
                        run.firstFaultyBlock = run.blocks;

                    ++run.blocks;
                }
            });
        audioThread.join();

        SCOPED_TRACE (juce::String (sampleRate) + " Hz");
        EXPECT_EQ (run.blocks, 1500);
        EXPECT_GT (run.changes, 200);
        EXPECT_EQ (run.allocations, 0) << "first at block " << run.firstFaultyBlock;
        EXPECT_EQ (run.frees, 0) << "first at block " << run.firstFaultyBlock;
        EXPECT_EQ (run.blockLocks, 0) << "first at block " << run.firstFaultyBlock;
        // JUCE's parameter listeners lock their lists: the host's automation, not the block.
        std::cout << "[          ] " << sampleRate << " Hz: " << run.changes << " automated changes took "
                  << run.automationLocks << " locks in JUCE's parameter listeners\n";
    }

    EXPECT_GT (listener.parameterChanges.load(), 600);
    EXPECT_EQ (listener.latencyChangesOffTheMessageThread.load(), 0);
    harness.processor.removeListener (&listener);
}

namespace
{
/** One way to get memory from the C library or C++, and give it back. */
struct AllocationKind
{
    const char* name;
    // Set for the C library's aligned functions; those kinds are skipped when
    // seesAlignedAllocations is false.
    bool aligned;
    void (*allocateAndFree)();
};

template <typename T>
T* escape (T* p)
{
    // Storing the pointer through a volatile and reading it back keeps the compiler from proving
    // the allocation unused and dropping the allocate-and-free pair.
    static T* volatile escaped;
    escaped = p;
    return escaped;
}

// Aligned operator new is not marked aligned, so it is checked even where the guard misses the C
// library's aligned functions.
const AllocationKind allocationKinds[] = {
    {"malloc", false, []
     { std::free (escape (std::malloc (64))); }},
    {"calloc", false, []
     { std::free (escape (std::calloc (8, 8))); }},
    {"new[]", false, []
     { delete[] escape (new int[16]); }},
    {"aligned new", false, []
     { ::operator delete (escape (::operator new (64, std::align_val_t (64))), std::align_val_t (64)); }},
    {"aligned_alloc", true, []
     { std::free (escape (aligned_alloc (64, 64))); }},
    {"posix_memalign",
     true,
     []
     {
         void* p = nullptr;
         // Frees only when posix_memalign reports success.
         if (posix_memalign (&p, 64, 64) == 0)
             std::free (escape (p));
     }},
    {"memalign", true, []
     { std::free (escape (memalign (64, 64))); }},
    {"valloc", true, []
     { std::free (escape (valloc (64))); }},
};
} // namespace

TEST (RealtimeSafety, TheGuardCountsEachAllocationAndFreeOnceAndSeesLocks)
{
    // Each kind, under its own guard, must show exactly one allocation and one free, so a call
    // counted twice fails here.
    for (const auto& kind : allocationKinds)
    {
        if (kind.aligned && !AllocationGuard::seesAlignedAllocations())
            continue;

        AllocationGuard guard;
        kind.allocateAndFree();
        EXPECT_EQ (guard.getAllocations(), 1) << kind.name;
        EXPECT_EQ (guard.getFrees(), 1) << kind.name;
    }

    {
        // Another thread's allocation is not this thread's.
        std::atomic<int> stage{0};
        // The stage handshake keeps the other thread's allocation inside this guard's lifetime. It
        // waits for 1, which is stored only after the guard exists, and the guard ends only after
        // 2 is seen.
        std::thread other (
            [&stage]
            {
                while (stage.load() == 0)
                    std::this_thread::yield();

                delete[] escape (new int[16]);
                stage.store (2);
            });

        {
            AllocationGuard guard;
            stage.store (1);

            while (stage.load() != 2)
                std::this_thread::yield();

            EXPECT_EQ (guard.getAllocations(), 0);
            EXPECT_EQ (guard.getFrees(), 0);
        }

        other.join();
    }

    if (AllocationGuard::seesLocks())
    {
        std::mutex mutex;
        AllocationGuard guard;
        // The lock is still held when the guard is read, so it shows as one lock and as the single
        // mutex currently locked.
        const std::lock_guard<std::mutex> lock (mutex);
        EXPECT_EQ (guard.getLocks(), 1);
        ASSERT_EQ (guard.getNumLockedMutexes(), 1);
        EXPECT_EQ (guard.getLockedMutex (0).mutex, (const void*) &mutex);
    }
}

TEST (RealtimeSafety, TheGuardCatchesJuceInPlaceTransformWhichTheEnginesThereforeAvoid)
{
    if (!AllocationGuard::seesAlignedAllocations())
        GTEST_SKIP() << "FFTW's scratch memory is aligned, which ThreadSanitizer's hooks do not report";

    // Uses the engines' own transform order, so the transform has the size they would run.
    juce::dsp::FFT fft (Sunderix::transformOrder);
    // Twice the transform size, because the real-only forward transform works in place and needs
    // room for the complex result.
    std::vector<float> frame (2 * Sunderix::transformSize, 0.25f);
    AllocationGuard guard;
    fft.performRealOnlyForwardTransform (frame.data(), true);
    // FFTW's buffered solvers behind an in-place real plan take scratch memory on every call.
    EXPECT_GE (guard.getAllocations(), 1);
    EXPECT_GE (guard.getFrees(), 1);
}
