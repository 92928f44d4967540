#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>

namespace SunderixBench
{
/** One 60 Hz frame, the budget a repaint shares with the host's own drawing. */
inline constexpr double frameSeconds = 1.0 / 60.0;

/** Runs `work` once per iteration and reports its mean time as a share of a frame
    ("frame_share_%").
*/
template <typename Work>
void measure (benchmark::State& state, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();

    for (auto _ : state)
        work();

    const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    state.counters["frame_share_%"] = 100.0 * seconds / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations()) / frameSeconds;
}

/** Paints the component (children included) into an image at the given scale once per
    iteration, and reports the mean paint time as a share of a frame ("frame_share", in %).
*/
inline void measurePaint (benchmark::State& state, juce::Component& component, float scale)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    measure (state, [&]
             {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0)); });
}

} // namespace SunderixBench
