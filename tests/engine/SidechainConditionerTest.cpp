/*
 * Tests BiquadSection and the SidechainConditioner chain. The chain has high-pass and low-pass
 * Butterworth cascades of 1, 2 or 4 sections, a DC blocker, pre- and post-filter level followers,
 * and a compensation gain. The gain lifts the filtered signal by at most 20 dB and never lowers
 * it. Reference paths are rebuilt from the public designHighPass and designLowPass coefficients
 * and the conditioner's getDcCoef, so compensation can be measured against the uncompensated
 * output sample by sample. Gains are measured by projection onto a sine and compared with the
 * analog Butterworth magnitude at the prewarped frequency.
 */
#include <gtest/gtest.h>

#include "engine/BiquadSection.h"
#include "engine/SidechainConditioner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include <vector>

using Sunderix::BiquadSection;
using Sunderix::FilterSlope;
using Sunderix::SidechainConditioner;

namespace
{
constexpr double pi = 3.141592653589793238462643383279502884;

float sineSample (double amplitude, double frequency, double sampleRate, int index)
{
    return (float) (amplitude * std::sin (2.0 * pi * frequency * index / sampleRate));
}

/** Amplitude of the sine at `frequency` in the output of `processor`, fed a unit sine: half a
    second to settle, then a projection onto sine and cosine over 100 ms, a whole number of
    periods for every frequency used here.
*/
double measureGain (const std::function<float (float)>& processor, double frequency, double sampleRate)
{
    const int settle = (int) (0.5 * sampleRate);
    const int measure = (int) (0.1 * sampleRate);
    double sinSum = 0.0, cosSum = 0.0;

    for (int i = 0; i < settle + measure; ++i)
    {
        const double phase = 2.0 * pi * frequency * i / sampleRate;
        const double y = processor ((float) std::sin (phase));

        if (i >= settle)
        {
            sinSum += y * std::sin (phase);
            cosSum += y * std::cos (phase);
        }
    }

    // For y = A sin(phase + φ) over whole periods, each sum is A·N/2 times the sine or cosine of
    // φ, so 2·hypot/N gives A back. At 48 kHz, N is 4800, which is 50, 100 or 200 whole periods at
    // 500 Hz, 1 kHz and 2 kHz.
    return 2.0 * std::hypot (sinSum, cosSum) / measure;
}

/** Magnitude of one bilinear-transform Butterworth section: the analog formula at the
    prewarped frequency ratio, which the prewarping makes exact at the corner.
*/
double butterworthSection (bool highPass, double frequency, double corner, double sampleRate)
{
    // At the corner the ratio is 1 and a section passes 1/sqrt(2). An octave above, a low-pass
    // ratio near 2 gives about 1/sqrt(17) ≈ 0.24; the high-pass uses the inverse ratio through the
    // -4 power.
    const double ratio = std::tan (pi * frequency / sampleRate) / std::tan (pi * corner / sampleRate);
    return 1.0 / std::sqrt (1.0 + std::pow (ratio, highPass ? -4.0 : 4.0));
}

// The design is one second-order section, so all four get the same coefficients, narrowed from
// double to float as the chain would use them.
std::array<BiquadSection, 4> makeCascade (const SidechainConditioner::Coefficients& c)
{
    std::array<BiquadSection, 4> cascade;

    for (auto& section : cascade)
        section.setCoefficients ((float) c.b0, (float) c.b1, (float) c.b2, (float) c.a1, (float) c.a2);

    return cascade;
}

/** The conditioner's filters and DC blocker without the level compensation. */
struct UncompensatedChain
{
    // numSectionsToUse picks how many of the four identical sections run, matching the
    // conditioner's slope.
    UncompensatedChain (const SidechainConditioner::Coefficients& design, int numSectionsToUse, float dcCoefToUse)
        : cascade (makeCascade (design))
        , numSections (numSectionsToUse)
        , dcCoef (dcCoefToUse)
    {
    }

    float process (float x)
    {
        for (int i = 0; i < numSections; ++i)
            x = cascade[(size_t) i].process (x);

        // One-pole DC blocker y = x - x1 + dcCoef·y1, with its own state kept after the sections.
        const float y = x - dcX1 + dcCoef * dcY1;
        dcX1 = x;
        dcY1 = y;
        return y;
    }

