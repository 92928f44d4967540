/*
 * Turns the published spectrum frames into the analyser's display state. updateBands maps each of
 * the 256 bands onto an inclusive range of FFT bins for the current rate. bandLevel reads a band
 * as one bin or as the RMS of its bins. On each tick, update takes a snapshot of the picture, lets
 * updateValues smooth the output curve, follow or fade the sidechain, and fade both once frames
 * stop. It then bumps pictureVersion only if the snapshot changed. The sidechain shape is held
 * relative to sidechainScale, which carries its overall level.
 */
#include "displays/AnalyzerSpectra.h"

#include "displays/FrequencyAxis.h"
#include "model/TransformSize.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
void AnalyzerSpectra::updateBands (float sampleRate) noexcept
{
    // Each bin covers binWidth Hz, so frequency f falls in bin f / binWidth.
    const auto binWidth = sampleRate / (float) transformSize;
    const auto upperLimit = juce::jmin (sampleRate * 0.5f, FrequencyAxis::maxFrequency);
    constexpr auto last = (float) (numBands - 1);
    constexpr auto maxBin = spectrumNumBins - 1;

    for (int j = 0; j < numBands; ++j)
    {
        // A band's edges lie halfway to its neighbours' centre positions, so adjacent bands meet.
        // For example, band 1 spans positions 0.5/255 to 1.5/255. The first and last bands reach
        // the ends of the axis.
        const auto lowerPosition = j == 0 ? 0.0f : ((float) j - 0.5f) / last;
        const auto upperPosition = j == numBands - 1 ? 1.0f : ((float) j + 0.5f) / last;
        const auto lo = juce::jmax (FrequencyAxis::minFrequency, FrequencyAxis::positionToFrequency (lowerPosition));
        const auto hi = juce::jmin (upperLimit, FrequencyAxis::positionToFrequency (upperPosition));

        // Bin 0 is DC and never belongs to a band.
        auto& band = bands[(size_t) j];
        // firstBin stays within 1..maxBin. lastBin rounds up and is never below firstBin, so a
        // band narrower than a bin still reads one bin.
        band.firstBin = juce::jlimit (1, maxBin, (int) std::floor (lo / binWidth));
        band.lastBin = juce::jmax (band.firstBin, juce::jmin (maxBin, (int) std::ceil (hi / binWidth)));
    }

    // A positive rate here marks the table as built and lets updateValues skip rebuilding while
    // the rate holds.
    bandSampleRate = sampleRate;
}

float AnalyzerSpectra::bandLevel (const SpectrumFrame::Bins& magnitudes, int band) const noexcept
{
    const auto& range = bands[(size_t) band];

    if (range.firstBin >= range.lastBin)
        return magnitudes[(size_t) range.firstBin];

    auto sum = 0.0f;

    for (int k = range.firstBin; k <= range.lastBin; ++k)
    {
        const auto magnitude = magnitudes[(size_t) k];
        sum += magnitude * magnitude;
    }

    // The RMS is taken over the inclusive range. For example, two bins of 3 and 4 give sqrt((9 +
    // 16) / 2), about 3.54.
    return std::sqrt (sum / (float) (range.lastBin - range.firstBin + 1));
}

bool AnalyzerSpectra::Picture::operator== (const Picture& other) const noexcept
{
    return bandSampleRate == other.bandSampleRate && sidechainScale == other.sidechainScale
           && outputBands == other.outputBands && outputLowBins == other.outputLowBins
           && sidechainBands == other.sidechainBands && sidechainLowBins == other.sidechainLowBins;
}

AnalyzerSpectra::Picture AnalyzerSpectra::picture() const noexcept
{
    return {bandSampleRate, sidechainScale, outputBands, outputLowBins, sidechainBands, sidechainLowBins};
}

bool AnalyzerSpectra::update (const SpectrumExchange& exchange, int inputIndex) noexcept
{
    // The snapshot is taken before updateValues, so a rebuilt band table also counts as a change.
    previous = picture();
    const auto hasBands = updateValues (exchange, inputIndex);

    if (!(picture() == previous))
        ++pictureVersion;

    return hasBands;
}

