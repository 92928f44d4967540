#pragma once

#include <fftw3.h>

#include <juce_audio_basics/juce_audio_basics.h>

namespace Sunderix
{
/** A real transform of one power-of-two length on FFTW, safe to run on the audio thread.

    The plans are made once, at construction, out of place on buffers of FFTW's own alignment and
    with FFTW_ESTIMATE only: in-place plans, and plans that must preserve their input, fall back
    to FFTW's buffered solvers, which allocate and free scratch memory on every call, and
    FFTW_MEASURE picks plans by timing, so its output would differ from run to run. forward() and
    inverse() then only compute, on the two buffers the object owns.

    The scaling is JUCE's: the forward transform is unscaled, the inverse divides by the length,
    so a forward and an inverse transform give back the input.

    Threads: construct and destroy on any thread but the audio thread (FFTW's planner is not
    thread-safe, so all of them share one lock); forward() and inverse() belong to one thread at a
    time.
*/
class RealFft
{
public:
    explicit RealFft (int order);
    ~RealFft();

    int getSize() const noexcept { return size; }
    int getNumBins() const noexcept { return size / 2 + 1; }

    /** The getSize() samples that forward() reads and inverse() writes. */
    float* getSamples() noexcept { return samples; }
    const float* getSamples() const noexcept { return samples; }

    /** The getNumBins() complex bins, real and imaginary parts interleaved, that forward() writes
        and inverse() reads.
    */
    float* getBins() noexcept { return reinterpret_cast<float*> (bins); }
    const float* getBins() const noexcept { return reinterpret_cast<const float*> (bins); }

    /** Samples to bins; the samples are left as they were. */
    void forward() noexcept;

    /** Bins to samples, divided by the length; the bins are overwritten. */
    void inverse() noexcept;

    /** Bins to samples without the division, for a caller that folds it into a gain of its own. */
    void inverseUnscaled() noexcept;

    /** Writes the magnitude of each bin into the first getNumBins() values of destination. */
    void getMagnitudes (float* destination) const noexcept;

private:
    int size;
    float* samples = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan forwardPlan = nullptr, inversePlan = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RealFft)
};

} // namespace Sunderix
