#include "model/ParameterTable.h"

namespace Sunderix
{
namespace
{
constexpr int inputIndex = 0;

using Type = ParameterRow::Type;
using Key = ParameterKey;
namespace ID = ParameterIDs;

constexpr ParameterRow floating (Key key, const char* id, bool perInput, const char* name, float start, float end, float interval, float skew, float defaultValue, const char* unit)
{
    return {key, id, perInput, name, Type::floating, start, end, interval, skew, defaultValue, unit, nullptr, ""};
}

constexpr ParameterRow toggle (Key key, const char* id, bool perInput, const char* name, bool defaultValue)
{
    return {key, id, perInput, name, Type::toggle, 0.0f, 1.0f, 1.0f, 1.0f, defaultValue ? 1.0f : 0.0f, "", nullptr, ""};
}

constexpr ParameterRow choice (Key key, const char* id, bool perInput, const char* name, const juce::StringArray& (*choices)(), int defaultIndex)
{
    return {key, id, perInput, name, Type::choice, 0.0f, 0.0f, 1.0f, 1.0f, (float) defaultIndex, "", choices, ""};
}

constexpr ParameterRow kept (ParameterRow row, const char* reason)
{
    row.keptOnlyFor = reason;
    return row;
}

constexpr auto savedOnly = "read by nothing: hosts list it and sessions and automation carry it";
constexpr auto storedOnly = "handed to an engine, which stores it, but no processing step uses it; hosts and sessions carry it";

constexpr bool global = false, input = true;

// clang-format off
constexpr std::array<ParameterRow, (size_t) numParameters> table { {
    floating (Key::outputGain,          ID::outputGain,          global, "Output Gain",      -12.0f, 12.0f,    0.1f, 1.0f, 0.0f,     "dB"),
    toggle   (Key::spectralMode,        ID::spectralMode,        global, "Spectral Mode",    false),
    toggle   (Key::pumpEnabled,         ID::pumpEnabled,         global, "Pump",             false),
    kept (toggle   (Key::absoluteZero,        ID::absoluteZero,        global, "Absolute Zero",    false), savedOnly),
    toggle   (Key::envelopeMode,        ID::envelopeMode,        global, "Envelope Mode",    false),
    kept (floating (Key::envelopeTriggerDb,   ID::envelopeTriggerDb,   global, "Envelope Trigger", -60.0f, -10.0f,   0.1f, 1.0f, -50.0f,   "dB"), storedOnly),
    floating (Key::envelopeLengthMs,    ID::envelopeLengthMs,    global, "Envelope Length",  10.0f,  1000.0f,  1.0f, 0.4f, 200.0f,   "ms"),
    toggle   (Key::enabled,             ID::enabled,             input,  "Enabled",          true),
    floating (Key::duckAmount,          ID::duckAmount,          input,  "Duck Amount",      0.0f,   100.0f,   0.1f, 1.0f, 100.0f,   "%"),
    floating (Key::attackTime,          ID::attackTime,          input,  "Attack",           0.0f,   10.0f,    0.1f, 1.0f, 0.0f,     "ms"),
    floating (Key::releaseTime,         ID::releaseTime,         input,  "Release",          10.0f,  2000.0f,  1.0f, 0.3f, 35.0f,    "ms"),
    choice   (Key::releaseShape,        ID::releaseShape,        input,  "Shape",            releaseShapeChoices, (int) ReleaseShape::punch),
    floating (Key::holdTime,            ID::holdTime,            input,  "Hold",             0.0f,   50.0f,    0.1f, 1.0f, 0.0f,     "ms"),
    kept (toggle   (Key::inputAbsoluteZero,   ID::inputAbsoluteZero,   input,  "0K Mode",          false), savedOnly),
    toggle   (Key::muteEnabled,         ID::muteEnabled,         input,  "Mute",             false),
    floating (Key::muteLength,          ID::muteLength,          input,  "Mute Length",      1.0f,   50.0f,    0.1f, 1.0f, 5.0f,     "ms"),
    choice   (Key::bandMode,            ID::bandMode,            input,  "Spectral Mode",    bandModeChoices, (int) BandMode::fullscale),
    kept (floating (Key::bandLowFreq,         ID::bandLowFreq,         input,  "Band Low Freq",    20.0f,  20000.0f, 1.0f, 0.3f, 200.0f,   "Hz"), storedOnly),
    kept (floating (Key::bandHighFreq,        ID::bandHighFreq,        input,  "Band High Freq",   20.0f,  20000.0f, 1.0f, 0.3f, 500.0f,   "Hz"), storedOnly),
    toggle   (Key::releaseSyncEnabled,  ID::releaseSyncEnabled,  input,  "Release Sync",     false),
    choice   (Key::releaseSyncDivision, ID::releaseSyncDivision, input,  "Release Division", releaseSyncDivisionChoices, defaultReleaseDivision),
    floating (Key::lookahead,           ID::lookahead,           input,  "Lookahead",        0.0f,   25.0f,    0.1f, 1.0f, 0.0f,     "ms"),
    toggle   (Key::hpEnabled,           ID::hpEnabled,           input,  "HP Enabled",       false),
    floating (Key::hpFreq,              ID::hpFreq,              input,  "HP Freq",          20.0f,  2000.0f,  1.0f, 0.3f, 100.0f,   "Hz"),
    choice   (Key::hpSlope,             ID::hpSlope,             input,  "HP Slope",         filterSlopeChoices, (int) FilterSlope::db12),
    toggle   (Key::lpEnabled,           ID::lpEnabled,           input,  "LP Enabled",       false),
    floating (Key::lpFreq,              ID::lpFreq,              input,  "LP Freq",          20.0f,  20000.0f, 1.0f, 0.3f, 10000.0f, "Hz"),
    choice   (Key::lpSlope,             ID::lpSlope,             input,  "LP Slope",         filterSlopeChoices, (int) FilterSlope::db12),
} };
// clang-format on

constexpr bool rowsFollowTheKeys()
{
    for (size_t i = 0; i < table.size(); ++i)
        if ((size_t) table[i].key != i)
            return false;

    return true;
}

static_assert (rowsFollowTheKeys(), "one row per key, in the keys' order");

} // namespace

juce::String ParameterRow::parameterID() const
{
    return perInput ? inputParamID (inputIndex, id) : juce::String (id);
}

juce::String ParameterRow::hostName() const
{
    return perInput ? "Input " + juce::String (inputIndex + 1) + " " + name : juce::String (name);
}

const std::array<ParameterRow, (size_t) numParameters>& parameterTable()
{
    return table;
}

const juce::StringArray& releaseShapeChoices()
{
    static const juce::StringArray choices{"Linear", "Exponential", "Logarithmic", "S-Curve", "Hold+Release", "Punch"};
    return choices;
}

const juce::StringArray& bandModeChoices()
{
    static const juce::StringArray choices{"Spectral", "Fullscale"};
    return choices;
}

const juce::StringArray& releaseSyncDivisionChoices()
{
    static const juce::StringArray choices = []
    {
        juce::StringArray names;

        for (const auto& division : releaseDivisions)
            names.add (division.name);

        return names;
    }();

    return choices;
}

const juce::StringArray& filterSlopeChoices()
{
    static const juce::StringArray choices{"12 dB/oct", "24 dB/oct", "48 dB/oct"};
    return choices;
}

} // namespace Sunderix
