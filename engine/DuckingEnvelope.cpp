#include "engine/DuckingEnvelope.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{
/** Detector level above which the sidechain counts as active. */
constexpr float detectionThreshold = 0.01f;

/** Consecutive quiet samples (5 ms at 44.1 kHz) that end a detection at once, instead of
    waiting for the detector's 10 ms decay to fall below the threshold.
*/
constexpr int quietSamplesToReset = 220;

/** Milliseconds to samples, truncated toward zero. Absurd settings are limited so that the
    conversion to int stays defined; every setting the parameters allow is far inside.
*/
int truncatedSamples (float ms, double sampleRate) noexcept
{
    const double samples = (double) ms * sampleRate / 1000.0;

    if (!std::isfinite (samples))
        return 0;

    return (int) std::clamp (samples, -1.0e9, 1.0e9);
}
} // namespace

void DuckingEnvelope::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    levelDecay = (float) std::exp (-1.0 / (0.01 * sampleRate));
    reset();
}

void DuckingEnvelope::reset() noexcept
{
    level = 0.0f;
    gain = 1.0f;
    target = 1.0f;
    holding = false;
    releasing = false;
    holdCounter = 0;
    releaseCounter = 0;
    releaseStartGain = 1.0f;
    quietCount = 0;
}

void DuckingEnvelope::setEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled;
}

void DuckingEnvelope::configure (float newDuckAmount, float newAttackMs, float newReleaseMs, float newHoldMs, int newReleaseShape) noexcept
{
    duckAmount = newDuckAmount;
    attackMs = newAttackMs;
    releaseMs = newReleaseMs;
    holdMs = newHoldMs;
    releaseShape = newReleaseShape;

    // Up to a tenth of a millisecond the attack is a jump; the float comparison keeps 0.1 itself instant.
    if (attackMs > 0.1f)
    {
        const auto attackSamples = (float) ((double) attackMs * 0.001 * sampleRate);
        attackCoef = std::exp (-1.0f / attackSamples);
    }
    else
    {
        attackCoef = 0.0f;
    }

    holdSamples = truncatedSamples (holdMs, sampleRate);
    releaseSamples = std::max (1, truncatedSamples (releaseMs, sampleRate));
}

float DuckingEnvelope::process (float x) noexcept
{
    if (!enabled)
        return 1.0f;

    if (duckAmount < 0.001f)
    {
        gain = 1.0f;
        return 1.0f;
    }

    const float a = std::isfinite (x) ? std::abs (x) : 0.0f;

    level = a > level ? a : level * levelDecay;

    if (a < detectionThreshold)
    {
        // The count stops once the reset has happened, so hours of silence cannot overflow it.
        if (quietCount < quietSamplesToReset && ++quietCount == quietSamplesToReset)
            level = 0.0f;
    }
    else
    {
        quietCount = 0;
    }

    if (level > detectionThreshold)
        target = duckAmount >= 0.99f ? 0.0f : 1.0f - duckAmount;
    else
        target = 1.0f;

    target = std::min (target, 1.0f);

    if (gain > target)
    {
        holding = false;
        releasing = false;
        holdCounter = holdSamples;
        releaseCounter = 0;

        if (attackCoef > 0.0f)
            gain = (1.0f - attackCoef) * target + attackCoef * gain;
        else
            gain = target;
    }
    else if (gain < target)
    {
        recover();
    }

    gain = std::max (std::min (gain, 1.0f), 0.0f);

    // A full-depth duck ends in true silence rather than a one-pole tail that never gets there.
    if (target == 0.0f && gain < 0.001f)
        gain = 0.0f;

    return gain;
}

void DuckingEnvelope::recover() noexcept
{
    if (!holding && !releasing && holdSamples > 0)
    {
        holding = true;
        holdCounter = holdSamples;
    }

    if (holding)
    {
        --holdCounter;

        if (holdCounter > 0)
            return;

        // The hold ends in this sample, which is also the release's first.
        releaseStartGain = gain;
        holding = false;
        releasing = true;
        releaseCounter = 0;
    }
    else if (!releasing)
    {
        releaseStartGain = gain;
        releasing = true;
        releaseCounter = 0;
    }

    ++releaseCounter;
    const float h = (float) releaseCounter / (float) releaseSamples;

    if (h >= 1.0f)
    {
        gain = 1.0f;
        releasing = false;
    }
    else
    {
        // Always back toward unity from where the release began, even if the depth changed since.
        gain = releaseStartGain + (1.0f - releaseStartGain) * releaseCurve (releaseShape, h);
    }
}

float DuckingEnvelope::releaseCurve (int shapeIndex, float h) noexcept
{
    switch (shapeIndex)
    {
        case 1:
            return (1.0f - std::exp (-4.0f * h)) / (1.0f - std::exp (-4.0f));
        case 2:
            return std::log (1.0f + 9.0f * h) / std::log (10.0f);
        case 3:
            return h * h * (3.0f - 2.0f * h);
        case 4:
            return h < 0.3f ? 0.0f : (h - 0.3f) / 0.7f;
        case 5:
            return std::pow ((1.0f - std::exp (-10.0f * h)) / (1.0f - std::exp (-10.0f)), 0.7f);
        default:
            return h;
    }
}
} // namespace Sunderix
