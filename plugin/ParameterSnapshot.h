#pragma once

#include "controls/ParameterReferences.h"
#include "engine/InputSettings.h"
#include "engine/SidechainConditioner.h"

namespace Sunderix
{
/** The parameters as the engines take them, read from the tree once a block: the input's
    settings (the release worked out from the host's tempo while it follows it), the output gain,
    the envelope engine's own values and the sidechain filters, each with whether it moved since
    the last read.

    Threads: read() and the getters belong to whoever runs the processor's snapshot (the audio
    thread while blocks run, a prepare or a restore otherwise); the values themselves are JUCE's
    atomics.
*/
class ParameterSnapshot
{
public:
    explicit ParameterSnapshot (juce::AudioProcessorValueTreeState& tree);

    /** The host's tempo, when it reports one. */
    struct Tempo
    {
        bool valid = false;
        float bpm = 120.0f;
    };

    /** What a read found moved. */
    struct Changes
    {
        bool outputGain = false;
        bool inputSettings = false;
    };

    /** Reads every parameter. The input's settings follow only where a value moved by more than
        a knob's jitter (the band's three values move together), the output gain likewise.
    */
    Changes read (Tempo tempo) noexcept;

    /** Takes the input's settings exactly as they are, whatever moved: for a prepare. */
    void adoptExactly (Tempo tempo) noexcept;

    const InputSettings& getInputSettings() const noexcept { return inputSettings; }
    /** The output gain as a linear factor, within -12 .. +12 dB. */
    float getOutputGain() const noexcept { return outputGain; }

    bool isEnvelopeMode() const noexcept { return values.isOn (ParameterKey::envelopeMode); }
    bool isPumpEnabled() const noexcept { return values.isOn (ParameterKey::pumpEnabled); }
    BandMode getBandMode() const noexcept { return values.choice<BandMode> (ParameterKey::bandMode); }
    /** The envelope engine's trigger level, linear. */
    float getTriggerThreshold() const noexcept;
    /** The envelope length's value itself, which the gain envelope follows from its own thread. */
    std::atomic<float>& getEnvelopeLength() const noexcept { return values.at (ParameterKey::envelopeLengthMs); }

    /** Sets a conditioner's high-pass and low-pass filters from the parameters. */
    void applyFilters (SidechainConditioner& conditioner) const noexcept;

    const ParameterReferences& getValues() const noexcept { return values; }

private:
    InputSettings readInputSettings (Tempo tempo) const noexcept;
    float releaseMs (Tempo tempo) const noexcept;

    const ParameterReferences values;
    InputSettings inputSettings;
    float outputGainDb = 0.0f;
    float outputGain = 1.0f;
};

} // namespace Sunderix
