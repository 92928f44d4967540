#pragma once

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace SunderixBench
{
/** One 60 Hz frame, the budget a repaint shares with the host's own drawing. */
inline constexpr double frameSeconds = 1.0 / 60.0;

/** Paints the component (children included) into an image at the given scale once per
    iteration, and reports the mean paint time as a share of a frame ("frame_share", in %).
*/
inline void measurePaint (benchmark::State& state, juce::Component& component, float scale)
{
    const auto width = juce::jmax (1, juce::roundToInt ((float) component.getWidth() * scale));
    const auto height = juce::jmax (1, juce::roundToInt ((float) component.getHeight() * scale));
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        component.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }

    state.counters["frame_share_%"] = benchmark::Counter (frameSeconds * (double) state.iterations() / 100.0,
                                                          benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace SunderixBench
