#pragma once

#include "plugin/SunderixAudioProcessor.h"
#include "plugin/SunderixAudioProcessorEditor.h"

#include <functional>
#include <memory>
#include <vector>

namespace Sunderix
{
/** The plug-in window, as it would look to someone who watched a render: the window is opened
    on the processor before the render starts, and its timers (the analyser's 16 ms, the strip's,
    meter's and panel's 33 ms, the window's own 66 ms) are driven by the audio clock as the
    blocks go by, so that its spectra, envelope history and meter follow the audio exactly as
    they do in a host. No display is needed: the window is painted into an image.
*/
class WindowSnapshot
{
public:
    explicit WindowSnapshot (SunderixAudioProcessor& processor);
    ~WindowSnapshot();

    /** Runs every timer that falls due in the next `seconds` of audio. */
    void advance (double seconds);

    /** Paints the whole window at its design size. */
    juce::Image paint() const;

    static bool writePng (const juce::Image& image, const juce::File& file);

private:
    struct Clock
    {
        std::function<void()> tick;
        double periodSeconds;
        double nextDue;
    };

    std::unique_ptr<SunderixAudioProcessorEditor> editor;
    std::vector<Clock> clocks;
    double now = 0.0;
};

} // namespace Sunderix
