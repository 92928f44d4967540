#pragma once

#include "plugin/SunderixAudioProcessor.h"

namespace Sunderix
{
/** What tests and benchmarks look at inside a processor: its engines and the snapshot's state.
    Like the processor's own members, only between blocks.
*/
struct ProcessorInspector
{
    static FullscaleEngine& fullscaleEngine (SunderixAudioProcessor& processor) noexcept { return processor.fullscaleEngine; }
    static SpectralEngine& spectralEngine (SunderixAudioProcessor& processor) noexcept { return processor.spectralEngine; }
    static bool isSpectralActive (const SunderixAudioProcessor& processor) noexcept { return processor.spectralActive; }
    static const InputSettings& inputSettings (const SunderixAudioProcessor& processor) noexcept { return processor.snapshot.getInputSettings(); }
    /** What the latency timer does on the message thread. */
    static void runLatencyTimer (SunderixAudioProcessor& processor) { processor.timerCallback(); }
};

} // namespace Sunderix
