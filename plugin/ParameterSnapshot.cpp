/*
 * Keeps the audio side's cached view of the parameters. read compares the live values with the
 * cached output gain and input settings and reports which of them moved, adopting only changes
 * larger than each field's tolerance. adoptExactly overwrites the settings with no tolerance.
 * inputSettingsFields drives both the reading and the comparison, so a field listed there is read
 * and followed with no other change in this file. The release time comes from the tempo when sync
 * is on.
 */
#include "plugin/ParameterSnapshot.h"

#include <cmath>
#include <tuple>
#include <type_traits>

namespace Sunderix
{
namespace
{
using Key = ParameterKey;

bool changed (float a, float b, float threshold) noexcept
{
    return std::abs (a - b) > threshold;
}

template <typename Visit>
void forEachField (Visit&& visit)
{
    // The fold expression calls visit once for each field, in the tuple's order.
    std::apply ([&visit] (const auto&... field)
                { (visit (field), ...); },
                inputSettingsFields);
}

/** A field's value as its parameter gives it: a toggle on or off, a float in the field's units,
    a choice as its enum.
*/
template <typename Value>
Value readField (const ParameterReferences& values, const FollowedField<Value>& field) noexcept
{
    if constexpr (std::is_same_v<Value, bool>)
        return values.isOn (field.key);
    else if constexpr (std::is_same_v<Value, float>)
        return values.get (field.key) / field.divisor;
    else
        return values.choice<Value> (field.key);
}

template <typename Value>
bool moved (const Value& from, const Value& to, const FollowedField<Value>& field) noexcept
{
    if constexpr (std::is_same_v<Value, float>)
        return changed (from, to, field.tolerance);
    else
        return from != to;
}

/** Adopts each field of the latest settings that moved (a float by more than its tolerance), and
    says whether any did. The band's three values move together.
*/
bool followSettings (InputSettings& current, const InputSettings& latest) noexcept
{
    auto settingsChanged = false;
    // The copy taken before following lets the band check below see whether any of the three band
    // fields was adopted.
    const auto before = current;

    auto follow = [&] (const auto& field)
    {
        if (moved (current.*field.field, latest.*field.field, field))
        {
            current.*field.field = latest.*field.field;
            settingsChanged = true;
        }
    };

    forEachField (follow);

    // If any band value moved past its tolerance, all three are taken from latest. For example, a
    // low edge that moved far enough brings along a high edge that moved too little to be adopted
    // on its own.
    if (current.bandMode != before.bandMode || current.bandLowHz != before.bandLowHz || current.bandHighHz != before.bandHighHz)
    {
        current.bandMode = latest.bandMode;
        current.bandLowHz = latest.bandLowHz;
        current.bandHighHz = latest.bandHighHz;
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

    // Changes of 0.001 dB or less are ignored. The value is clamped to the range -12 to +12 dB
    // before conversion, so 6 dB gives a gain of about 1.995.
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
    // Converts decibels to linear amplitude on each call, so -20 dB gives 0.1.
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
        // A host tempo of zero or below falls back to 250 ms rather than dividing by it.
        if (tempo.bpm <= 0.0f)
            return 250.0f;

        const auto division = values.index (Key::releaseSyncDivision);
        // An out-of-range division index counts as one beat. At 120 bpm, one beat gives 500 ms and
        // half a beat gives 250 ms.
        const auto beats = division >= 0 && division < (int) releaseDivisions.size() ? releaseDivisions[(size_t) division].beats : 1.0f;
        return beats * 60000.0f / tempo.bpm;
    }

    return values.get (Key::releaseTime);
}

InputSettings ParameterSnapshot::readInputSettings (Tempo tempo) const noexcept
{
    InputSettings settings;

    forEachField ([&] (const auto& field)
                  { settings.*field.field = readField (values, field); });

    // Set after the field loop, so the release time always comes from the tempo-aware calculation.
    settings.releaseMs = releaseMs (tempo);
    return settings;
}

} // namespace Sunderix