    std::array<BiquadSection, 4> cascade;
    int numSections;
    float dcCoef;
    float dcX1 = 0.0f, dcY1 = 0.0f;
};

SidechainConditioner makeConditioner (double sampleRate)
{
    SidechainConditioner conditioner;
    conditioner.prepare (sampleRate);
    return conditioner;
}

/** Peaks of the level followers, the input and the output over the last samples of a sine. */
struct Levels
{
    float pre = 0.0f, post = 0.0f, input = 0.0f, output = 0.0f;
};

// Keeps the maxima over the final lastSamples samples only, after the filters and followers have
// settled.
Levels runSine (SidechainConditioner& conditioner, double amplitude, double frequency, double sampleRate, int numSamples, int lastSamples)
{
    Levels levels;

    for (int i = 0; i < numSamples; ++i)
    {
        const float x = sineSample (amplitude, frequency, sampleRate, i);
        const float y = conditioner.process (x);

        if (i >= numSamples - lastSamples)
        {
            levels.pre = std::max (levels.pre, conditioner.getPreLevel());
            levels.post = std::max (levels.post, conditioner.getPostLevel());
            levels.input = std::max (levels.input, std::abs (x));
            levels.output = std::max (levels.output, std::abs (y));
        }
    }

    return levels;
}
} // namespace

TEST (BiquadSection, StartsAsPassThroughAndRunsTheDifferenceEquation)
{
    BiquadSection section;

    for (int i = 0; i < 64; ++i)
    {
        const float x = sineSample (0.7, 1234.5, 48000.0, i) + (i % 5 == 0 ? 0.3f : 0.0f);
        // A default-built section gives its input back exactly, not merely within rounding.
        ASSERT_EQ (section.process (x), x);
    }

    // Against the direct-form recurrence y[n] = b0 x[n] + b1 x[n-1] + b2 x[n-2] - a1 y[n-1] - a2 y[n-2].
    const double b0 = 0.5, b1 = 0.25, b2 = 0.125, a1 = -0.5, a2 = 0.25;
    section.reset();
    section.setCoefficients ((float) b0, (float) b1, (float) b2, (float) a1, (float) a2);

    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;

    for (int i = 0; i < 64; ++i)
    {
        // An impulse at sample 0 and another of -0.5 at sample 10 exercise both the feed-forward
        // and feedback terms.
        const double x = i == 0 ? 1.0 : (i == 10 ? -0.5 : 0.0);
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        EXPECT_NEAR (section.process ((float) x), y, 1.0e-6) << "sample " << i;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
    }

    section.reset();
    // After reset, no history is left to feed the feedback terms, so zero input gives exactly
    // zero.
    EXPECT_EQ (section.process (0.0f), 0.0f);
}

TEST (SidechainConditioner, CascadesFollowTheButterworthMagnitude)
{
    const double sampleRate = 48000.0, corner = 1000.0;

    for (const bool highPass : {true, false})
    {
        const auto design = highPass ? SidechainConditioner::designHighPass (corner, sampleRate)
                                     : SidechainConditioner::designLowPass (corner, sampleRate);

        // Each second-order section adds 12 dB/oct, so 1, 2 and 4 sections give 12, 24 and 48.
        for (const int sections : {1, 2, 4}) // 12, 24 and 48 dB/oct
        {
            for (const double frequency : {corner / 2.0, corner, corner * 2.0})
            {
                auto cascade = makeCascade (design);
                const double measured = measureGain ([&] (float x)
                                                     {
                                                         for (int i = 0; i < sections; ++i)
                                                             x = cascade[(size_t) i].process (x);
                                                         return x; },
                                                     frequency,
                                                     sampleRate);

                // The cascade's magnitude is one section's magnitude raised to the number of
                // sections.
                const double expected = std::pow (butterworthSection (highPass, frequency, corner, sampleRate), sections);
                EXPECT_NEAR (measured / expected, 1.0, 1.0e-4)
                    << (highPass ? "high-pass " : "low-pass ") << 12 * sections << " dB/oct at " << frequency << " Hz";
            }
        }
    }
}

