/*
 * Streams a mono or stereo source at one rate out at another. fillPending appends raw samples to
 * pending, low-passing them first when the rate goes down. Each channel's Lagrange interpolator
 * consumes them at ratio source samples per output sample, and the output is low-passed when the
 * rate goes up. The first readNext primes the interpolators and drops delayCompensation outputs.
 * Filter and interpolator state carries across calls, so blocks must be read front to back.
 */
#include "render/SidechainResampler.h"

#include <cmath>

namespace Sunderix
{
SidechainResampler::SidechainResampler (SampleSource& sourceToUse, double sourceRate, double targetRate, int maximumBlockSize)
    : source (sourceToUse)
    , ratio (sourceRate / targetRate)
    , numChannels (sourceToUse.getNumChannels())
    , filterBefore (sourceRate > targetRate)
    , filterAfter (sourceRate < targetRate)
    , interpolators ((size_t) numChannels)
    , filters ((size_t) numChannels)
{
    jassert (numChannels >= 1 && numChannels <= 2);

    // The interpolator may use one sample more than the ratio predicts; a few spare samples
    // guarantee that a block never runs short.
    const auto capacity = (int) std::ceil ((double) maximumBlockSize * ratio) + 16;
    pending.setSize (numChannels, capacity);
    pending.clear();

    // For 44100 into 48000 the cutoff is 0.42 × 44100 ≈ 18522 Hz, and the filters run at 48000 Hz
    // on the interpolator's output.
    const auto cutoffHz = 0.42 * std::min (sourceRate, targetRate);

    for (auto& chain : filters)
        designLowPass (chain, filterBefore ? sourceRate : targetRate, cutoffHz);

    const auto filterRate = filterBefore ? sourceRate : targetRate;
    // Equal rates leave both flags false, so the filters never run and nothing is dropped.
    delayCompensation = filterBefore || filterAfter ? (int) std::round (lowPassDelaySeconds (cutoffHz, filterRate) * targetRate) : 0;
}

double SidechainResampler::lowPassDelaySeconds (double cutoffHz, double filterRate)
{
    auto sumOfInverseQ = 0.0;

    // For eight sections the sum of 2cos(angle), which is 1/q, comes to about 10.20; dividing it
    // by the prewarped angular cutoff gives the delay in seconds.
    for (int k = 0; k < numFilterSections; ++k)
        sumOfInverseQ += 2.0 * std::cos (juce::MathConstants<double>::pi * (2.0 * k + 1.0) / (4.0 * numFilterSections));

    const auto analogueCutoff = 2.0 * filterRate * std::tan (juce::MathConstants<double>::pi * cutoffHz / filterRate);
    return sumOfInverseQ / analogueCutoff;
}

void SidechainResampler::designLowPass (FilterChain& chain, double sampleRate, double cutoffHz)
{
    // The eight pole pairs of a 16th-order Butterworth: flat pass band, 96 dB per octave.
    for (int k = 0; k < numFilterSections; ++k)
    {
        const auto angle = juce::MathConstants<double>::pi * (2.0 * k + 1.0) / (4.0 * numFilterSections);
        const auto q = 1.0 / (2.0 * std::cos (angle));
        chain[(size_t) k].setCoefficients (juce::IIRCoefficients::makeLowPass (sampleRate, cutoffHz, q));
    }
}

void SidechainResampler::applyChain (FilterChain& chain, float* samples, int numSamples) noexcept
{
    for (auto& section : chain)
        section.processSamples (samples, numSamples);
}

bool SidechainResampler::fillPending (int needed)
{
    // Only the shortfall is read, appended behind the samples the interpolators have not consumed
    // yet; needed must not exceed pending's capacity.
    if (pendingCount >= needed)
        return true;

    const auto toRead = needed - pendingCount;
    std::array<float*, 2> tail{};

    for (int c = 0; c < numChannels; ++c)
        tail[(size_t) c] = pending.getWritePointer (c, pendingCount);

    if (!source.readNext (tail.data(), toRead))
        return false;

    // Filtering only the fresh samples keeps each chain's state continuous across calls.
    if (filterBefore)
        for (int c = 0; c < numChannels; ++c)
            applyChain (filters[(size_t) c], tail[(size_t) c], toRead);

    pendingCount = needed;
    return true;
}

bool SidechainResampler::prime()
{
    // Two samples pushed at unity speed fill the interpolator's history, so that its next
    // output lands exactly on source sample 0 instead of two samples before it.
    if (!fillPending (2))
        return false;

    std::array<float, 2> discarded{};

    for (int c = 0; c < numChannels; ++c)
    {
        auto& interpolator = interpolators[(size_t) c];
        interpolator.reset();
        interpolator.process (1.0, pending.getReadPointer (c), discarded.data(), 2);
    }

    // The two history samples are consumed, so the rest shift to the front.
    for (int c = 0; c < numChannels; ++c)
        std::copy (pending.getReadPointer (c, 2), pending.getReadPointer (c, pendingCount), pending.getWritePointer (c));

    pendingCount -= 2;
    // Set before the drop loop, since readNext below would otherwise call prime again.
    primed = true;

    // The low-pass delays everything by about delayCompensation output samples: dropping that
    // many brings the output back onto the source's timeline.
    juce::AudioBuffer<float> dropped (numChannels, 1);

    for (int i = 0; i < delayCompensation; ++i)
        if (!readNext (dropped.getArrayOfWritePointers(), 1))
            return false;

    return true;
}

bool SidechainResampler::readNext (float* const* destination, int numSamples)
{
    if (!primed && !prime())
        return false;

    // A margin of 4 over the ratio's prediction covers the interpolator's extra sample, capped at
    // pending's size; 512 samples at 0.91875 need 475.
    const auto needed = juce::jmin (pending.getNumSamples(), (int) std::ceil ((double) numSamples * ratio) + 4);

    if (!fillPending (needed))
        return false;

    auto used = 0;

    for (int c = 0; c < numChannels; ++c)
    {
        // Every channel's interpolator runs at the same ratio from the same position, so each
        // consumes the same count and the last one's value stands for all.
        used = interpolators[(size_t) c].process (ratio, pending.getReadPointer (c), destination[c], numSamples);

        if (filterAfter)
            applyChain (filters[(size_t) c], destination[c], numSamples);
    }

    jassert (used <= pendingCount);

    // Unconsumed samples move to the front so the next fillPending appends after them.
    if (used > 0)
        for (int c = 0; c < numChannels; ++c)
            std::copy (pending.getReadPointer (c, used), pending.getReadPointer (c, pendingCount), pending.getWritePointer (c));

    pendingCount -= used;
    return true;
}

} // namespace Sunderix
