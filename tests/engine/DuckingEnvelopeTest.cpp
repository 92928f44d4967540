#include <gtest/gtest.h>

#include "engine/DuckingEnvelope.h"

#include <cmath>
#include <limits>
#include <vector>

using Sunderix::DuckingEnvelope;
using Sunderix::ReleaseShape;

namespace
{
DuckingEnvelope makeEnvelope (double sampleRate, float duckAmount, float attackMs, float releaseMs, float holdMs, int releaseShape = 0)
{
    DuckingEnvelope envelope;
    envelope.prepare (sampleRate);
    envelope.setEnabled (true);
    envelope.configure (duckAmount, attackMs, releaseMs, holdMs, static_cast<ReleaseShape> (releaseShape));
    return envelope;
}

/** Ducks with a loud sidechain, then feeds silence up to the first sample in which the
    gain aims at unity again: the first sample of the hold, or of the release without hold.
    Returns that sample's gain.
*/
float duckThenWaitForRecovery (DuckingEnvelope& envelope, int loudSamples = 100)
{
    for (int i = 0; i < loudSamples; ++i)
        envelope.process (0.5f);

    for (int i = 0; i < 100000; ++i)
    {
        const float g = envelope.process (0.0f);

        if (envelope.getTarget() == 1.0f)
            return g;
    }

    ADD_FAILURE() << "the gain never started to recover";
    return -1.0f;
}

/** The six release curves in double precision. */
double closedFormCurve (int shape, double h)
{
    switch (shape)
    {
        case 1:
            return (1.0 - std::exp (-4.0 * h)) / (1.0 - std::exp (-4.0));
        case 2:
            return std::log10 (1.0 + 9.0 * h);
        case 3:
            return h * h * (3.0 - 2.0 * h);
        case 4:
            return h < 0.3 ? 0.0 : (h - 0.3) / 0.7;
        case 5:
            return std::pow ((1.0 - std::exp (-10.0 * h)) / (1.0 - std::exp (-10.0)), 0.7);
        default:
            return h;
    }
}
} // namespace

TEST (DuckingEnvelope, AttackIsInstantUpToATenthOfAMillisecondAndOnePoleAbove)
{
    struct Case
    {
        float attackMs;
        bool instant;
    };

    for (const auto c : {Case{0.0f, true}, Case{0.1f, true}, Case{0.2f, false}, Case{1.0f, false}})
    {
        auto envelope = makeEnvelope (48000.0, 0.5f, c.attackMs, 100.0f, 0.0f);

        if (c.instant)
        {
            EXPECT_EQ (envelope.getAttackCoef(), 0.0f) << c.attackMs;
            EXPECT_EQ (envelope.process (0.5f), 0.5f) << c.attackMs;
            continue;
        }

        const double coef = std::exp (-1.0 / (c.attackMs * 0.001 * 48000.0));
        EXPECT_NEAR (envelope.getAttackCoef(), coef, 1.0e-6) << c.attackMs;

        // One-pole approach from unity toward the ducked level 0.5: g[k] = 0.5 + 0.5 c^k.
        for (int k = 1; k <= 50; ++k)
            EXPECT_NEAR (envelope.process (0.5f), 0.5 + 0.5 * std::pow (coef, k), 1.0e-5) << c.attackMs << " ms, sample " << k;
    }
}

TEST (DuckingEnvelope, HoldKeepsTheDuckedGainAndTheReleaseStartsOnItsLastSample)
{
    auto envelope = makeEnvelope (48000.0, 0.5f, 0.0f, 10.0f, 10.0f);
    ASSERT_EQ (envelope.getHoldSamples(), 480);
    ASSERT_EQ (envelope.getReleaseSamples(), 480);

    // Recovery sample 1 is the first with the detector at or below 0.01.
    EXPECT_EQ (duckThenWaitForRecovery (envelope), 0.5f);
    EXPECT_TRUE (envelope.isHolding());

    for (int j = 2; j < 480; ++j)
    {
        ASSERT_EQ (envelope.process (0.0f), 0.5f) << "hold sample " << j;
        ASSERT_TRUE (envelope.isHolding()) << "hold sample " << j;
    }

    EXPECT_FLOAT_EQ (envelope.process (0.0f), 0.5f + 0.5f / 480.0f);
    EXPECT_FALSE (envelope.isHolding());
    EXPECT_TRUE (envelope.isReleasing());
}

