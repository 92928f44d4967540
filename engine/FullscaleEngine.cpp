/*
 * Delays the main channels by the lookahead, then walks the block in stretches of up to 256
 * samples. Each sidechain stretch is zeroed, conditioned or copied into a scratch, and each sample
 * runs through the ducking envelope and, when enabled, the mute window; their product scales both
 * main channels. prepare() must run before process(): it sizes the delay for two channels,
 * reapplies the stored settings and resets. The block's largest reductions are kept for the
 * meters, and the output gain is applied last.
 */
#include "engine/FullscaleEngine.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
void FullscaleEngine::prepare (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    mainDelay.prepare (sampleRate, maximumBlockSize, 2);
    appliedLookaheadMs = 0.0f;
    envelope.prepare (sampleRate);
    conditioner.prepare (sampleRate);
    mute.prepare (sampleRate);
    // Configured after prepare, because the envelope converts its times to samples at the new
    // rate.
    configure (settings);
    reset();
}

void FullscaleEngine::configure (const InputSettings& newSettings) noexcept
{
    settings = newSettings;
    envelope.setEnabled (settings.enabled);
    envelope.configure (settings.duckAmount, settings.attackMs, settings.releaseMs, settings.holdMs, settings.releaseShape);
    mute.configure (settings.muteEnabled, settings.muteLengthMs, settings.lookaheadMs);
}

void FullscaleEngine::reset() noexcept
{
    mainDelay.clear();
    envelope.reset();
    conditioner.reset();
    maxReductionRaw = 0.0f;
    maxReduction = 0.0f;
    mute.reset();
}

void FullscaleEngine::updateLookahead() noexcept
{
    updateLookaheadDelay (mainDelay, appliedLookaheadMs, settings.enabled, settings.lookaheadMs);
}

void FullscaleEngine::process (juce::AudioBuffer<float>& buffer, const float* sidechain, int numSamples) noexcept
{
    if (buffer.getNumChannels() < 1)
        return;

    numSamples = std::min (numSamples, buffer.getNumSamples());
    const auto numMainChannels = std::min (2, buffer.getNumChannels());
    mainDelay.process (buffer.getArrayOfWritePointers(), numMainChannels, numSamples);

    auto* left = buffer.getWritePointer (0);
    auto* right = numMainChannels > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto conditionSidechain = conditioner.isActive();

    // Zeroed each block, so the depths describe this block alone.
    maxReductionRaw = 0.0f;
    maxReduction = 0.0f;
    auto lastMainSample = 0.0f;

    // Stretches no longer than the fixed scratch keep the loop free of allocation.
    for (int start = 0; start < numSamples; start += (int) detectorScratch.size())
    {
        const auto length = std::min ((int) detectorScratch.size(), numSamples - start);
        auto* x = detectorScratch.data();

        // The sidechain is never delayed: the lookahead moves the main signal instead.
        if (sidechain == nullptr)
            std::fill (x, x + length, 0.0f);
        else if (conditionSidechain)
            conditioner.process (sidechain + start, x, length);
        else
            std::copy (sidechain + start, sidechain + start + length, x);

        for (int i = 0; i < length; ++i)
        {
            const auto n = start + i;
            const auto g = envelope.process (x[i]);
            maxReductionRaw = std::max (maxReductionRaw, 1.0f - g);

            auto m = 1.0f;

            // The mute window sees the delayed main sample, before any gain.
            if (settings.muteEnabled)
                m = mute.process (x[i], left[n]);

            const auto gc = std::clamp (g, 0.0f, 1.0f);
            maxReduction = std::max (maxReduction, 1.0f - gc);

            // Pump raises the unducked signal by 6.02 dB and ducks from there.
            const auto k = pumpEnabled ? 2.0f * gc * m : std::min (1.0f, gc * m);

            // Kept before the gain so skip() can hand the mute window the same value it would have
            // seen.
            lastMainSample = left[n];
            left[n] *= k;

            if (right != nullptr)
                right[n] *= k;
        }
    }

    // The mute window remembers the last main sample it would have looked at, before any gain.
    if (!settings.muteEnabled && numSamples > 0)
        mute.skip (lastMainSample);

    // Only the main channels are output; the sidechain channels of the buffer keep their level
    // for the analysis that follows.
    if (std::abs (outputGain - 1.0f) > 1.0e-4f)
        for (int c = 0; c < numMainChannels; ++c)
            juce::FloatVectorOperations::multiply (buffer.getWritePointer (c), outputGain, numSamples);
}

} // namespace Sunderix
