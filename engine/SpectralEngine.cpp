#include "engine/SpectralEngine.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{
    constexpr float quietThreshold = 0.01f;
    constexpr int quietSamplesForSilence = 220;
    // The squared Hann window at 75 % overlap sums to 1.5: this makes unity gain exact.
    constexpr float overlapAddScale = 2.0f / 3.0f;
} // namespace

SpectralEngine::SpectralEngine()
{
    for (size_t i = 0; i < window.size(); ++i)
        window[i] = (float) ((1.0 - std::cos (2.0 * juce::MathConstants<double>::pi * (double) i / fftSize)) / 2.0);

    broadbandGainRing.fill (1.0f);
}

void SpectralEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    detector.prepare (sampleRate);
    mainDelay.prepare (sampleRate, maximumBlockSize, 2);
    appliedLookaheadMs = 0.0f;
    conditioner.prepare (sampleRate);
    mute.prepare (sampleRate);
    shape.prepareKeepingPoints (sampleRate);
    broadband.prepare (sampleRate);
    gainSmoothing = (float) std::exp (-1.0 / std::max (1.0, sampleRate * 0.5 / 1000.0));
    prepared = true;
    configure (settings);
    reset();
}

void SpectralEngine::reset() noexcept
{
    mainDelay.clear();

    for (auto& ring : inputRing)
        ring.fill (0.0f);

    for (auto& ring : outputRing)
        ring.fill (0.0f);

    sidechainRing.fill (0.0f);
    work.fill (0.0f);
    broadbandGainRing.fill (1.0f);
    conditioner.reset();
    detector.reset();
    mute.reset();
    broadband.reset();
    smoothedGain = 1.0f;
    quietCount = 0;
    sidechainQuiet = false;
    inIndex = 0;
    outReadIndex = 0;
    outWriteIndex = hopSize;
    hopCounter = hopSize;
}

void SpectralEngine::configure (const Settings& newSettings) noexcept
{
    settings = newSettings;
    broadband.setEnabled (settings.enabled && settings.bandMode == bandModeFullscale);
    broadband.configure (settings.duckAmount, settings.attackMs, settings.releaseMs, settings.holdMs, settings.releaseShape);
    mute.configure (settings.muteEnabled, settings.muteLengthMs, settings.lookaheadMs);
}

void SpectralEngine::updateLookahead() noexcept
{
    const auto lookahead = settings.enabled ? std::max (0.0f, settings.lookaheadMs) : 0.0f;

    if (std::abs (lookahead - appliedLookaheadMs) > 0.001f)
    {
        appliedLookaheadMs = lookahead;
        mainDelay.setDelayMs (lookahead);
    }
}

void SpectralEngine::process (juce::AudioBuffer<float>& buffer, const float* sidechain, int numSamples) noexcept
{
    if (! prepared || buffer.getNumChannels() < 1)
        return;

    numSamples = std::min (numSamples, buffer.getNumSamples());
    const auto numMainChannels = std::min (2, buffer.getNumChannels());
    mainDelay.process (buffer.getArrayOfWritePointers(), numMainChannels, numSamples);

    frameSettings = { settings.duckAmount, settings.enabled, settings.bandMode };
    const auto broadbandActive = frameSettings.bandMode == bandModeFullscale && frameSettings.enabled;
    const auto muteActive = settings.muteEnabled && frameSettings.enabled;
    const auto conditionSidechain = conditioner.isActive();

    auto* left = buffer.getWritePointer (0);
    auto* right = numMainChannels > 1 ? buffer.getWritePointer (1) : left;
    auto minGain = 1.0f;
    auto minSmoothed = 1.0f;

    for (int n = 0; n < numSamples; ++n)
    {
        const auto in = (size_t) inIndex;
        inputRing[0][in] = left[n];
        inputRing[1][in] = right[n];

        auto d = 0.0f;

        if (sidechain != nullptr)
            d = conditionSidechain ? conditioner.process (sidechain[n]) : sidechain[n];

        sidechainRing[in] = d;

        if (std::abs (d) < quietThreshold)
        {
            if (++quietCount >= quietSamplesForSilence)
                sidechainQuiet = true;
        }
        else
        {
            quietCount = 0;
            sidechainQuiet = false;
        }

        const auto p = (size_t) ((outReadIndex + n) % outputRingSize);
        auto a = outputRing[0][p];
        auto b = outputRing[1][p];
        outputRing[0][p] = 0.0f;
        outputRing[1][p] = 0.0f;

        // The gain leaves the ring exactly fftSize samples after its sidechain sample came in.
        const auto gain = broadbandActive ? broadband.process (d) : 1.0f;
        const auto delayedGain = broadbandGainRing[in];
        broadbandGainRing[in] = gain;

        if (broadbandActive)
            minGain = std::min (minGain, delayedGain);

        if (smoothedGain > delayedGain)
            smoothedGain = delayedGain;
        else
            smoothedGain += (1.0f - gainSmoothing) * (delayedGain - smoothedGain);

        minSmoothed = std::min (minSmoothed, smoothedGain);
        a *= smoothedGain;
        b *= smoothedGain;

        auto m = 1.0f;

        if (muteActive)
            m = mute.process (d, a);
        else
            mute.skip (a);

        right[n] = m * b;
        left[n] = m * a;

        inIndex = (inIndex + 1) % fftSize;

        if (--hopCounter <= 0)
        {
            runFrame();
            hopCounter = hopSize;
        }
    }

    outReadIndex = (outReadIndex + numSamples) % outputRingSize;

    // Only the main channels are output; the sidechain channels of the buffer keep their level
    // for the analysis that follows.
    if (std::abs (outputGain - 1.0f) > 1.0e-4f)
        for (int c = 0; c < numMainChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), outputGain, numSamples);

    if (broadbandActive)
    {
        inputDuckingDepth = 1.0f - minGain;
        const auto smoothedReduction = 1.0f - minSmoothed;

        for (auto& r : binReduction)
            r = std::max (r, smoothedReduction);

        duckingDepth = std::max (duckingDepth, smoothedReduction);
    }
}