TEST (DuckingEnvelope, ReleaseReturnsFromWhereItBeganWhenTheDepthChangesMeanwhile)
{
    auto envelope = makeEnvelope (48000.0, 0.5f, 0.0f, 10.0f, 10.0f);
    duckThenWaitForRecovery (envelope);

    // Deeper and longer settings during the hold: the hold runs on, and the release starts
    // from the gain it finds (0.5), over the new length.
    envelope.configure (0.9f, 0.0f, 20.0f, 10.0f, ReleaseShape::linear);

    for (int j = 2; j < 480; ++j)
        ASSERT_EQ (envelope.process (0.0f), 0.5f) << "hold sample " << j;

    EXPECT_FLOAT_EQ (envelope.process (0.0f), 0.5f + 0.5f / 960.0f);
    EXPECT_FLOAT_EQ (envelope.process (0.0f), 0.5f + 0.5f * 2.0f / 960.0f);
}

TEST (DuckingEnvelope, DetectionDuringTheReleaseReturnsToTheAttackAndRestartsTheHold)
{
    auto envelope = makeEnvelope (48000.0, 0.5f, 0.0f, 10.0f, 10.0f);
    duckThenWaitForRecovery (envelope);

    // Hold samples 1 to 480, then release samples up to 600 in all.
    for (int j = 2; j < 600; ++j)
        envelope.process (0.0f);

    ASSERT_TRUE (envelope.isReleasing());
    ASSERT_GT (envelope.getGain(), 0.5f);

    EXPECT_EQ (envelope.process (0.5f), 0.5f);
    EXPECT_FALSE (envelope.isHolding());
    EXPECT_FALSE (envelope.isReleasing());

    // The next recovery gets the full hold again.
    EXPECT_EQ (duckThenWaitForRecovery (envelope, 1), 0.5f);
    EXPECT_TRUE (envelope.isHolding());

    for (int j = 2; j < 480; ++j)
        ASSERT_EQ (envelope.process (0.0f), 0.5f) << "hold sample " << j;

    EXPECT_GT (envelope.process (0.0f), 0.5f);
}

TEST (DuckingEnvelope, ReleaseLastsReleaseSamplesAndEndsAtUnity)
{
    struct Case
    {
        double sampleRate;
        float releaseMs;
        int samples;
    };

    for (const auto c : {Case{44100.0, 35.0f, 1543}, Case{44100.0, 0.01f, 1}, Case{48000.0, 10.0f, 480}})
    {
        auto envelope = makeEnvelope (c.sampleRate, 0.5f, 0.0f, c.releaseMs, 0.0f);
        ASSERT_EQ (envelope.getReleaseSamples(), c.samples) << c.releaseMs;

        // Release sample 1 is the first quiet sample with the detector at or below 0.01.
        float g = duckThenWaitForRecovery (envelope);

        for (int j = 2; j <= c.samples; ++j)
        {
            ASSERT_LT (g, 1.0f) << c.releaseMs << " ms, release sample " << j - 1;
            g = envelope.process (0.0f);
        }

        EXPECT_EQ (g, 1.0f) << c.releaseMs;
        EXPECT_FALSE (envelope.isReleasing()) << c.releaseMs;
    }
}

