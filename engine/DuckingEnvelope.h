#pragma once

#include "model/DefaultSampleRate.h"
#include "model/ParameterChoices.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
/** The broadband gain computer. Fed one conditioned sidechain sample at a time, it returns
    the gain (0 to 1) for the matching main sample: a fast peak detector decides whether the
    sidechain is active, the gain moves toward the ducked level with the attack time, holds
    there for the hold time once the sidechain is quiet, and then returns to unity along one
    of six release curves over the release time.

    Plain values only: nothing here allocates, and every call is real-time safe.
*/
class DuckingEnvelope
{
public:
    /** Stores the sample rate, derives the detector's 10 ms decay from it and returns to idle.
        The times are converted to samples by configure(), so configure again after a change
        of rate.
    */
    void prepare (double newSampleRate) noexcept;

    /** Returns to idle with unity gain; the settings are kept. */
    void reset() noexcept;

    /** While disabled, process() returns 1 and the running state stays where it is. */
    void setEnabled (bool shouldBeEnabled) noexcept;

    /** Depth (0 to 1), attack, release and hold in ms, and the release curve.
        The running state is kept, so a change takes effect from the next sample on.
    */
    void configure (float newDuckAmount, float newAttackMs, float newReleaseMs, float newHoldMs, ReleaseShape newReleaseShape) noexcept;

    /** One sidechain sample in, the gain for this sample out. A non-finite sample counts as
        silence, so bad input cannot leave the detector stuck.
    */
    float process (float x) noexcept;

    /** Release curve number shapeIndex at h in [0, 1): 0 at h = 0, rising to 1 at h = 1.
        0 linear, 1 exponential, 2 logarithmic, 3 S-curve, 4 hold then linear, 5 punch; any
        other index is linear.
    */
    static float releaseCurve (ReleaseShape shape, float h) noexcept;

    bool isEnabled() const noexcept { return enabled; }
    float getGain() const noexcept { return gain; }
    float getTarget() const noexcept { return target; }
    float getLevel() const noexcept { return level; }
    float getLevelDecay() const noexcept { return levelDecay; }
    float getAttackCoef() const noexcept { return attackCoef; }
    int getHoldSamples() const noexcept { return holdSamples; }
    int getReleaseSamples() const noexcept { return releaseSamples; }
    bool isHolding() const noexcept { return holding; }
    bool isReleasing() const noexcept { return releasing; }

private:
    void recover() noexcept;

    bool enabled = false;
    double sampleRate = defaultSampleRate;
    float duckAmount = 1.0f;
    float attackMs = 0.0f, releaseMs = 100.0f, holdMs = 0.0f;
    ReleaseShape releaseShape = ReleaseShape::exponential;

    float level = 0.0f;
    float levelDecay = 0.9995f;
    float gain = 1.0f;
    float target = 1.0f;
    float attackCoef = 0.0f;
    int holdSamples = 0, holdCounter = 0;
    int releaseSamples = 100, releaseCounter = 0;
    float releaseStartGain = 1.0f;
    bool holding = false, releasing = false;
    int quietCount = 0;
};

//==============================================================================
// The per-sample path lives here so that the engines' sample loops can inline it.
namespace DuckingEnvelopeDetail
{
/** Detector level above which the sidechain counts as active. */
constexpr float detectionThreshold = 0.01f;

/** Consecutive quiet samples (5 ms at 44.1 kHz) that end a detection at once, instead of
    waiting for the detector's 10 ms decay to fall below the threshold.
*/
constexpr int quietSamplesToReset = 220;
} // namespace DuckingEnvelopeDetail

inline float DuckingEnvelope::process (float x) noexcept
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

    if (a < DuckingEnvelopeDetail::detectionThreshold)
    {
        // The count stops once the reset has happened, so hours of silence cannot overflow it.
        if (quietCount < DuckingEnvelopeDetail::quietSamplesToReset && ++quietCount == DuckingEnvelopeDetail::quietSamplesToReset)
            level = 0.0f;
    }
    else
    {
        quietCount = 0;
    }

    if (level > DuckingEnvelopeDetail::detectionThreshold)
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

inline void DuckingEnvelope::recover() noexcept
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

inline float DuckingEnvelope::releaseCurve (ReleaseShape shape, float h) noexcept
{
    switch (shape)
    {
        case ReleaseShape::exponential:
            return (1.0f - std::exp (-4.0f * h)) / (1.0f - std::exp (-4.0f));
        case ReleaseShape::logarithmic:
            return std::log (1.0f + 9.0f * h) / std::log (10.0f);
        case ReleaseShape::sCurve:
            return h * h * (3.0f - 2.0f * h);
        case ReleaseShape::holdRelease:
            return h < 0.3f ? 0.0f : (h - 0.3f) / 0.7f;
        case ReleaseShape::punch:
            return std::pow ((1.0f - std::exp (-10.0f * h)) / (1.0f - std::exp (-10.0f)), 0.7f);
        case ReleaseShape::linear:
            break;
    }

    return h;
}

} // namespace Sunderix
