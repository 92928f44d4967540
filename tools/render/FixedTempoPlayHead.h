#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace Sunderix
{
/** The transport of an offline render (and of the tests that drive a processor as a host
    does): always playing, at the sample the renderer has reached, and at a fixed tempo when one
    was given (without one no tempo is reported, as by a host that has none).
*/
class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    FixedTempoPlayHead (std::optional<double> tempoBpm, double rate)
        : bpm (tempoBpm)
        , sampleRate (rate)
    {
    }

    void setPosition (juce::int64 samples) noexcept { timeInSamples = samples; }
    void setTempo (std::optional<double> tempoBpm) noexcept { bpm = tempoBpm; }

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setTimeInSamples (timeInSamples);
        info.setTimeInSeconds ((double) timeInSamples / sampleRate);

        if (bpm.has_value())
        {
            info.setBpm (*bpm);
            info.setTimeSignature (TimeSignature{});
            info.setPpqPosition ((double) timeInSamples / sampleRate * *bpm / 60.0);
        }

        return info;
    }

private:
    std::optional<double> bpm;
    double sampleRate;
    juce::int64 timeInSamples = 0;
};

} // namespace Sunderix
