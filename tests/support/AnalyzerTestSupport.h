#pragma once

#include "displays/SpectrumAnalyzer.h"
#include "support/ProcessorHarness.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace SunderixTest
{
/** A spectrum analyser wired to a real processor, as the editor wires it. */
struct AnalyzerRig
{
    explicit AnalyzerRig (int sidechainChannels = 0, double sampleRate = 48000.0);

    /** Processes main and sidechain through the processor in 2048-sample slices (512-sample blocks),
        ticking the analyser after each slice, as its timer would between published frames.
    */
    void feed (const Signal& main, const Signal& sidechain);

    /** Sets a parameter through the host-facing path and lets the analyser pick it up. */
    void set (const juce::String& id, float plainValue) { harness.set (id, plainValue); }
    float parameter (const juce::String& id) { return harness.processor.getParameters().getRawParameterValue (id)->load(); }

    ProcessorHarness harness;
    Sunderix::SpectrumAnalyzer analyzer;
};

/** Topmost (or, from the bottom, bottommost) row in a column whose pixel passes the test, or -1. */
template <typename Predicate>
int firstRowFrom (const juce::Image& image, int x, bool fromTop, Predicate matches)
{
    for (int i = 0; i < image.getHeight(); ++i)
    {
        const auto y = fromTop ? i : image.getHeight() - 1 - i;

        if (matches (image.getPixelAt (x, y)))
            return y;
    }

    return -1;
}

/** A pixel of the cyan output stroke (anti-aliased edges included). */
inline bool isOutputStroke (juce::Colour c)
{
    return c.getBlue() > 0xC0 && c.getGreen() > 0x90 && c.getRed() < 0x50;
}

/** A pixel of the muted-blue sidechain stroke. */
inline bool isSidechainStroke (juce::Colour c)
{
    return c.getBlue() > 0x90 && c.getGreen() > 0x70 && c.getRed() > 0x40 && c.getRed() < 0x70;
}

} // namespace SunderixTest
