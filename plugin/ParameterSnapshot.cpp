#include "plugin/ParameterSnapshot.h"

#include <cmath>

namespace Sunderix
{
namespace
{
using Key = ParameterKey;

bool changed (float a, float b, float threshold) noexcept
{
    return std::abs (a - b) > threshold;
}

/** Adopts the latest settings where they moved by more than a knob's jitter, and says
    whether anything did. The band's three values move together.
*/
bool followSettings (InputSettings& current, const InputSettings& latest) noexcept
{
    auto settingsChanged = false;
    auto follow = [&settingsChanged] (float& field, float newValue, float threshold)
    {
        if (changed (field, newValue, threshold))
        {
            field = newValue;
            settingsChanged = true;
        }
    };
    auto followExactly = [&settingsChanged] (auto& field, auto newValue)
    {
        if (field != newValue)
        {
            field = newValue;
            settingsChanged = true;
        }
    };

    followExactly (current.enabled, latest.enabled);
    follow (current.duckAmount, latest.duckAmount, 0.001f);
    follow (current.attackMs, latest.attackMs, 0.001f);
    follow (current.releaseMs, latest.releaseMs, 0.001f);
    followExactly (current.releaseShape, latest.releaseShape);
    follow (current.holdMs, latest.holdMs, 0.001f);
    followExactly (current.muteEnabled, latest.muteEnabled);
    follow (current.muteLengthMs, latest.muteLengthMs, 0.001f);
    follow (current.lookaheadMs, latest.lookaheadMs, 0.001f);

    if (latest.bandMode != current.bandMode || changed (latest.bandLowHz, current.bandLowHz, 0.1f)
        || changed (latest.bandHighHz, current.bandHighHz, 0.1f))
    {
        current.bandMode = latest.bandMode;
        current.bandLowHz = latest.bandLowHz;
        current.bandHighHz = latest.bandHighHz;
        settingsChanged = true;
    }

    return settingsChanged;
}
} // namespace

ParameterSnapshot::ParameterSnapshot (juce::AudioProcessorValueTreeState& tree)
    : values (tree)
{
}

ParameterSnapshot::Changes ParameterSnapshot::read (Tempo tempo) noexcept
{
    Changes changes;
    const auto gainDb = values.get (Key::outputGain);

    if (changed (gainDb, outputGainDb, 0.001f))
    {
        outputGainDb = gainDb;
        outputGain = juce::Decibels::decibelsToGain (juce::jlimit (-12.0f, 12.0f, gainDb), -1000.0f);
        changes.outputGain = true;
    }

    changes.inputSettings = followSettings (inputSettings, readInputSettings (tempo));
    return changes;
}

void ParameterSnapshot::adoptExactly (Tempo tempo) noexcept
{
    inputSettings = readInputSettings (tempo);
}

float ParameterSnapshot::getTriggerThreshold() const noexcept
{
    return std::pow (10.0f, values.get (Key::envelopeTriggerDb) / 20.0f);
}

void ParameterSnapshot::applyFilters (SidechainConditioner& conditioner) const noexcept
{
    conditioner.setHighPass (values.isOn (Key::hpEnabled), values.get (Key::hpFreq), values.choice<FilterSlope> (Key::hpSlope));
    conditioner.setLowPass (values.isOn (Key::lpEnabled), values.get (Key::lpFreq), values.choice<FilterSlope> (Key::lpSlope));
}

float ParameterSnapshot::releaseMs (Tempo tempo) const noexcept
{
    if (values.isOn (Key::releaseSyncEnabled) && tempo.valid)
    {
        if (tempo.bpm <= 0.0f)
            return 250.0f;

        const auto division = values.index (Key::releaseSyncDivision);
        const auto beats = division >= 0 && division < (int) releaseDivisions.size() ? releaseDivisions[(size_t) division].beats : 1.0f;
        return beats * 60000.0f / tempo.bpm;
    }

    return values.get (Key::releaseTime);
}

InputSettings ParameterSnapshot::readInputSettings (Tempo tempo) const noexcept
{
    InputSettings settings;
    settings.enabled = values.isOn (Key::enabled);
    settings.duckAmount = values.get (Key::duckAmount) / 100.0f;
    settings.attackMs = values.get (Key::attackTime);
    settings.releaseMs = releaseMs (tempo);
    settings.releaseShape = values.choice<ReleaseShape> (Key::releaseShape);
    settings.holdMs = values.get (Key::holdTime);
    settings.muteEnabled = values.isOn (Key::muteEnabled);
    settings.muteLengthMs = values.get (Key::muteLength);
    settings.lookaheadMs = values.get (Key::lookahead);
    settings.bandMode = values.choice<BandMode> (Key::bandMode);
    settings.bandLowHz = values.get (Key::bandLowFreq);
    settings.bandHighHz = values.get (Key::bandHighFreq);
    return settings;
}

} // namespace Sunderix