TEST (DuckingEnvelope, ReleaseCurvesMatchTheirClosedForms)
{
    for (int shape = 0; shape <= 5; ++shape)
    {
        EXPECT_EQ (DuckingEnvelope::releaseCurve (static_cast<ReleaseShape> (shape), 0.0f), 0.0f) << shape;

        for (const float h : {0.25f, 0.5f, 0.75f})
            EXPECT_NEAR (DuckingEnvelope::releaseCurve (static_cast<ReleaseShape> (shape), h), closedFormCurve (shape, h), 2.0e-6) << "shape " << shape << ", h " << h;
    }

    // Hold+Release stays flat for the first 30 % of the release.
    for (const float h : {0.05f, 0.2f, 0.29f})
        EXPECT_EQ (DuckingEnvelope::releaseCurve (ReleaseShape::holdRelease, h), 0.0f) << h;

    // Unknown indices are linear.
    for (const int shape : {-1, 6, 100})
        EXPECT_EQ (DuckingEnvelope::releaseCurve (static_cast<ReleaseShape> (shape), 0.4f), 0.4f) << shape;
}

TEST (DuckingEnvelope, ReleaseFollowsTheChosenCurveFromWhereItBegan)
{
    // 1 ms at 100 kHz: a release of exactly 100 samples, so release sample j is at h = j / 100.
    for (int shape = 0; shape <= 5; ++shape)
    {
        auto envelope = makeEnvelope (100000.0, 0.6f, 0.0f, 1.0f, 0.0f, shape);
        ASSERT_EQ (envelope.getReleaseSamples(), 100);

        std::vector<float> gains{duckThenWaitForRecovery (envelope)};

        for (int j = 2; j <= 75; ++j)
            gains.push_back (envelope.process (0.0f));

        const double start = 1.0 - 0.6f;

        for (const int j : {1, 25, 50, 75})
            EXPECT_NEAR (gains[(size_t) j - 1], start + (1.0 - start) * closedFormCurve (shape, j / 100.0), 2.0e-6) << "shape " << shape << ", release sample " << j;
    }
}

TEST (DuckingEnvelope, TwoHundredTwentyQuietSamplesEndADetection)
{
    // At 44.1 kHz the 10 ms decay would take a single 0.02 peak about 306 samples to reach
    // 0.01; the quiet count ends the detection at the 220th quiet sample instead.
    auto envelope = makeEnvelope (44100.0, 0.5f, 0.0f, 0.01f, 0.0f);

    EXPECT_EQ (envelope.process (0.02f), 0.5f);

    for (int k = 1; k < 220; ++k)
        ASSERT_EQ (envelope.process (0.0f), 0.5f) << "quiet sample " << k;

    // Until then the detector follows its 10 ms decay.
    EXPECT_NEAR (envelope.getLevel(), 0.02 * std::exp (-219.0 / 441.0), 1.0e-7);

    EXPECT_EQ (envelope.process (0.0f), 1.0f);
    EXPECT_EQ (envelope.getLevel(), 0.0f);
}

TEST (DuckingEnvelope, SidechainBelowTheThresholdNeverTriggers)
{
    for (const float amplitude : {0.005f, 0.0099f})
    {
        auto envelope = makeEnvelope (44100.0, 1.0f, 0.0f, 35.0f, 0.0f);

        for (int i = 0; i < 44100; ++i)
        {
            const float x = (i % 2 == 0) ? amplitude : -amplitude;
            ASSERT_EQ (envelope.process (x), 1.0f) << amplitude << ", sample " << i;
        }
    }
}

TEST (DuckingEnvelope, FullDepthDucksToExactSilence)
{
    struct Case
    {
        float duckAmount;
        float ducked;
    };

    for (const auto c : {Case{0.98f, 1.0f - 0.98f}, Case{0.99f, 0.0f}, Case{0.995f, 0.0f}, Case{1.0f, 0.0f}})
    {
        auto envelope = makeEnvelope (48000.0, c.duckAmount, 0.0f, 35.0f, 0.0f);
        EXPECT_EQ (envelope.process (1.0f), c.ducked) << c.duckAmount;
    }

    // With a one-pole attack the gain never passes through (0, 0.001): it is snapped to 0.
    auto envelope = makeEnvelope (48000.0, 1.0f, 1.0f, 35.0f, 0.0f);
    int firstZero = -1;

    for (int i = 0; i < 1000 && firstZero < 0; ++i)
    {
        const float g = envelope.process (1.0f);
        ASSERT_TRUE (g == 0.0f || g >= 0.001f) << "sample " << i << ", gain " << g;

        if (g == 0.0f)
            firstZero = i;
    }

    // exp(-1/48)^k falls below 0.001 after about 332 samples.
    EXPECT_NEAR (firstZero, 331, 2);
}

