#pragma once

#include <juce_dsp/juce_dsp.h>

#include "engine/RealFft.h"
#include "engine/ReductionSlot.h"
#include "engine/SpectrumExchange.h"
#include "model/DefaultSampleRate.h"

#include <array>
#include <atomic>

namespace Sunderix
{
/** The analysis the window shows: the output's and the sidechain's spectra, the reduction per
    bin and the block's ducking depths, published into a SpectrumExchange once a block.

    Threads: publish() runs on the audio thread, which alone owns the transform and the rings;
    prepare() and reset() run while no block runs. The window reads the exchange, the latest
    reduction and the analysed input by the rules written beside them.
*/
class DisplayAnalysis
{
public:
    /** The display transform's length. */
    static constexpr int analysisSize = transformSize;
    static_assert (spectrumNumBins == analysisSize / 2 + 1, "the exchange holds one transform's bins");

    /** What one processed block hands over. */
    struct Block
    {
        const float* output = nullptr;    // output channel 0
        const float* sidechain = nullptr; // the sidechain's first channel, or nullptr
        float sidechainPeak = 0.0f;       // its peak over the block
        int numSamples = 0;
        float inputDuckingDepth = 0.0f, duckingDepth = 0.0f;
        BandMode bandMode = BandMode::spectral;
        const float* binReduction = nullptr; // the spectral engine's, or nullptr when it is idle
    };

    DisplayAnalysis() = default;

    /** Stamps the frames with the new rate. */
    void prepare (double sampleRate) noexcept;

    /** Clears what the window shows, for a processor that stops. */
    void reset() noexcept;

    void publish (const Block& block) noexcept;

    const SpectrumExchange& getExchange() const noexcept { return exchange; }

    /** The reduction values of the latest processed block. */
    ReductionSlot getLatestReduction() const noexcept { return latestReduction.load (std::memory_order_relaxed); }

    /** Which input the analyser shows; only input 0 has a sidechain. */
    int getInputIndex() const noexcept { return inputIndex.load(); }
    void setInputIndex (int newIndex) noexcept { inputIndex.store (newIndex); }

private:
    using Ring = std::array<float, analysisSize>;

    bool collectSpectrum (Ring& fifo, int& fill, const float* samples, int numSamples, SpectrumFrame::Bins& magnitudes) noexcept;

    // Audio thread writes, the analyser's timer reads: a double buffer with an index flip whose
    // payload is atomic (see SpectrumExchange). prepare and reset write it while no block runs.
    SpectrumExchange exchange;

    // The audio thread stores the block's pair in one store; the meter's and the node's timers
    // load it.
    std::atomic<ReductionSlot> latestReduction{ReductionSlot{}};
    static_assert (std::atomic<ReductionSlot>::is_always_lock_free);

    // The window stores which input the analyser shows; the audio thread loads it once a block.
    std::atomic<int> inputIndex{0};

    // Set by prepare while no block runs, then read by the audio thread.
    float sampleRate = (float) defaultSampleRate;

    // Audio thread only: the transform and the collecting rings.
    RealFft fft{transformOrder};
    juce::dsp::WindowingFunction<float> window{(size_t) analysisSize, juce::dsp::WindowingFunction<float>::blackmanHarris, true};
    Ring outputFifo{}, sidechainFifo{};
    int outputFifoFill = 0, sidechainFifoFill = 0;
    int lastInputIndex = -1;
    bool outputSpectrumReady = false, sidechainSpectrumReady = false;
    // Audio thread; reset() sets it while no block runs.
    std::array<bool, 2> binReductionCleared{{true, true}};

    JUCE_DECLARE_NON_COPYABLE (DisplayAnalysis)
};

} // namespace Sunderix
