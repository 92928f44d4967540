/*
 * Unit tests for SpectralDetector that feed hand-built magnitude frames one update at a time. They
 * pin the release curve values and check which bins a loud frame marks for full reduction. They
 * also check the attack blend per frame, the hold-then-release timing, and that a frame with no
 * bin over the trigger level starts nothing. Timing follows 512-sample frames: at 48 kHz that is
 * 93.75 frames per second.
 */
#include <gtest/gtest.h>

#include "engine/SpectralDetector.h"

#include <array>
#include <cmath>

using Sunderix::ReleaseShape;
using Sunderix::SpectralDetector;

namespace
{
using Magnitudes = std::array<float, SpectralDetector::numBins>;

// Builds a frame of zeros with the listed (bin, magnitude) pairs set; a bin listed twice keeps its
// last value.
Magnitudes frameWith (std::initializer_list<std::pair<int, float>> bins)
{
    Magnitudes m{};

    for (auto [bin, value] : bins)
        m[(size_t) bin] = value;

    return m;
}

const Magnitudes silence{};
} // namespace

TEST (SpectralDetector, ReleaseCurvesDifferFromTheBroadbandOnes)
{
    // Each expected value is that shape's closed form written out at h; shape 9 is past the named
    // shapes and, like shape 0, must return h unchanged.
    const struct
    {
        int shape;
        float h, expected;
    } cases[] = {
        {0, 0.5f, 0.5f},
        {1, 0.5f, (1.0f - std::exp (-2.5f)) / (1.0f - std::exp (-5.0f))},
        {4, 0.5f, (1.0f - std::exp (-2.5f)) / (1.0f - std::exp (-5.0f))}, // no plateau here
        {2, 0.25f, std::log (3.5f) / std::log (11.0f)},
        {3, 0.25f, 0.25f * 0.25f * 2.5f},
        {5, 0.1f, std::pow ((1.0f - std::exp (-1.2f)) / (1.0f - std::exp (-12.0f)), 0.7f)},
        {9, 0.3f, 0.3f},
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (SpectralDetector::releaseCurve (static_cast<ReleaseShape> (c.shape), c.h), c.expected) << "shape " << c.shape;
}

TEST (SpectralDetector, ActiveBinsGoToFullReductionWhileTheFrameIsLoud)
{
    SpectralDetector detector;
    detector.prepare (48000.0);

    const auto loud = frameWith ({{10, 2.0f}, {11, 0.01f}, {12, 0.001f}});
    // With attack and hold at 0 the result applies at once, and bin 10 at 2.0 lifts the frame over
    // its trigger level.
    detector.update (0, loud.data(), 0.0f, 35.0f, 0.0f, ReleaseShape::exponential);

    EXPECT_FLOAT_EQ (detector.getReduction (0, 10), 1.0f);
    EXPECT_FLOAT_EQ (detector.getReduction (0, 11), 1.0f) << "above 0.003 counts, whatever its level";
    EXPECT_FLOAT_EQ (detector.getReduction (0, 12), 0.0f);
    // Activity grows with a bin's magnitude but stays under 1 even at 2.0, while the reduction is
    // already full.
    EXPECT_FLOAT_EQ (detector.getActivity (0, 10), 40.0f / 41.0f);
    EXPECT_FLOAT_EQ (detector.getActivity (0, 11), 0.2f / 1.2f);

    // With full reduction, an amount of 0.5 halves bin 10 and 0.995 mutes it; with the flag false
    // the gain stays 1.
    EXPECT_FLOAT_EQ (detector.getGain (10, true, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ (detector.getGain (10, true, 0.995f), 0.0f);
    EXPECT_FLOAT_EQ (detector.getGain (10, false, 0.5f), 1.0f);
}

TEST (SpectralDetector, AttackBlendsTowardFullReduction)
{
    SpectralDetector detector;
    detector.prepare (48000.0);
    const auto loud = frameWith ({{10, 2.0f}});

    // 10 ms is less than one frame, so the blend uses one frame; 20 ms is about two.
    detector.update (0, loud.data(), 10.0f, 35.0f, 0.0f, ReleaseShape::exponential);
    EXPECT_NEAR (detector.getReduction (0, 10), 1.0f - std::exp (-2.2f), 1.0e-6f);

    detector.reset();
    detector.update (0, loud.data(), 20.0f, 35.0f, 0.0f, ReleaseShape::exponential);
    // 20 ms at 93.75 frames per second is 1.875 frames, so the exponent is divided by 1.875.
    const auto c = 1.0f - std::exp (-2.2f / (20.0f * (48000.0f / 512.0f) / 1000.0f));
    EXPECT_NEAR (detector.getReduction (0, 10), c, 1.0e-6f);
    detector.update (0, loud.data(), 20.0f, 35.0f, 0.0f, ReleaseShape::exponential);
    // A second loud frame closes the same fraction c of the gap left to 1.
    EXPECT_NEAR (detector.getReduction (0, 10), c + (1.0f - c) * c, 1.0e-6f);
}

TEST (SpectralDetector, HoldsThenReleasesTheWholeFrameAlongTheCurve)
{
    const auto frameRate = 48000.0f / 512.0f;
    SpectralDetector detector;
    detector.prepare (48000.0);
    const auto loud = frameWith ({{10, 2.0f}});
    detector.update (0, loud.data(), 0.0f, 100.0f, 30.0f, ReleaseShape::linear);

    // 93.75 * 0.03 truncates to 2 hold frames, during which reduction stays 1 although activity is
    // 0.
    const auto holdFrames = (int) (frameRate * 30.0f / 1000.0f);

    for (int i = 0; i < holdFrames; ++i)
    {
        detector.update (0, silence.data(), 0.0f, 100.0f, 30.0f, ReleaseShape::linear);
        ASSERT_FLOAT_EQ (detector.getReduction (0, 10), 1.0f) << "hold frame " << i;
        ASSERT_FLOAT_EQ (detector.getActivity (0, 10), 0.0f);
    }

    // 93.75 * 0.1 truncates to 9, so a linear release drops 1/9 per frame and reaches 0, inactive,
    // after the ninth.
    const auto releaseFrames = (int) (frameRate * 100.0f / 1000.0f);
    detector.update (0, silence.data(), 0.0f, 100.0f, 30.0f, ReleaseShape::linear);
    EXPECT_NEAR (detector.getReduction (0, 10), 1.0f - 1.0f / (float) releaseFrames, 1.0e-6f);

    for (int i = 1; i < releaseFrames; ++i)
        detector.update (0, silence.data(), 0.0f, 100.0f, 30.0f, ReleaseShape::linear);

    EXPECT_FALSE (detector.isActive (0));
    EXPECT_FLOAT_EQ (detector.getReduction (0, 10), 0.0f);
}

TEST (SpectralDetector, AQuietFrameBelowTheActivityThresholdDoesNotRetrigger)
{
    SpectralDetector detector;
    detector.prepare (44100.0);
    const auto faint = frameWith ({{10, 0.4f}}); // no bin above 0.5
    detector.update (0, faint.data(), 0.0f, 35.0f, 0.0f, ReleaseShape::exponential);
    EXPECT_FALSE (detector.isActive (0));
    // 0.4 is far above the 0.003 bin level, yet the bin gets no reduction because the frame never
    // triggered.
    EXPECT_FLOAT_EQ (detector.getReduction (0, 10), 0.0f);
}
