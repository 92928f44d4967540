/*
 * Implements the mute window as a per-sample state machine. prepare() derives the fade, the
 * detector decay and the fullscale cooldown from the rate, and configure() turns the mute length
 * and lookahead into a window length. Call configure() after prepare(), because it reads the
 * stored rate. process() cleans both samples and runs the variant's path: a peak follower on the
 * sidechain, an onset test on an upward crossing, a spectral-only delay, a zero-crossing search
 * and then the gain ramp. The paths share the level, search and mute state; prevSample is written
 * last on every sample.
 */
#include "engine/MuteWindow.h"
#include "model/TransformSize.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
namespace
{
/** Longest mute window and longest cooldown, in samples. */
constexpr int maximumSamples = 1000000;

/** Sidechain level that counts as an onset when crossed from below. */
constexpr float onsetThreshold = 0.01f;

/** Spectral variant: the sidechain must fall below this before another onset counts. */
constexpr float rearmThreshold = 0.001f;

/** Main-signal magnitude quiet enough to start the mute without waiting for a crossing. */
constexpr float silenceThreshold = 0.001f;

/** Samples to wait for a zero crossing before muting anyway. */
constexpr int searchTimeout = 64;

/** Spectral variant: the engine's analysis delay, which the search waits out. */
constexpr int spectralDelaySamples = transformSize;

/** A sample count, truncated toward zero and limited to [0, limit]; a negative or non-finite
    result behaves exactly like an empty window.
*/
int truncatedSamples (double samples, int limit) noexcept
{
    // The negated comparison sends zero, negatives and NaN to 0, since any comparison with NaN is
    // false.
    if (!(samples > 0.0))
        return 0;

    // The comparison is made in double before the cast, so a result beyond int range becomes the
    // limit instead of overflowing the conversion.
    return samples >= (double) limit ? limit : (int) samples;
}

float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

MuteWindow::MuteWindow (Variant variantToUse) noexcept
    : variant (variantToUse)
{
}

void MuteWindow::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // 0.5 ms gives 24 samples at 48 kHz; at 44.1 kHz, 22.05 truncates to 22.
    fadeSamples = truncatedSamples (sampleRate * 0.5 / 1000.0, maximumSamples);
    // A one-pole decay with a 10 ms time constant: at 48 kHz, exp(-1/480) ≈ 0.99792 per sample.
    levelDecay = (float) std::exp (-1.0 / (0.01 * sampleRate));

    // Only the fullscale variant gets a cooldown (2400 samples at 48 kHz); the spectral one leaves
    // it at 0.
    if (variant == Variant::fullscale)
        cooldownSamples = truncatedSamples (sampleRate * 50.0 / 1000.0, maximumSamples);
}

void MuteWindow::configure (bool muteEnabled, float muteLengthMs, float lookaheadMs) noexcept
{
    const bool wasEnabled = enabled;
    enabled = muteEnabled;
    // For example, 5 ms of lookahead plus 10 ms of mute at 48 kHz gives 720 samples. A mute
    // already running keeps its remaining count but ramps against the new length.
    lengthSamples = truncatedSamples ((double) (lookaheadMs + muteLengthMs) * sampleRate / 1000.0, maximumSamples);

    if (!enabled)
    {
        muting = false;
        remaining = 0;
        gain = 1.0f;
        level = 0.0f;
        prevLevel = 0.0f;

        switch (variant)
        {
            case Variant::fullscale:
                cooldown = 0;
                break;
            case Variant::spectral:
                pending = false;
                pendingCounter = 0;
                searching = false;
                timeout = 0;
                rearmed = true;
                break;
        }
    }
    else if (!wasEnabled)
    {
        // Switching on from off restarts the follower at zero, so the first sidechain level above
        // the onset threshold counts as a crossing from below.
        level = 0.0f;
        prevLevel = 0.0f;
    }
}

void MuteWindow::reset() noexcept
{
    muting = false;
    remaining = 0;
    gain = 1.0f;
    level = 0.0f;
    prevLevel = 0.0f;
    searching = false;

    switch (variant)
    {
        case Variant::fullscale:
            cooldown = 0;
            break;
        case Variant::spectral:
            pending = false;
            pendingCounter = 0;
            timeout = 0;
            rearmed = true;
            break;
    }
}

