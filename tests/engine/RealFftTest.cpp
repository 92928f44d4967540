/*
 * Checks RealFft against juce::dsp::FFT for bins, magnitudes and the inverse, at order 4 and at
 * the project's transform order. Further tests check that repeated transforms make no heap
 * allocations or frees, and that instances built on several threads at once give identical bins.
 * Samples go in through getSamples (getSize floats), and the spectrum comes out through getBins as
 * interleaved real and imaginary pairs for getNumBins bins.
 */
#include <gtest/gtest.h>

#include "engine/RealFft.h"
#include "model/TransformSize.h"
#include "support/AllocationGuard.h"

#include <juce_dsp/juce_dsp.h>

#include <complex>
#include <thread>
#include <vector>

using Sunderix::RealFft;

namespace
{
// Uniform samples in [-1, 1) from a seeded generator, so each seed gives the same input on every
// run and every thread.
std::vector<float> noise (int size, int seed)
{
    juce::Random random (seed);
    std::vector<float> samples ((size_t) size);

    for (auto& s : samples)
        s = random.nextFloat() * 2.0f - 1.0f;

    return samples;
}

// Largest complex magnitude over the interleaved bins, used to make the tolerance relative to the
// spectrum's peak.
float largestMagnitude (const float* interleaved, int numBins)
{
    auto largest = 0.0f;

    for (int k = 0; k < numBins; ++k)
        largest = std::max (largest, std::abs (std::complex<float> (interleaved[2 * k], interleaved[2 * k + 1])));

    return largest;
}
} // namespace

TEST (RealFft, GivesJuceTransformsBinsAndScalingToRounding)
{
    for (const auto order : {4, Sunderix::transformOrder})
    {
        SCOPED_TRACE (order);
        RealFft fft (order);
        juce::dsp::FFT reference (order);
        const auto size = fft.getSize();
        const auto input = noise (size, order);

        std::copy (input.begin(), input.end(), fft.getSamples());
        fft.forward();
        EXPECT_EQ (std::vector<float> (fft.getSamples(), fft.getSamples() + size), input) << "forward keeps its input";

        // JUCE's real-only transform works in place on a buffer of twice the size, with the input
        // in the first half; passing true computes only the non-negative frequencies.
        std::vector<float> expected (2 * (size_t) size, 0.0f);
        std::copy (input.begin(), input.end(), expected.begin());
        reference.performRealOnlyForwardTransform (expected.data(), true);

        // A relative error of 1e-5 of the peak bin, so the check holds at both sizes whatever the
        // spectrum's scale.
        const auto tolerance = 1.0e-5f * largestMagnitude (expected.data(), fft.getNumBins());

        for (int i = 0; i < 2 * fft.getNumBins(); ++i)
            ASSERT_NEAR (fft.getBins()[i], expected[(size_t) i], tolerance) << "value " << i;

        std::vector<float> magnitudes ((size_t) fft.getNumBins());
        fft.getMagnitudes (magnitudes.data());
        // The buffer is refilled because the previous JUCE transform overwrote it in place.
        std::fill (expected.begin(), expected.end(), 0.0f);
        std::copy (input.begin(), input.end(), expected.begin());
        reference.performFrequencyOnlyForwardTransform (expected.data(), true);

        for (int k = 0; k < fft.getNumBins(); ++k)
            ASSERT_NEAR (magnitudes[(size_t) k], expected[(size_t) k], tolerance) << "bin " << k;

        // The inverse divides by the length, as JUCE's does: the round trip gives the input back.
        fft.inverse();

        for (int i = 0; i < size; ++i)
            ASSERT_NEAR (fft.getSamples()[i], input[(size_t) i], 1.0e-5f) << "sample " << i;
    }
}

TEST (RealFft, TransformsNeitherAllocateNorFree)
{
    RealFft fft (Sunderix::transformOrder);
    const auto input = noise (fft.getSize(), 3);
    std::copy (input.begin(), input.end(), fft.getSamples());

    // The input is copied before the guard exists, so only the transforms' own heap activity is
    // counted.
    SunderixTest::AllocationGuard guard;

    for (int i = 0; i < 8; ++i)
    {
        fft.forward();
        fft.inverse();
    }

    EXPECT_EQ (guard.getAllocations(), 0);
    EXPECT_EQ (guard.getFrees(), 0);
}

TEST (RealFft, InstancesMadeOnSeveralThreadsAtOnceAllTransformAlike)
{
    // Hosts construct and destroy instances on several threads; FFTW's planner must see one at a time.
    const auto input = noise (Sunderix::transformSize, 5);
    std::vector<std::vector<float>> results (4);
    std::vector<std::thread> threads;

    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back (
            [&input, &result = results[t]]
            {
                for (int round = 0; round < 20; ++round)
                {
                    RealFft fft (Sunderix::transformOrder);
                    std::copy (input.begin(), input.end(), fft.getSamples());
                    fft.forward();
                    // Each round builds a fresh instance and overwrites the result, so the
                    // comparison uses the last round's bins; any divergence must be bit-exact to
                    // pass EXPECT_EQ.
                    result.assign (fft.getBins(), fft.getBins() + 2 * fft.getNumBins());
                }
            });

    for (auto& thread : threads)
        thread.join();

    for (size_t t = 1; t < results.size(); ++t)
        EXPECT_EQ (results[t], results[0]) << "thread " << t;
}