TEST (SidechainConditioner, SlopeIndexSetsTheSectionsRunInTheChain)
{
    struct Case
    {
        bool highPass;
        int slope;
        int sections;
    };

    const double sampleRate = 48000.0;

    // Slope indices 0, 1 and 2 run 1, 2 and 4 sections; the out-of-range indices 3 and -1 fall
    // back to one section.
    for (const auto c : {Case{true, 0, 1}, Case{true, 1, 2}, Case{true, 2, 4}, Case{true, 3, 1}, Case{true, -1, 1}, Case{false, 0, 1}, Case{false, 1, 2}, Case{false, 2, 4}})
    {
        auto conditioner = makeConditioner (sampleRate);

        if (c.highPass)
            conditioner.setHighPass (true, 1000.0f, static_cast<FilterSlope> (c.slope));
        else
            conditioner.setLowPass (true, 1000.0f, static_cast<FilterSlope> (c.slope));

        // At the corner every section passes 1/sqrt(2); the DC blocker adds well under 0.1 % at 1 kHz.
        const auto levels = runSine (conditioner, 0.5, 1000.0, sampleRate, 9600, 48);
        // Normalises post/pre by the expected corner loss; for example, 4 sections expect
        // sqrt(0.5)^4 = 0.25.
        EXPECT_NEAR (levels.post / levels.pre / std::pow (std::sqrt (0.5), c.sections), 1.0, 0.01)
            << (c.highPass ? "high-pass" : "low-pass") << ", slope index " << c.slope;
    }
}

TEST (SidechainConditioner, DcBlockerPoleFollowsTheSampleRateAndStaysInRange)
{
    struct Case
    {
        double sampleRate;
        float dcCoef;
    };

    // The two extreme rates expect 0.9 and 0.9999, the ends of the range the pole is held to.
    for (const auto c : {Case{8000.0, 0.99215f}, Case{44100.0, 0.99858f}, Case{48000.0, 0.99869f}, Case{100.0, 0.9f}, Case{1.0e6, 0.9999f}})
    {
        const auto conditioner = makeConditioner (c.sampleRate);
        EXPECT_NEAR (conditioner.getDcCoef(), c.dcCoef, 5.0e-6) << c.sampleRate;
        // The followers decay with a 50 ms time constant: at 48 kHz, exp(-1/2400) ≈ 0.99958 per
        // sample.
        EXPECT_NEAR (conditioner.getLevelDecay(), std::exp (-1.0 / (0.05 * c.sampleRate)), 1.0e-7) << c.sampleRate;
    }
}

TEST (SidechainConditioner, CompensationIsUnityWhenTheFilterLeavesTheSignalAlone)
{
    auto conditioner = makeConditioner (48000.0);
    // A 20 Hz high-pass barely touches a 1 kHz sine, so both the level ratio and the output ratio
    // should stay at 1.
    conditioner.setHighPass (true, 20.0f, FilterSlope::db12);

    const auto levels = runSine (conditioner, 0.5, 1000.0, 48000.0, 24000, 480);

    EXPECT_NEAR (levels.post / levels.pre, 1.0f, 1.0e-3);
    EXPECT_NEAR (levels.output / levels.input, 1.0f, 1.0e-3);
}

TEST (SidechainConditioner, CompensationGivesBackAtMostTwentyDecibels)
{
    const double sampleRate = 48000.0;
    auto conditioner = makeConditioner (sampleRate);
    conditioner.setHighPass (true, 2000.0f, FilterSlope::db48);

    // Four sections match db48, and using the conditioner's own pole keeps the DC blocker
    // identical.
    UncompensatedChain reference (SidechainConditioner::designHighPass (2000.0, sampleRate), 4, conditioner.getDcCoef());
    int compared = 0;

    for (int i = 0; i < (int) (0.3 * sampleRate); ++i)
    {
        const float x = sineSample (0.5, 100.0, sampleRate, i);
        const float y = conditioner.process (x);
        const float uncompensated = reference.process (x);

        // The first 20 ms (960 samples) are skipped while the followers settle.
        if (i < (int) (0.02 * sampleRate))
            continue;

        // 100 Hz through a 2 kHz 48 dB/oct high-pass: only the start-up transient is left.
        ASSERT_GT (conditioner.getPostLevel(), 1.0e-6f) << "sample " << i;
        ASSERT_LT (conditioner.getPostLevel(), 0.01f * conditioner.getPreLevel()) << "sample " << i;
        // Restoring levels this far apart would need more than 100 times the gain, so the output
        // is the uncompensated chain times 10, the 20 dB ceiling.
        ASSERT_FLOAT_EQ (y, 10.0f * uncompensated) << "sample " << i;
        ++compared;
    }

    // 0.3 s at 48 kHz is 14400 samples; 13440 of them remain after the skipped start.
    EXPECT_GT (compared, 10000);
}