void SpectralEngine::runFrame() noexcept
{
    analyseMain();

    if (frameSettings.enabled)
        analyseSidechain();

    applyBinGains();
    resynthesise();
}

void SpectralEngine::transformRing (const float* ring) noexcept
{
    // Oldest sample first: the ring's write position is the start of the frame.
    for (int k = 0; k < fftSize; ++k)
        work[(size_t) k] = ring[(inIndex + k) % fftSize] * window[(size_t) k];

    std::fill (work.begin() + fftSize, work.end(), 0.0f);
    fft.performRealOnlyForwardTransform (work.data(), true);
}

void SpectralEngine::analyseMain() noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        transformRing (inputRing[c].data());
        std::copy (work.begin(), work.begin() + 2 * numBins, reinterpret_cast<float*> (mainSpectrum[c].data()));
    }
}

void SpectralEngine::analyseSidechain() noexcept
{
    if (frameSettings.bandMode == bandModeFullscale)
    {
        sidechainMagnitudes.fill (0.0f);
    }
    else
    {
        transformRing (sidechainRing.data());

        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            const auto re = work[2 * k];
            const auto im = work[2 * k + 1];
            sidechainMagnitudes[k] = sidechainQuiet ? 0.0f : std::sqrt (re * re + im * im);
        }
    }

    detector.update (0, sidechainMagnitudes.data(), settings.attackMs, settings.releaseMs, settings.holdMs, settings.releaseShape);
}

void SpectralEngine::applyBinGains() noexcept
{
    const auto* weights = weightTable != nullptr ? weightTable->getActive() : nullptr;
    auto largestReduction = 0.0f;
    auto largestActivity = 0.0f;

    for (int k = 0; k < numBins; ++k)
    {
        auto g = detector.getGain (k, frameSettings.enabled, frameSettings.duckAmount);

        if (frameSettings.enabled)
        {
            const auto s = detector.getActivity (0, k) * frameSettings.duckAmount;
            largestActivity = std::max (largestActivity, s);

            if (s > 0.001f)
            {
                const auto w = weights != nullptr ? weights[k] : shape.getWeight (k);
                g *= 1.0f - (1.0f - w) * s;
            }
        }

        g = std::clamp (g, 0.0f, 1.0f);
        const auto bin = (size_t) k;
        mainSpectrum[0][bin] *= g;
        mainSpectrum[1][bin] *= g;
        binReduction[bin] = 1.0f - g;
        largestReduction = std::max (largestReduction, binReduction[bin]);
    }

    duckingDepth = largestReduction;
    inputDuckingDepth = largestActivity;
}

void SpectralEngine::resynthesise() noexcept
{
    for (size_t c = 0; c < 2; ++c)
    {
        const auto* spectrum = reinterpret_cast<const float*> (mainSpectrum[c].data());
        std::copy (spectrum, spectrum + 2 * numBins, work.begin());
        std::fill (work.begin() + 2 * numBins, work.end(), 0.0f);
        fft.performRealOnlyInverseTransform (work.data());

        auto& ring = outputRing[c];

        for (int k = 0; k < fftSize; ++k)
            ring[(size_t) ((outWriteIndex + k) % outputRingSize)] += work[(size_t) k] * window[(size_t) k] * overlapAddScale;
    }

    outWriteIndex = (outWriteIndex + hopSize) % outputRingSize;
}

} // namespace Sunderix
