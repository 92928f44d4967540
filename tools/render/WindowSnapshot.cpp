/*
 * Opens the plug-in editor on a processor and stands in for its timers. advance moves a clock of
 * audio time forward and fires each display's timer callback once for every period that has
 * elapsed. paint renders the whole editor into an image, which writePng saves.
 */
#include "render/WindowSnapshot.h"

namespace Sunderix
{
WindowSnapshot::WindowSnapshot (SunderixAudioProcessor& processor)
    : editor (std::make_unique<SunderixAudioProcessorEditor> (processor))
{
    // The window's own JUCE timers never fire here (the render holds the message thread);
    // these clocks call them instead, at their real periods on the audio's timeline.
    auto& e = *editor;
    // nextDue starts one period in, so no timer fires at time zero.
    const auto clock = [] (std::function<void()> tick, double periodMs)
    { return Clock{std::move (tick), periodMs / 1000.0, periodMs / 1000.0}; };
    clocks = {clock ([&e]
                     { e.getSpectrumAnalyzer().timerCallback(); },
                     16.0),
              clock ([&e]
                     { e.getEnvelopeDisplay().timerCallback(); },
                     33.0),
              clock ([&e]
                     { e.getMeter().timerCallback(); },
                     33.0),
              clock ([&e]
                     { e.getParameterPanel().timerCallback(); },
                     33.0),
              clock ([&e]
                     { e.timerCallback(); },
                     66.0)};
}

WindowSnapshot::~WindowSnapshot() = default;

void WindowSnapshot::advance (double seconds)
{
    now += seconds;

    for (auto& c : clocks)
    {
        // A long step catches up every missed tick: advancing 0.1 s from zero fires the 16 ms
        // clock six times, leaving it due at 0.112 s.
        while (c.nextDue <= now)
        {
            c.tick();
            c.nextDue += c.periodSeconds;
        }
    }
}

juce::Image WindowSnapshot::paint() const
{
    // Cleared to transparent, at the editor's current size.
    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    editor->paintEntireComponent (g, false);
    return image;
}

bool WindowSnapshot::writePng (const juce::Image& image, const juce::File& file)
{
    juce::FileOutputStream stream (file);

    if (!stream.openedOk())
        return false;

    // FileOutputStream appends to an existing file; rewinding and truncating make this overwrite
    // it instead.
    stream.setPosition (0);
    stream.truncate();
    juce::PNGImageFormat png;
    return png.writeImageToStream (image, stream) && stream.getStatus().wasOk();
}

} // namespace Sunderix