TEST (SidechainConditioner, CompensationNeverAttenuates)
{
    // The edges of a 20 Hz square wave overshoot through the high-pass and the DC blocker, so the
    // filtered level mostly exceeds the input's; the output is then the filtered signal as it is.
    const double sampleRate = 48000.0;
    auto conditioner = makeConditioner (sampleRate);
    conditioner.setHighPass (true, 20.0f, FilterSlope::db12);

    UncompensatedChain reference (SidechainConditioner::designHighPass (20.0, sampleRate), 1, conditioner.getDcCoef());
    int louder = 0;

    for (int i = 0; i < 9600; ++i)
    {
        // Halves of 1200 samples give a 2400-sample period, 20 Hz at 48 kHz.
        const float x = (i / 1200) % 2 == 0 ? 0.5f : -0.5f;
        const float y = conditioner.process (x);
        const float filtered = reference.process (x);

        if (conditioner.getPostLevel() > conditioner.getPreLevel())
        {
            // When the filtered level exceeds the input level, no gain is applied at all.
            ASSERT_EQ (y, filtered) << "sample " << i;
            ++louder;
        }
        else
        {
            // Otherwise the compensated output is at least as large as the filtered one.
            ASSERT_GE (std::abs (y), std::abs (filtered)) << "sample " << i;
        }
    }

    // More than half of the 9600 samples, confirming that the louder branch is the usual one here.
    EXPECT_GT (louder, 4800);
}

TEST (SidechainConditioner, WithBothFiltersOffTheSamplePassesUntouched)
{
    auto conditioner = makeConditioner (48000.0);
    EXPECT_FALSE (conditioner.isActive());

    const auto runAndCompare = [&conditioner]
    {
        for (int i = 0; i < 4800; ++i)
        {
            // A DC offset the blocker would remove, peaks the compensation would lift.
            const float x = 0.3f + sineSample (0.2, 50.0, 48000.0, i);
            ASSERT_EQ (conditioner.process (x), x) << "sample " << i;
        }
    };

    runAndCompare();

    conditioner.setHighPass (true, 2000.0f, FilterSlope::db48);
    conditioner.setLowPass (true, 5000.0f, FilterSlope::db24);
    EXPECT_TRUE (conditioner.isActive());

    // A hundred milliseconds of input (480 samples) puts state into the filters and followers, so
    // the next comparison is not trivially equal.
    for (int i = 0; i < 480; ++i)
        conditioner.process (sineSample (0.5, 100.0, 48000.0, i));

    EXPECT_NE (conditioner.process (0.3f), 0.3f);

    // Turning off one filter leaves the chain active; only with both off does it pass samples
    // unchanged again, even with the state built up above.
    conditioner.setHighPass (false, 2000.0f, FilterSlope::db48);
    EXPECT_TRUE (conditioner.isActive());
    conditioner.setLowPass (false, 5000.0f, FilterSlope::db24);
    EXPECT_FALSE (conditioner.isActive());

    runAndCompare();
}

TEST (SidechainConditioner, RedesignsOnlyOnARealChange)
{
    struct Case
    {
        bool highPass;
        float frequency;
        int slope;
        bool redesigns;
    };

    // From the initial corners, 100 Hz (high-pass) and 10 kHz (low-pass), slope index 0.
    for (const auto c : {Case{true, 100.05f, 0, false},
                         Case{true, 99.95f, 0, false},
                         Case{true, 100.2f, 0, true},
                         Case{true, 99.8f, 0, true},
                         Case{true, 100.0f, 1, true},
                         Case{false, 10000.05f, 0, false},
                         Case{false, 10000.2f, 0, true},
                         Case{false, 10000.0f, 2, true}})
    {
        // Each case starts from a fresh conditioner at the initial corners.
        auto conditioner = makeConditioner (48000.0);
        const bool redesigned = c.highPass ? conditioner.setHighPass (true, c.frequency, static_cast<FilterSlope> (c.slope))
                                           : conditioner.setLowPass (true, c.frequency, static_cast<FilterSlope> (c.slope));

        EXPECT_EQ (redesigned, c.redesigns) << c.frequency << " Hz, slope index " << c.slope;
        EXPECT_TRUE (conditioner.isActive()) << "the switch is copied either way";

        const float stored = c.highPass ? conditioner.getHighPassFrequency() : conditioner.getLowPassFrequency();
        const auto storedSlope = (int) (c.highPass ? conditioner.getHighPassSlope() : conditioner.getLowPassSlope());
        // The stored corner changes only on a redesign; a change under the threshold keeps the old
        // value, while the switch and the slope are stored either way.
        EXPECT_EQ (stored, c.redesigns ? c.frequency : (c.highPass ? 100.0f : 10000.0f)) << c.frequency;
        EXPECT_EQ (storedSlope, c.slope);
    }

    // Small steps are measured against the last design, so they cannot creep by unnoticed.
    auto conditioner = makeConditioner (48000.0);
    // 100.06 is within the threshold of the initial 100 Hz, so nothing is redesigned and 100 stays
    // stored. 100.12 is then 0.12 away from that stored design, although only 0.06 from the last
    // request, so it redesigns.
    EXPECT_FALSE (conditioner.setHighPass (true, 100.06f, FilterSlope::db12));
    EXPECT_TRUE (conditioner.setHighPass (true, 100.12f, FilterSlope::db12));
    EXPECT_FALSE (conditioner.setHighPass (true, 100.12f, FilterSlope::db12));
}

