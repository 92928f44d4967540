/*
 * Collects the output and the sidechain into rings, turns each full ring into magnitudes, and
 * writes them with the block's ducking values into the back frame of the exchange's double buffer.
 * publish() runs once a block: it fills the frame not currently published and flips the published
 * index only once the output spectrum has completed, and the sidechain's too while it is analysed.
 * prepare() and reset() stamp or clear both frames while no block runs.
 */
#include "engine/DisplayAnalysis.h"

#include <algorithm>

namespace Sunderix
{
void DisplayAnalysis::prepare (double newSampleRate) noexcept
{
    sampleRate = (float) newSampleRate;

    for (auto& frame : exchange.frames)
        frame.sampleRate.store (sampleRate);
}

void DisplayAnalysis::reset() noexcept
{
    for (auto& frame : exchange.frames)
        frame.clear();

    binReductionCleared.fill (true);

    exchange.duckingDepth.store (0.0f);
    exchange.inputDuckingDepth[0].store (0.0f);
    exchange.inputBandMode[0].store (BandMode::spectral);
}

// Fills the ring up to analysisSize and, each time it fills, windows, transforms and stores the
// magnitudes scaled by 1 / analysisSize, then starts over at 0. Returns true if at least one
// transform completed; when a block spans several, the last one wins.
bool DisplayAnalysis::collectSpectrum (Ring& fifo, int& fill, const float* samples, int numSamples, SpectrumFrame::Bins& magnitudes) noexcept
{
    auto completed = false;

    for (int n = 0; n < numSamples;)
    {
        const auto count = std::min (numSamples - n, analysisSize - fill);
        std::copy (samples + n, samples + n + count, fifo.data() + fill);
        fill += count;
        n += count;

        if (fill == analysisSize)
        {
            auto* frame = fft.getSamples();
            std::copy (fifo.begin(), fifo.end(), frame);
            window.multiplyWithWindowingTable (frame, (size_t) analysisSize);
            fft.forward();
            fft.getMagnitudes (frame);

            // Only analysisSize / 2 + 1 bins are kept, which the static_assert ties to the
            // exchange's bin count.
            for (size_t k = 0; k < (size_t) spectrumNumBins; ++k)
                magnitudes.set (k, frame[k] * (1.0f / (float) analysisSize));

            completed = true;
            fill = 0;
        }
    }

    return completed;
}

void DisplayAnalysis::publish (const Block& block) noexcept
{
    latestReduction.store ({block.inputDuckingDepth, block.duckingDepth}, std::memory_order_relaxed);

    // The back frame: the one the window is not reading, so it can be filled without tearing.
    const auto w = 1 - exchange.publishedFrame.load();
    auto& frame = exchange.frames[(size_t) w];
    frame.sampleRate.store (sampleRate);

    exchange.duckingDepth.store (block.duckingDepth);
    exchange.inputDuckingDepth[0].store (block.inputDuckingDepth);
    exchange.inputBandMode[0].store (block.bandMode);

    // A frame whose reduction is already all zero need not be cleared again every block.
    auto& reductionCleared = binReductionCleared[(size_t) w];

    if (block.binReduction != nullptr)
    {
        frame.binReduction.copyFrom (block.binReduction);
        reductionCleared = false;
    }
    else if (!reductionCleared)
    {
        frame.binReduction.fill (0.0f);
        reductionCleared = true;
    }

    if (collectSpectrum (outputFifo, outputFifoFill, block.output, block.numSamples, frame.outputMagnitudes))
        outputSpectrumReady = true;

    const auto source = inputIndex.load();

    // lastInputIndex starts at -1, so the first block also clears. A change of input drops
    // half-filled rings and unfinished spectra, so the next published frame holds only the new
    // input's data.
    if (source != lastInputIndex)
    {
        lastInputIndex = source;
        outputFifo.fill (0.0f);
        sidechainFifo.fill (0.0f);
        outputFifoFill = 0;
        sidechainFifoFill = 0;
        outputSpectrumReady = false;
        sidechainSpectrumReady = false;
        frame.sidechainMagnitudes.fill (0.0f);
    }

    frame.sidechainSource.store (source);

    // Only input 0 has a sidechain; for any other input the peak published is 0.
    const auto sidechainAnalysed = source == 0 && block.sidechain != nullptr;
    auto peak = 0.0f;

    if (sidechainAnalysed)
    {
        if (collectSpectrum (sidechainFifo, sidechainFifoFill, block.sidechain, block.numSamples, frame.sidechainMagnitudes))
            sidechainSpectrumReady = true;

        peak = block.sidechainPeak;
    }

    exchange.sidechainPeak.store (peak);
    exchange.currentGain.store (1.0f - block.duckingDepth);

    // With no sidechain to wait for, the output spectrum alone completes a frame.
    if (outputSpectrumReady && (sidechainSpectrumReady || !sidechainAnalysed))
    {
        exchange.publishedFrame.store (w);
        exchange.frameCounter.fetch_add (1);
        outputSpectrumReady = false;
        sidechainSpectrumReady = false;
    }
}

} // namespace Sunderix