float MuteWindow::process (float sidechainSample, float mainSample) noexcept
{
    // Non-finite input is zeroed before it reaches the follower or the crossing test.
    const float x = finiteOrZero (sidechainSample);
    const float s = finiteOrZero (mainSample);

    const float m = variant == Variant::fullscale ? processFullscale (x, s)
                                                  : processSpectral (x, s);
    // This is written after the variant has run, so that searchZeroCrossing() compares the current
    // sample with the previous one.
    prevSample = s;
    return m;
}

void MuteWindow::skip (float mainSample) noexcept
{
    // This keeps the crossing test aligned when the engine skips process(), so a later search
    // compares against the latest main sample.
    prevSample = finiteOrZero (mainSample);
}

float MuteWindow::processFullscale (float x, float s) noexcept
{
    // The cooldown counts down before the onset test, so the sample on which it reaches 0 can
    // already arm.
    if (cooldown > 0)
        --cooldown;

    followLevel (x);

    // An onset is the level crossing 0.01 from below while idle; during a mute, a search or a
    // cooldown, crossings are ignored.
    if (level >= onsetThreshold && prevLevel < onsetThreshold && !muting && !searching && cooldown == 0)
    {
        searching = true;
        timeout = searchTimeout;
    }

    prevLevel = level;

    if (searching)
        searchZeroCrossing (s);

    if (muting)
        advanceMute();

    return std::min (gain, 1.0f);
}

float MuteWindow::processSpectral (float x, float s) noexcept
{
    followLevel (x);

    bool mayArm = true;

    // After an onset the follower must decay below 0.001 first. From a peak of 1 with the 10 ms
    // decay, that takes about 69 ms of silence.
    if (!rearmed)
    {
        if (level < rearmThreshold)
            rearmed = true;
        else
            mayArm = false;
    }

    if (mayArm && level >= onsetThreshold && prevLevel < onsetThreshold && !muting && !pending && !searching)
    {
        pending = true;
        rearmed = false;
        // The decrement below also runs on the arming sample, so the search starts on the 2048th
        // call counting that sample.
        pendingCounter = spectralDelaySamples;
    }

    if (pending)
    {
        --pendingCounter;

        if (pendingCounter <= 0)
        {
            pending = false;
            searching = true;
            timeout = searchTimeout;
        }
    }

    if (searching)
        searchZeroCrossing (s);

    prevLevel = level;

    if (muting)
        advanceMute();

    return std::min (gain, 1.0f);
}

void MuteWindow::followLevel (float x) noexcept
{
    const float a = std::abs (x);
    level = a > level ? a : level * levelDecay;
}

void MuteWindow::searchZeroCrossing (float s) noexcept
{
    const bool crossed = (prevSample >= 0.0f && s < 0.0f) || (prevSample < 0.0f && s >= 0.0f);

    // The timeout is decremented before the test, so the 64th searched sample starts the mute at
    // the latest. A zero sample counts as positive in the crossing test.
    --timeout;

    if (crossed || std::abs (s) < silenceThreshold || timeout <= 0)
    {
        searching = false;
        muting = true;
        remaining = lengthSamples;
    }
}

void MuteWindow::advanceMute() noexcept
{
    // Worked example with t=720 and f=24: r from 720 down to 697 fades 1.0 to about 0.042, r from
    // 696 to 25 gives 0, and r from 24 down to 1 rises 0 to about 0.958. Then the mute ends at
    // gain 1. When t < 2f the first branch wins. With t=0 the mute lasts one sample at gain 1.
    const int f = std::max (1, fadeSamples);
    const int t = lengthSamples;
    const int r = remaining;

    if (r > t - f)
        gain = 1.0f - (float) (t - r) / (float) f;
    else if (r > f)
        gain = 0.0f;
    else
        gain = 1.0f - (float) r / (float) f;

    remaining = r - 1;

    if (remaining <= 0)
    {
        muting = false;
        gain = 1.0f;

        // Each fullscale mute is followed by a cooldown before the next onset can arm.
        if (variant == Variant::fullscale)
            cooldown = cooldownSamples;
    }
}
} // namespace Sunderix
