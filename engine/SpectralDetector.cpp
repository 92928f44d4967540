/*
 * Runs the per-bin ducking envelope for each row, once per frame. update() either attacks toward
 * full reduction in bins with sidechain energy, or holds the row and then scales a snapshot of its
 * reduction down along a release curve. getGain() reads the reduction. prepare() sets the frame
 * rate that turns every millisecond setting into frames, then clears all state.
 */
#include "engine/SpectralDetector.h"

#include <algorithm>
#include <cmath>

namespace Sunderix
{
void SpectralDetector::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    // With a 512-sample hop at 48 kHz this is 93.75 frames per second.
    frameRate = (float) (sampleRate / hopSize);
    reset();
}

void SpectralDetector::reset() noexcept
{
    for (int row = 0; row < numRows; ++row)
    {
        const auto r = (size_t) row;
        activity[r].fill (0.0f);
        reduction[r].fill (0.0f);
        releaseStart[r].fill (0.0f);
        active[r] = false;
        releasing[r] = false;
        holdFrames[r] = 0;
        releaseFrames[r] = 0;
        releaseCounter[r] = 0;
    }
}

float SpectralDetector::releaseCurve (ReleaseShape releaseShape, float h) noexcept
{
    switch (releaseShape)
    {
        case ReleaseShape::exponential:
        case ReleaseShape::holdRelease:
            // Each curve runs from 0 at h=0 to 1 at h=1. For example, the exponential at h=0.5
            // gives (1-e^-2.5)/(1-e^-5) ≈ 0.924.
            return (1.0f - std::exp (-5.0f * h)) / (1.0f - std::exp (-5.0f));
        case ReleaseShape::logarithmic:
            return std::log (1.0f + 10.0f * h) / std::log (11.0f);
        case ReleaseShape::sCurve:
            return h * h * (3.0f - 2.0f * h);
        case ReleaseShape::punch:
            return std::pow ((1.0f - std::exp (-12.0f * h)) / (1.0f - std::exp (-12.0f)), 0.7f);
        case ReleaseShape::linear:
            break;
    }

    return h;
}

void SpectralDetector::update (int row, const float* magnitudes, float attackMs, float releaseMs, float holdMs, ReleaseShape releaseShape) noexcept
{
    if (row < 0 || row >= numRows)
        return;

    const auto r = (size_t) row;
    auto& rowActivity = activity[r];
    auto& rowReduction = reduction[r];

    // The per-frame blend is 1 - exp(-2.2/frames), with frames at least 1. A 10 ms attack at 93.75
    // fps is 0.94 frames, raised to 1, so the blend is about 0.889. Only attacks of 0.1 ms or less
    // jump at once.
    const auto blend = attackMs > 0.1f ? 1.0f - std::exp (-2.2f / std::max (1.0f, attackMs * frameRate / 1000.0f))
                                       : 1.0f;

    // A frame counts as active only when some bin exceeds 0.5; otherwise the whole row falls
    // through to hold and release.
    if (std::any_of (magnitudes, magnitudes + numBins, [] (float m)
                     { return m > 0.5f; }))
    {
        active[r] = true;
        releasing[r] = false;
        releaseCounter[r] = 0;
        // Each active frame rearms the hold. For example, 50 ms at 93.75 fps truncates to 4
        // frames.
        holdFrames[r] = (int) (frameRate * holdMs / 1000.0f);

        for (size_t j = 0; j < (size_t) numBins; ++j)
        {
            const auto f = magnitudes[j];

            // Bins at or below 0.003 lose their activity but keep their reduction. The activity
            // 20f/(20f+1) gives 0.5 at f = 0.05.
            if (f > 0.003f)
            {
                rowActivity[j] = std::min (1.0f, 20.0f * f / (20.0f * f + 1.0f));

                if (blend >= 1.0f)
                    rowReduction[j] = 1.0f;
                else if (rowReduction[j] < 1.0f)
                    rowReduction[j] += (1.0f - rowReduction[j]) * blend;
            }
            else
            {
                rowActivity[j] = 0.0f;
            }
        }

        return;
    }

    rowActivity.fill (0.0f);

    if (!active[r])
        return;

    if (!releasing[r])
    {
        if (holdFrames[r] > 0)
        {
            --holdFrames[r];
            return;
        }

        releasing[r] = true;
        releaseFrames[r] = std::max (1, (int) (frameRate * releaseMs / 1000.0f));
        releaseCounter[r] = 0;
        // The release scales this snapshot, not the live values, so the decay does not compound
        // from frame to frame.
        releaseStart[r] = rowReduction;
    }

    ++releaseCounter[r];
    // A 100 ms release at 93.75 fps is 9 frames. h steps by 1/9, and on the ninth frame it reaches
    // 1 and the row clears to 0.
    const auto h = (float) releaseCounter[r] / (float) releaseFrames[r];

    if (h >= 1.0f)
    {
        active[r] = false;
        rowReduction.fill (0.0f);
        return;
    }

    const auto remaining = 1.0f - releaseCurve (releaseShape, h);

    for (size_t j = 0; j < (size_t) numBins; ++j)
        rowReduction[j] = remaining * releaseStart[r][j];
}

} // namespace Sunderix
