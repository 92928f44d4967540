#pragma once

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

namespace SunderixBench
{
/** The transforms the spectral engine cannot avoid per 512 samples (three forward, two inverse
    2048-point real transforms), as the plug-in runs them: out-of-place FFTW plans made with
    FFTW_ESTIMATE on aligned buffers, each forward transform reading a fresh frame of the material.
*/
inline void runTransformFloor (benchmark::State& state, const float* material, int length)
{
    juce::ScopedNoDenormals noDenormals;
    constexpr int size = 2048, hop = 512;
    auto* samples = fftwf_alloc_real (size);
    auto* bins = fftwf_alloc_complex (size / 2 + 1);
    auto* forward = fftwf_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
    auto* inverse = fftwf_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    int position = 0;

    for (auto _ : state)
    {
        if (position + size > length)
            position = 0;

        for (int i = 0; i < 3; ++i)
        {
            std::copy (material + position, material + position + size, samples);
            fftwf_execute (forward);
        }

        fftwf_execute (inverse);
        fftwf_execute (inverse);
        benchmark::DoNotOptimize (samples);
        position += hop;
    }

    fftwf_destroy_plan (forward);
    fftwf_destroy_plan (inverse);
    fftwf_free (samples);
    fftwf_free (bins);
    state.SetItemsProcessed ((int64_t) state.iterations() * hop);
}

} // namespace SunderixBench
