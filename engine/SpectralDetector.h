#pragma once

#include "model/DefaultSampleRate.h"
#include "model/ParameterChoices.h"
#include "model/TransformSize.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace Sunderix
{
/** The per-bin ducking envelope of the spectral engine. Once per 512-sample frame it takes the
    sidechain's bin magnitudes and drives each bin's reduction toward full depth where the
    sidechain has energy, then holds and releases the whole frame together once it goes quiet.

    Written for one row per sidechain input; exactly one row exists. Plain arrays, no allocation.
*/
class SpectralDetector
{
public:
    static constexpr int numBins = transformNumBins;
    static constexpr int numRows = 1;
    static constexpr int hopSize = transformHopSize;

    void prepare (double newSampleRate) noexcept;

    /** All arrays to 0, flags false, counters 0. */
    void reset() noexcept;

    /** One frame of sidechain magnitudes (numBins values) for a row. */
    void update (int row, const float* magnitudes, float attackMs, float releaseMs, float holdMs, ReleaseShape releaseShape) noexcept;

    /** The bin's gain for one enabled input of the given depth (0..1); 1 while disabled. */
    float getGain (int bin, bool inputEnabled, float duckAmount) const noexcept
    {
        if (!inputEnabled || bin < 0 || bin >= numBins)
            return 1.0f;

        // One factor per enabled input row; a single row exists.
        const auto v = reduction[0][(size_t) bin];
        const auto factor = (duckAmount >= 0.99f && v >= 0.99f) ? 0.0f : 1.0f - v * duckAmount;
        return std::clamp (factor, 0.0f, 1.0f);
    }

    float getActivity (int row, int bin) const noexcept { return activity[(std::size_t) row][(std::size_t) bin]; }
    float getReduction (int row, int bin) const noexcept { return reduction[(std::size_t) row][(std::size_t) bin]; }
    bool isActive (int row) const noexcept { return active[(size_t) row]; }
    bool isReleasing (int row) const noexcept { return releasing[(size_t) row]; }
    float getFrameRate() const noexcept { return frameRate; }

    /** The spectral release curves, gentler at the start than the broadband ones; "Hold+Release"
        has no plateau here and releases like "Exponential".
    */
    static float releaseCurve (ReleaseShape releaseShape, float h) noexcept;

private:
    using BinArray = std::array<float, numBins>;

    double sampleRate = defaultSampleRate;
    float frameRate = (float) (defaultSampleRate / hopSize);

    std::array<BinArray, numRows> activity{}, reduction{}, releaseStart{};
    std::array<bool, numRows> active{}, releasing{};
    std::array<int, numRows> holdFrames{}, releaseFrames{}, releaseCounter{};
};

} // namespace Sunderix