TEST (SidechainConditioner, CornerIsLimitedBelowNyquist)
{
    // 0.499 × 32000 = 15968 is the upper limit, and 1 Hz is the lower one.
    EXPECT_NEAR (SidechainConditioner::clampCornerFrequency (20000.0, 32000.0), 15968.0, 1.0e-9);
    EXPECT_EQ (SidechainConditioner::clampCornerFrequency (0.2, 48000.0), 1.0);
    EXPECT_EQ (SidechainConditioner::clampCornerFrequency (1000.0, 48000.0), 1000.0);

    const auto clamped = SidechainConditioner::designLowPass (20000.0, 32000.0);
    const auto atLimit = SidechainConditioner::designLowPass (0.499 * 32000.0, 32000.0);

    // The coefficients must match exactly, which shows the clamp happens before the design and not
    // after it.
    for (const auto& [a, b] : {std::pair{clamped.b0, atLimit.b0}, std::pair{clamped.b1, atLimit.b1}, std::pair{clamped.b2, atLimit.b2}, std::pair{clamped.a1, atLimit.a1}, std::pair{clamped.a2, atLimit.a2}})
    {
        EXPECT_EQ (a, b);
        EXPECT_TRUE (std::isfinite (a));
    }

    // The chain designs with the clamped corner too: a 20 kHz low-pass at 32 kHz is the 15968 Hz one.
    auto tooHigh = makeConditioner (32000.0);
    auto limit = makeConditioner (32000.0);
    // The requested 20000 Hz is stored and run as the clamped 15968 Hz, so both chains give
    // identical samples.
    tooHigh.setLowPass (true, 20000.0f, FilterSlope::db48);
    limit.setLowPass (true, 15968.0f, FilterSlope::db48);

    for (int i = 0; i < 3200; ++i)
    {
        const float x = sineSample (0.5, 3000.0, 32000.0, i) + sineSample (0.2, 12000.0, 32000.0, i);
        const float y = tooHigh.process (x);
        ASSERT_TRUE (std::isfinite (y)) << "sample " << i;
        ASSERT_EQ (y, limit.process (x)) << "sample " << i;
    }
}

TEST (SidechainConditioner, NonFiniteSamplesCountAsSilence)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();

    auto conditioner = makeConditioner (48000.0);
    auto reference = makeConditioner (48000.0);

    // The reference gets each bad sample replaced by 0.0 and must match exactly.
    for (auto* c : {&conditioner, &reference})
    {
        c->setHighPass (true, 200.0f, FilterSlope::db24);
        c->setLowPass (true, 5000.0f, FilterSlope::db48);
    }

    // 20 ms of sine, 2 ms of bad samples, then 20 ms of sine again.
    for (int i = 0; i < 2016; ++i)
    {
        // Samples 960 to 1055 are bad, 96 samples or 2 ms at 48 kHz, cycling through NaN, +inf and
        // -inf.
        const bool bad = i >= 960 && i < 1056;
        const float x = bad ? (i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf)) : sineSample (0.5, 1000.0, 48000.0, i);

        const float y = conditioner.process (x);
        ASSERT_TRUE (std::isfinite (y)) << "sample " << i;
        ASSERT_TRUE (std::isfinite (conditioner.getPreLevel()) && std::isfinite (conditioner.getPostLevel())) << "sample " << i;
        ASSERT_EQ (y, reference.process (bad ? 0.0f : x)) << "sample " << i;
    }

    // Back to normal: the 1 kHz sine passes both filters with its level restored.
    EXPECT_NEAR (conditioner.getPreLevel(), 0.5f, 0.01f);
    EXPECT_GT (conditioner.getPostLevel(), 0.3f);
}
