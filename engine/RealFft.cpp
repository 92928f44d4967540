#include "engine/RealFft.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

namespace Sunderix
{
namespace
{
/** FFTW's planner keeps global state: every instance in the process plans and destroys under it. */
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}
} // namespace

RealFft::RealFft (int order)
    : size (1 << order)
{
    jassert (order > 0 && order < 24);
    const std::lock_guard<std::mutex> lock (plannerLock());

    samples = fftwf_alloc_real ((size_t) size);
    bins = fftwf_alloc_complex ((size_t) getNumBins());

    if (samples == nullptr || bins == nullptr)
    {
        fftwf_free (samples);
        fftwf_free (bins);
        throw std::bad_alloc();
    }

    std::fill (samples, samples + size, 0.0f);
    std::fill (getBins(), getBins() + 2 * getNumBins(), 0.0f);

    forwardPlan = fftwf_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
    inversePlan = fftwf_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);

    // FFTW only fails to plan when it runs out of memory.
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        if (forwardPlan != nullptr)
            fftwf_destroy_plan (forwardPlan);

        if (inversePlan != nullptr)
            fftwf_destroy_plan (inversePlan);

        fftwf_free (samples);
        fftwf_free (bins);
        throw std::bad_alloc();
    }
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> lock (plannerLock());
    fftwf_destroy_plan (forwardPlan);
    fftwf_destroy_plan (inversePlan);
    fftwf_free (samples);
    fftwf_free (bins);
}

void RealFft::forward() noexcept
{
    fftwf_execute (forwardPlan);
}

void RealFft::inverseUnscaled() noexcept
{
    fftwf_execute (inversePlan);
}

void RealFft::inverse() noexcept
{
    inverseUnscaled();
    // A power of two: multiplying by its reciprocal is exact division.
    juce::FloatVectorOperations::multiply (samples, 1.0f / (float) size, size);
}

void RealFft::getMagnitudes (float* destination) const noexcept
{
    const auto* b = getBins();

    // The plain formula rather than std::abs, whose overflow-safe hypot costs several times more;
    // a transform of audio samples is far from overflowing.
    for (int k = 0; k < getNumBins(); ++k)
        destination[k] = std::sqrt (b[2 * k] * b[2 * k] + b[2 * k + 1] * b[2 * k + 1]);
}

} // namespace Sunderix
