#include "engine/DuckingEnvelope.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{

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

void DuckingEnvelope::configure (float newDuckAmount, float newAttackMs, float newReleaseMs, float newHoldMs, ReleaseShape newReleaseShape) noexcept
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

} // namespace Sunderix