TEST (DuckingEnvelope, DisabledReturnsUnityAndFreezesTheState)
{
    auto envelope = makeEnvelope (48000.0, 0.5f, 0.0f, 10.0f, 10.0f);
    duckThenWaitForRecovery (envelope);

    for (int j = 2; j <= 100; ++j)
        envelope.process (0.0f);

    ASSERT_TRUE (envelope.isHolding());

    envelope.setEnabled (false);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (envelope.process (i % 2 == 0 ? 0.9f : 0.0f), 1.0f);

    EXPECT_EQ (envelope.getGain(), 0.5f);
    EXPECT_EQ (envelope.getLevel(), 0.0f);
    EXPECT_TRUE (envelope.isHolding());

    // The hold resumes where it stopped: 380 samples remain, the last of them starts the release.
    envelope.setEnabled (true);

    for (int j = 101; j < 480; ++j)
        ASSERT_EQ (envelope.process (0.0f), 0.5f) << "hold sample " << j;

    EXPECT_GT (envelope.process (0.0f), 0.5f);
}

TEST (DuckingEnvelope, DepthBelowOneThousandthBypasses)
{
    for (const float duckAmount : {0.0f, 0.0009f})
    {
        auto envelope = makeEnvelope (48000.0, 0.5f, 0.0f, 35.0f, 0.0f);
        envelope.process (0.5f);
        ASSERT_EQ (envelope.getGain(), 0.5f);
        const float levelBefore = envelope.getLevel();

        envelope.configure (duckAmount, 0.0f, 35.0f, 0.0f, ReleaseShape::linear);
        EXPECT_EQ (envelope.process (0.8f), 1.0f) << duckAmount;
        EXPECT_EQ (envelope.getGain(), 1.0f) << duckAmount;
        EXPECT_EQ (envelope.getLevel(), levelBefore) << duckAmount;
    }

    // 0.001 itself is a (very shallow) duck.
    auto envelope = makeEnvelope (48000.0, 0.001f, 0.0f, 35.0f, 0.0f);
    EXPECT_EQ (envelope.process (0.5f), 1.0f - 0.001f);
}

TEST (DuckingEnvelope, NonFiniteSidechainCountsAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    // 10 ms of signal, a 2 ms burst of bad samples, 60 ms of silence, then 10 ms of signal.
    std::vector<float> input;

    for (int i = 0; i < 480; ++i)
        input.push_back (0.5f);

    for (int i = 0; i < 96; ++i)
        input.push_back (i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf));

    input.resize (input.size() + 2880, 0.0f);
    input.resize (input.size() + 480, 0.5f);

    auto envelope = makeEnvelope (48000.0, 0.8f, 1.0f, 20.0f, 5.0f, 1);
    auto reference = makeEnvelope (48000.0, 0.8f, 1.0f, 20.0f, 5.0f, 1);
    std::vector<float> gains;

    for (const float x : input)
    {
        const float g = envelope.process (x);
        ASSERT_TRUE (std::isfinite (g));
        ASSERT_TRUE (std::isfinite (envelope.getLevel()));
        ASSERT_EQ (g, reference.process (std::isfinite (x) ? x : 0.0f));
        gains.push_back (g);
    }

    // Fully recovered during the silence, and ducking again on the new signal.
    EXPECT_EQ (gains[480 + 96 + 2879], 1.0f);
    EXPECT_NEAR (gains.back(), 0.2f, 1.0e-3);
}
