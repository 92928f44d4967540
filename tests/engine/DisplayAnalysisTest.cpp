#include <gtest/gtest.h>

#include "engine/DisplayAnalysis.h"

#include <algorithm>
#include <cmath>
#include <vector>

using Sunderix::BandMode;
using Sunderix::DisplayAnalysis;
using Sunderix::SpectrumFrame;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int analysisSize = DisplayAnalysis::analysisSize;

/** A sine that sits exactly on a transform bin, so its peak is that bin. */
std::vector<float> binSine (int bin, float amplitude, int length)
{
    std::vector<float> samples ((size_t) length);

    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] = amplitude * (float) std::sin (2.0 * juce::MathConstants<double>::pi * bin * (double) n / analysisSize);

    return samples;
}

int peakBin (const SpectrumFrame::Bins& bins)
{
    auto best = 0;

    for (int k = 1; k < Sunderix::spectrumNumBins; ++k)
        if (bins[(size_t) k] > bins[(size_t) best])
            best = k;

    return best;
}

const SpectrumFrame& publishedFrame (const DisplayAnalysis& analysis)
{
    const auto& exchange = analysis.getExchange();
    return exchange.frames[(size_t) exchange.publishedFrame.load()];
}

/** A prepared analysis whose analysed input is settled: the first block after a change of
    input only restarts the rings, so that no frame mixes two inputs.
*/
void prepareSettled (DisplayAnalysis& analysis)
{
    analysis.prepare (sampleRate);
    DisplayAnalysis::Block empty;
    analysis.publish (empty);
}

struct Feed
{
    const std::vector<float>& output;
    const std::vector<float>* sidechain = nullptr;
    const float* binReduction = nullptr;
};

/** Publishes the signals in blocks of blockSize, as the processor does after each block. */
void publishInBlocks (DisplayAnalysis& analysis, const Feed& feed, int blockSize)
{
    const auto length = (int) feed.output.size();

    for (int start = 0; start < length; start += blockSize)
    {
        DisplayAnalysis::Block block;
        block.output = feed.output.data() + start;
        block.sidechain = feed.sidechain != nullptr ? feed.sidechain->data() + start : nullptr;
        block.sidechainPeak = feed.sidechain != nullptr ? 0.5f : 0.0f;
        block.numSamples = std::min (blockSize, length - start);
        block.duckingDepth = 0.25f;
        block.inputDuckingDepth = 0.5f;
        block.bandMode = BandMode::fullscale;
        block.binReduction = feed.binReduction;
        analysis.publish (block);
    }
}
} // namespace

TEST (DisplayAnalysis, PublishesOneFramePerTransformLengthWhateverTheBlockSize)
{
    for (const auto blockSize : {1, 37, 512, 2048, 3000})
    {
        SCOPED_TRACE (blockSize);
        DisplayAnalysis analysis;
        prepareSettled (analysis);
        const auto output = binSine (64, 0.5f, 3 * analysisSize + 100);
        publishInBlocks (analysis, {output}, blockSize);

        const auto& exchange = analysis.getExchange();
        EXPECT_EQ (exchange.frameCounter.load(), 3);

        const auto& frame = publishedFrame (analysis);
        EXPECT_EQ (peakBin (frame.outputMagnitudes), 64);
        EXPECT_FLOAT_EQ (frame.sampleRate.load(), (float) sampleRate);
        EXPECT_EQ (exchange.inputBandMode[0].load(), BandMode::fullscale);
        EXPECT_FLOAT_EQ (exchange.currentGain.load(), 0.75f);
        EXPECT_FLOAT_EQ (analysis.getLatestReduction().inputDuckingDepth, 0.5f);
        EXPECT_FLOAT_EQ (analysis.getLatestReduction().duckingDepth, 0.25f);
    }
}

TEST (DisplayAnalysis, WaitsForBothSpectraWhileTheSidechainIsAnalysed)
{
    DisplayAnalysis analysis;
    prepareSettled (analysis);
    const auto output = binSine (64, 0.5f, analysisSize);
    const auto sidechain = binSine (200, 0.5f, analysisSize);

    // The output's ring is half full when the sidechain starts, so the first complete pair is
    // only there once the sidechain's ring fills too.
    publishInBlocks (analysis, {std::vector<float> (output.begin(), output.begin() + analysisSize / 2)}, 256);
    publishInBlocks (analysis, {output, &sidechain}, 256);

    const auto& exchange = analysis.getExchange();
    EXPECT_EQ (exchange.frameCounter.load(), 1);
    EXPECT_EQ (peakBin (publishedFrame (analysis).sidechainMagnitudes), 200);
    EXPECT_EQ (publishedFrame (analysis).sidechainSource.load(), 0);
    EXPECT_FLOAT_EQ (exchange.sidechainPeak.load(), 0.5f);

    // Another analysed input has no sidechain: the spectrum is emptied and frames follow the
    // output alone, from the block after the switch.
    analysis.setInputIndex (1);
    const auto longerOutput = binSine (64, 0.5f, analysisSize + 256);
    const auto longerSidechain = binSine (200, 0.5f, analysisSize + 256);
    publishInBlocks (analysis, {longerOutput, &longerSidechain}, 256);
    EXPECT_EQ (exchange.frameCounter.load(), 2);
    EXPECT_EQ (publishedFrame (analysis).sidechainSource.load(), 1);
    EXPECT_EQ (peakBin (publishedFrame (analysis).sidechainMagnitudes), 0);
    EXPECT_FLOAT_EQ (publishedFrame (analysis).sidechainMagnitudes[200], 0.0f);
    EXPECT_FLOAT_EQ (exchange.sidechainPeak.load(), 0.0f);
}

TEST (DisplayAnalysis, ReductionFollowsTheEngineAndResetClearsEverything)
{
    DisplayAnalysis analysis;
    prepareSettled (analysis);
    std::vector<float> reduction ((size_t) Sunderix::spectrumNumBins, 0.0f);
    reduction[10] = 0.8f;
    const auto output = binSine (64, 0.5f, analysisSize);

    publishInBlocks (analysis, {output, nullptr, reduction.data()}, 512);
    EXPECT_FLOAT_EQ (publishedFrame (analysis).binReduction[10], 0.8f);

    // An idle spectral engine hands over no reduction: both frames end up empty.
    publishInBlocks (analysis, {output}, 512);
    publishInBlocks (analysis, {output}, 512);

    for (const auto& frame : analysis.getExchange().frames)
        EXPECT_FLOAT_EQ (frame.binReduction[10], 0.0f);

    publishInBlocks (analysis, {output, nullptr, reduction.data()}, 512);
    analysis.reset();

    const auto& exchange = analysis.getExchange();

    for (const auto& frame : exchange.frames)
    {
        EXPECT_FLOAT_EQ (frame.binReduction[10], 0.0f);
        EXPECT_FLOAT_EQ (frame.outputMagnitudes[64], 0.0f);
        EXPECT_EQ (frame.sidechainSource.load(), -1);
    }

    EXPECT_FLOAT_EQ (exchange.duckingDepth.load(), 0.0f);
    EXPECT_EQ (exchange.inputBandMode[0].load(), BandMode::spectral);
}