bool AnalyzerSpectra::updateValues (const SpectrumExchange& exchange, int inputIndex) noexcept
{
    // The low bit of publishedFrame picks which of the two frame slots to read.
    const auto& frame = exchange.frames[(size_t) (exchange.publishedFrame.load() & 1)];

    const auto frameSampleRate = frame.sampleRate.load();

    // The table is rebuilt only when the rate moves by more than 0.1 Hz. A frame with rate 0 is
    // ignored, so the last valid table stays.
    if (std::abs (frameSampleRate - bandSampleRate) > 0.1f && frameSampleRate > 0.0f)
        updateBands (frameSampleRate);

    if (bandSampleRate <= 0.0f)
        return false;

    const auto counter = exchange.frameCounter.load();
    const auto source = frame.sidechainSource.load();
    const auto otherInputsSidechain = source >= 0 && source != inputIndex;

    // An unchanged frameCounter means no new frame has arrived since the last tick.
    if (counter != lastFrameCounter)
    {
        lastFrameCounter = counter;
        idleTicks = 0;
        smoothOutput (frame);

        // Only the input the sidechain comes from follows it. For another input's sidechain this
        // curve fades, and a negative source leaves it untouched.
        if (source >= 0 && source == inputIndex)
            updateSidechain (frame);
        else if (otherInputsSidechain)
            decaySidechain();
    }
    else
    {
        ++idleTicks;

        // About 0.8 s without a frame: the engine has stopped publishing, let both curves fall away.
        if (idleTicks > idleHoldTicks)
        {
            decayOutput();
            decaySidechain();
        }
        else if (otherInputsSidechain)
        {
            decaySidechain();
        }
    }

    return true;
}

// This bumps pictureVersion itself because it runs outside update's snapshot comparison.
void AnalyzerSpectra::clearSidechain() noexcept
{
    sidechainBands.fill (0.0f);
    sidechainLowBins.fill (0.0f);
    sidechainScale = 0.0f;
    ++pictureVersion;
}

void AnalyzerSpectra::smoothOutput (const SpectrumFrame& frame) noexcept
{
    const auto& magnitudes = frame.outputMagnitudes;

    for (int j = 0; j < numBands; ++j)
        outputBands[(size_t) j] = smoothToward (outputBands[(size_t) j], bandLevel (magnitudes, j), 0.5f, 0.3f);

    for (int k = 0; k < numLowBins; ++k)
        outputLowBins[(size_t) k] = smoothToward (outputLowBins[(size_t) k], magnitudes[(size_t) k], 0.5f, 0.3f);
}

void AnalyzerSpectra::updateSidechain (const SpectrumFrame& frame) noexcept
{
    const auto& magnitudes = frame.sidechainMagnitudes;
    auto loudest = 0.0f;

    for (int j = 0; j < numBands; ++j)
    {
        // Levels are kept in scratch so that all of them can be divided by the loudest value,
        // which is found over the bands and the low bins.
        sidechainLevels[(size_t) j] = bandLevel (magnitudes, j);
        loudest = juce::jmax (loudest, sidechainLevels[(size_t) j]);
    }

    for (int k = 0; k < numLowBins; ++k)
        loudest = juce::jmax (loudest, magnitudes[(size_t) k]);

    // A frame clearly louder than the held scale renormalises; keeping the larger of the new shape
    // and the old one (rescaled to the new level) lets peaks fall back smoothly instead of snapping.
    if ((loudest > 0.9f * sidechainScale && loudest > 0.01f) || loudest > 0.049999997f)
    {
        // rescale expresses the held shape at the new level. For example, a scale of 0.2 and a
        // loudest of 0.4 give 0.5, so a held peak of 1.0 drops to 0.5 unless the new frame is
        // higher there.
        const auto rescale = sidechainScale / juce::jmax (0.001f, loudest);

        for (int j = 0; j < numBands; ++j)
            sidechainBands[(size_t) j] = juce::jmax (sidechainLevels[(size_t) j] / loudest, sidechainBands[(size_t) j] * rescale);

        for (int k = 0; k < numLowBins; ++k)
            sidechainLowBins[(size_t) k] = juce::jmax (magnitudes[(size_t) k] / loudest, sidechainLowBins[(size_t) k] * rescale);

        sidechainScale = smoothToward (sidechainScale, loudest, 0.5f, 0.35f);
    }
    else
    {
        // A quiet frame keeps the shape and only shrinks the scale, for example 0.1, then 0.065,
        // then about 0.042.
        sidechainScale *= 0.65f;
    }
}

void AnalyzerSpectra::decayOutput() noexcept
{
    // Each tick removes 40 % of the value. smoothToward zeroes it once it falls below 1e-4.
    for (auto& value : outputBands)
        value = smoothToward (value, 0.0f, 0.0f, 0.4f);

    for (auto& value : outputLowBins)
        value = smoothToward (value, 0.0f, 0.0f, 0.4f);
}

void AnalyzerSpectra::decaySidechain() noexcept
{
    sidechainScale = smoothToward (sidechainScale, 0.0f, 0.0f, 0.4f);

    // Once the scale is gone, the shape is wiped as well, so the next sidechain signal starts from
    // a blank shape.
    if (sidechainScale < 0.001f)
    {
        sidechainBands.fill (0.0f);
        sidechainLowBins.fill (0.0f);
    }
}

} // namespace Sunderix
