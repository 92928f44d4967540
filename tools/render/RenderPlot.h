#pragma once

#include "render/LevelTrace.h"

#include <juce_graphics/juce_graphics.h>

namespace Sunderix
{
/** The picture of a render: the main input's, the output's and the sidechain's levels over
    time, and below them the gain reduction, drawn in the editor's palette with the software
    renderer. One column of the plot area is one bucket of the trace it is given.

    The gain reduction is measured, not taken from the processor's published reduction: it is
    the output's level against the main input's in the same window, aligned by the latency, with
    the output gain taken back out. The published ducking depth is the largest reduction of the
    block, and in the "Spectral" band mode the largest of any single bin, so it would show full
    ducking while only the kick's few low bins are lowered. The measured ratio shows what a
    listener hears in either engine, including the mute window and the transform's smearing.
*/
class RenderPlot
{
public:
    struct Captions
    {
        juce::String title;    // e.g. "bed.wav ducked by kick.wav"
        juce::String subtitle; // engine and latency
        float peakReductionDb = 0.0f;
        float meanReductionDb = 0.0f;
    };

    static constexpr int defaultWidth = 1200;
    static constexpr int defaultHeight = 500;

    /** How many buckets the trace should have for an image this wide: one per column. */
    static int getColumnCount (int imageWidth) noexcept;

    /** Draws the plot. trace's timeline is the main file's, of trace.getTotalSamples() samples. */
    static juce::Image draw (const LevelTrace& trace, double sampleRate, float outputGainDb, const Captions& captions, int width, int height);

    /** Writes image as PNG; false when the file cannot be written. */
    static bool writePng (const juce::Image& image, const juce::File& file);
};

} // namespace Sunderix
