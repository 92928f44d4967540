/*
 * Conditions the sidechain sample by sample. A non-finite sample is zeroed, and while both filters
 * are off it passes through. Otherwise an input peak follower runs, then the enabled cascades, a
 * DC blocker, an output peak follower, and a gain equal to their ratio. prepare() derives the
 * rate-dependent coefficients, designs both filters and clears state. The setters redesign only on
 * a real change. Each design yields one section, which is copied into all four sections of its
 * cascade, and sectionCount() picks how many of them run.
 */
#include "engine/SidechainConditioner.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

/** Below this the filtered level is treated as silence, which is never amplified. */
constexpr float compensationFloor = 1.0e-6f;

/** The compensation gives back at most 20 dB and never attenuates. */
constexpr float maxCompensation = 10.0f;

// Every section gets identical coefficients, narrowed from double to float here, so a steeper
// slope just runs more copies of the same section.
void setAll (std::array<BiquadSection, 4>& cascade, const SidechainConditioner::Coefficients& c) noexcept
{
    for (auto& section : cascade)
        section.setCoefficients ((float) c.b0, (float) c.b1, (float) c.b2, (float) c.a1, (float) c.a2);
}

float runCascade (std::array<BiquadSection, 4>& cascade, int numSections, float x) noexcept
{
    for (int i = 0; i < numSections; ++i)
        x = cascade[(size_t) i].process (x);

    return x;
}
} // namespace

void SidechainConditioner::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // The blocker pole is 1 - 2π·10/rate, about 0.99869 at 48 kHz. The clamp holds it within [0.9,
    // 0.9999] at extreme rates.
    dcCoef = (float) std::clamp (1.0 - 2.0 * pi * 10.0 / sampleRate, 0.9, 0.9999);
    // A 50 ms time constant: at 48 kHz, exp(-1/2400) ≈ 0.999583.
    levelDecay = (float) std::exp (-1.0 / (0.05 * sampleRate));
    // Redesign comes before reset because the coefficients depend on the rate just stored.
    redesign();
    reset();
}

bool SidechainConditioner::setHighPass (bool enabled, float frequencyHz, FilterSlope slope) noexcept
{
    // The switch is copied on every call without touching the sections, so their state survives
    // toggling.
    hpEnabled = enabled;

    if (std::abs (frequencyHz - hpFreq) > 0.1f || slope != hpSlope)
    {
        hpFreq = frequencyHz;
        hpSlope = slope;
        redesign();
        return true;
    }

    return false;
}

bool SidechainConditioner::setLowPass (bool enabled, float frequencyHz, FilterSlope slope) noexcept
{
    lpEnabled = enabled;

    if (std::abs (frequencyHz - lpFreq) > 0.1f || slope != lpSlope)
    {
        lpFreq = frequencyHz;
        lpSlope = slope;
        redesign();
        return true;
    }

    return false;
}

void SidechainConditioner::redesign() noexcept
{
    setAll (highPass, designHighPass ((double) hpFreq, sampleRate));
    setAll (lowPass, designLowPass ((double) lpFreq, sampleRate));
}

void SidechainConditioner::reset() noexcept
{
    for (auto& section : highPass)
        section.reset();

    for (auto& section : lowPass)
        section.reset();

    dcX1 = 0.0f;
    dcY1 = 0.0f;
    preLevel = 0.0f;
    postLevel = 0.0f;
}

float SidechainConditioner::process (float x) noexcept
{
    if (!std::isfinite (x))
        x = 0.0f;

    // While bypassed, the followers and the DC state are left untouched and resume from their old
    // values.
    if (!isActive())
        return x;

    const float inputMagnitude = std::abs (x);
    // A peak follower: it rises at once and decays with the 50 ms constant.
    preLevel = inputMagnitude > preLevel ? inputMagnitude : preLevel * levelDecay;

    if (hpEnabled)
        x = runCascade (highPass, sectionCount (hpSlope), x);

    if (lpEnabled)
        x = runCascade (lowPass, sectionCount (lpSlope), x);

    // A first-order DC blocker, y[n] = x[n] - x[n-1] + R·y[n-1].
    float y = x - dcX1 + dcCoef * dcY1;
    dcX1 = x;
    dcY1 = y;

    const float outputMagnitude = std::abs (y);
    postLevel = outputMagnitude > postLevel ? outputMagnitude : postLevel * levelDecay;

    // With a pre level of 0.5 and a post level of 0.1, the ratio is 5 (about 14 dB). At a post
    // level of 0.02 it would be 25, which is clamped to 10. At or below 1e-6 no gain is applied.
    if (postLevel > compensationFloor)
        y *= std::clamp (preLevel / postLevel, 1.0f, maxCompensation);

    return y;
}

void SidechainConditioner::process (const float* in, float* out, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        out[i] = process (in[i]);
}

double SidechainConditioner::clampCornerFrequency (double frequencyHz, double rate) noexcept
{
    // At 48 kHz, 30000 Hz becomes 23952 Hz and 0 Hz becomes 1 Hz. This keeps the tan argument
    // below π/2.
    return std::max (std::min (frequencyHz, 0.499 * rate), 1.0);
}

SidechainConditioner::Coefficients SidechainConditioner::designHighPass (double frequencyHz, double rate) noexcept
{
    const double f = clampCornerFrequency (frequencyHz, rate);
    // At f = rate/4, k = tan(π/4) = 1, so n = 1/(2+√2) ≈ 0.2929.
    const double k = std::tan (pi * f / rate);
    const double n = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);

    // The high-pass numerator is n·(1, -2, 1); both designs share this denominator.
    return {n, -2.0 * n, n, 2.0 * (k * k - 1.0) * n, (1.0 - std::sqrt (2.0) * k + k * k) * n};
}

SidechainConditioner::Coefficients SidechainConditioner::designLowPass (double frequencyHz, double rate) noexcept
{
    const double f = clampCornerFrequency (frequencyHz, rate);
    const double k = std::tan (pi * f / rate);
    const double n = 1.0 / (1.0 + std::sqrt (2.0) * k + k * k);
    const double k2n = k * k * n;

    // The low-pass numerator is k²n·(1, 2, 1): with k = 1 that gives 0.2929, 0.5858, 0.2929.
    return {k2n, 2.0 * k2n, k2n, 2.0 * (k * k - 1.0) * n, (1.0 - std::sqrt (2.0) * k + k * k) * n};
}

int SidechainConditioner::sectionCount (FilterSlope slope) noexcept
{
    switch (slope)
    {
        case FilterSlope::db24:
            return 2;
        case FilterSlope::db48:
            return maxSections;
        case FilterSlope::db12:
            break;
    }

    // db12 breaks out of the switch to one section, as does any value not listed.
    return 1;
}
} // namespace Sunderix
