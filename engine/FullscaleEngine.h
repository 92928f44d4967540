#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "engine/DelayLine.h"
#include "engine/DuckingEnvelope.h"
#include "engine/InputSettings.h"
#include "engine/MuteWindow.h"
#include "engine/SidechainConditioner.h"
#include "model/DefaultSampleRate.h"
#include "model/GainEnvelope.h"

#include <array>

namespace Sunderix
{
/** The broadband engine that runs in envelope mode: it ducks the main signal sample by sample,
    with no transform and so no latency beyond the lookahead. Pump doubles its gain range.

    It also owns the drawn gain envelope, which is saved with the session and kept at the
    length of "envelopeLengthMs"; the ducking itself follows attack, hold and release.

    Threads: one owner at a time, the audio thread while blocks run and the preparing thread
    otherwise; only the gain envelope is shared with the message side, by its own rule.
*/
class FullscaleEngine
{
public:
    void prepare (double newSampleRate, int maximumBlockSize);
    void configure (const InputSettings& newSettings) noexcept;
    void reset() noexcept;
    void updateLookahead() noexcept;

    /** Ducks channels 0 and 1 of the buffer in place. sidechain is the sidechain's first
        channel, or nullptr when there is none.
    */
    void process (juce::AudioBuffer<float>& buffer, const float* sidechain, int numSamples) noexcept;

    void setOutputGain (float newGain) noexcept { outputGain = newGain; }
    void setPumpEnabled (bool shouldPump) noexcept { pumpEnabled = shouldPump; }
    void setEnvelopeModeEnabled (bool isOn) noexcept { envelopeModeEnabled = isOn; }
    void setTriggerThreshold (float linearThreshold) noexcept { triggerThreshold = linearThreshold; }

    bool isPumpEnabled() const noexcept { return pumpEnabled; }
    bool isEnvelopeModeEnabled() const noexcept { return envelopeModeEnabled; }
    float getTriggerThreshold() const noexcept { return triggerThreshold; }
    float getOutputGain() const noexcept { return outputGain; }
    const InputSettings& getSettings() const noexcept { return settings; }

    SidechainConditioner& getConditioner() noexcept { return conditioner; }
    GainEnvelope& getGainEnvelope() noexcept { return gainEnvelope; }
    const GainEnvelope& getGainEnvelope() const noexcept { return gainEnvelope; }

    /** The lookahead delay of the main signal, in samples: all of this engine's latency. */
    int getMainDelaySamples() const noexcept { return mainDelay.getDelaySamples(); }

    /** The block's largest 1 - gain, before and after clamping the gain to [0, 1]. */
    float getInputDuckingDepth() const noexcept { return maxReductionRaw; }
    float getDuckingDepth() const noexcept { return maxReduction; }

private:
    DuckingEnvelope envelope;
    DelayLine mainDelay;
    float appliedLookaheadMs = 0.0f;
    InputSettings settings;
    float outputGain = 1.0f;
    bool pumpEnabled = false;
    double sampleRate = defaultSampleRate;
    float maxReductionRaw = 0.0f, maxReduction = 0.0f;
    MuteWindow mute{MuteWindow::Variant::fullscale};
    SidechainConditioner conditioner;
    bool envelopeModeEnabled = false;
    float triggerThreshold = 0.00316228f;
    GainEnvelope gainEnvelope;

    // The conditioned sidechain of the stretch being processed.
    std::array<float, 256> detectorScratch{};
};

} // namespace Sunderix
