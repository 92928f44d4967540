#pragma once

#include <juce_core/juce_core.h>

#include "model/ParameterChoices.h"

#include <array>
#include <atomic>

namespace Sunderix
{
/** Every host parameter, in the order the host shows them. Saved projects and automation lanes
    depend on that order: a new parameter goes at the end, here and in the table below.
*/
enum class ParameterKey
{
    outputGain,
    spectralMode,
    pumpEnabled,
    absoluteZero,
    envelopeMode,
    envelopeTriggerDb,
    envelopeLengthMs,
    enabled,
    duckAmount,
    attackTime,
    releaseTime,
    releaseShape,
    holdTime,
    inputAbsoluteZero,
    muteEnabled,
    muteLength,
    bandMode,
    bandLowFreq,
    bandHighFreq,
    releaseSyncEnabled,
    releaseSyncDivision,
    lookahead,
    hpEnabled,
    hpFreq,
    hpSlope,
    lpEnabled,
    lpFreq,
    lpSlope,
    count
};

/** The number of host parameters the plug-in exposes. */
inline constexpr int numParameters = (int) ParameterKey::count;

/** One row of the parameter table: everything the host and the window know of a parameter. */
struct ParameterRow
{
    enum class Type
    {
        floating,
        toggle,
        choice
    };

    ParameterKey key;
    /** A global ID, or an input's suffix when perInput is set: "_attackTime" is known to hosts and
        saved sessions as "input0_attackTime". Hosts' automation and saved projects refer to these
        strings, so they never change.
    */
    const char* id;
    bool perInput;
    /** The name; an input's parameter shows it after "Input 1 ". */
    const char* name;
    Type type;
    float start = 0.0f, end = 1.0f, interval = 0.0f, skew = 1.0f;
    /** The plain default: a value, 0 or 1 for a toggle, an index for a choice. */
    float defaultValue = 0.0f;
    const char* unit = "";
    const juce::StringArray& (*choices)() = nullptr;
    /** Empty for a parameter the plug-in acts on. A row that nothing reads says here why it is
        kept: hosts list it, and saved projects and automation lanes carry its value, so removing
        or moving it would break them. Such a row stays as it is; giving it a use is a change of
        the product's design, not a fix.
    */
    const char* keptOnlyFor = "";

    /** The ID the host and saved sessions know, e.g. "input0_attackTime". */
    juce::String parameterID() const;
    /** The name the host shows, e.g. "Input 1 Attack". */
    juce::String hostName() const;
};

/** The version hint every parameter so far carries: all came with the first version. */
inline constexpr int parameterVersionHint = 1;

/** Choice lists, shared by the table and anything that shows or parses them. */
const juce::StringArray& releaseShapeChoices();
const juce::StringArray& bandModeChoices();
const juce::StringArray& releaseSyncDivisionChoices();
const juce::StringArray& filterSlopeChoices();

/** The rows themselves. Each parameter ID is spelled here and nowhere else; everything else
    reaches a parameter by its ParameterKey.
*/
namespace ParameterRows
{
using Type = ParameterRow::Type;
using Key = ParameterKey;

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

inline constexpr auto savedOnly = "read by nothing: hosts list it and sessions and automation carry it";
inline constexpr auto storedOnly = "handed to an engine, which stores it, but no processing step uses it; hosts and sessions carry it";

inline constexpr bool global = false, input = true;

// clang-format off
inline constexpr std::array<ParameterRow, (size_t) numParameters> rows { {
    floating (Key::outputGain,          "outputGain",           global, "Output Gain",      -12.0f, 12.0f,    0.1f, 1.0f, 0.0f,     "dB"),
    toggle   (Key::spectralMode,        "spectralMode",         global, "Spectral Mode",    false),
    toggle   (Key::pumpEnabled,         "pumpEnabled",          global, "Pump",             false),
    kept (toggle   (Key::absoluteZero,        "absoluteZero",         global, "Absolute Zero",    false), savedOnly),
    toggle   (Key::envelopeMode,        "envelopeMode",         global, "Envelope Mode",    false),
    kept (floating (Key::envelopeTriggerDb,   "envelopeTriggerDb",    global, "Envelope Trigger", -60.0f, -10.0f,   0.1f, 1.0f, -50.0f,   "dB"), storedOnly),
    floating (Key::envelopeLengthMs,    "envelopeLengthMs",     global, "Envelope Length",  10.0f,  1000.0f,  1.0f, 0.4f, 200.0f,   "ms"),
    toggle   (Key::enabled,             "_enabled",             input,  "Enabled",          true),
    floating (Key::duckAmount,          "_duckAmount",          input,  "Duck Amount",      0.0f,   100.0f,   0.1f, 1.0f, 100.0f,   "%"),
    floating (Key::attackTime,          "_attackTime",          input,  "Attack",           0.0f,   10.0f,    0.1f, 1.0f, 0.0f,     "ms"),
    floating (Key::releaseTime,         "_releaseTime",         input,  "Release",          10.0f,  2000.0f,  1.0f, 0.3f, 35.0f,    "ms"),
    choice   (Key::releaseShape,        "_releaseShape",        input,  "Shape",            releaseShapeChoices, (int) ReleaseShape::punch),
    floating (Key::holdTime,            "_holdTime",            input,  "Hold",             0.0f,   50.0f,    0.1f, 1.0f, 0.0f,     "ms"),
    kept (toggle   (Key::inputAbsoluteZero,   "_absoluteZero",        input,  "0K Mode",          false), savedOnly),
    toggle   (Key::muteEnabled,         "_muteEnabled",         input,  "Mute",             false),
    floating (Key::muteLength,          "_muteLength",          input,  "Mute Length",      1.0f,   50.0f,    0.1f, 1.0f, 5.0f,     "ms"),
    choice   (Key::bandMode,            "_bandMode",            input,  "Spectral Mode",    bandModeChoices, (int) BandMode::fullscale),
    kept (floating (Key::bandLowFreq,         "_bandLowFreq",         input,  "Band Low Freq",    20.0f,  20000.0f, 1.0f, 0.3f, 200.0f,   "Hz"), storedOnly),
    kept (floating (Key::bandHighFreq,        "_bandHighFreq",        input,  "Band High Freq",   20.0f,  20000.0f, 1.0f, 0.3f, 500.0f,   "Hz"), storedOnly),
    toggle   (Key::releaseSyncEnabled,  "_releaseSyncEnabled",  input,  "Release Sync",     false),
    choice   (Key::releaseSyncDivision, "_releaseSyncDivision", input,  "Release Division", releaseSyncDivisionChoices, defaultReleaseDivision),
    floating (Key::lookahead,           "_lookahead",           input,  "Lookahead",        0.0f,   25.0f,    0.1f, 1.0f, 0.0f,     "ms"),
    toggle   (Key::hpEnabled,           "_hpEnabled",           input,  "HP Enabled",       false),
    floating (Key::hpFreq,              "_hpFreq",              input,  "HP Freq",          20.0f,  2000.0f,  1.0f, 0.3f, 100.0f,   "Hz"),
    choice   (Key::hpSlope,             "_hpSlope",             input,  "HP Slope",         filterSlopeChoices, (int) FilterSlope::db12),
    toggle   (Key::lpEnabled,           "_lpEnabled",           input,  "LP Enabled",       false),
    floating (Key::lpFreq,              "_lpFreq",              input,  "LP Freq",          20.0f,  20000.0f, 1.0f, 0.3f, 10000.0f, "Hz"),
    choice   (Key::lpSlope,             "_lpSlope",             input,  "LP Slope",         filterSlopeChoices, (int) FilterSlope::db12),
} };
// clang-format on

constexpr bool followTheKeys()
{
    for (size_t i = 0; i < rows.size(); ++i)
        if ((size_t) rows[i].key != i)
            return false;

    return true;
}

static_assert (followTheKeys(), "one row per key, in the keys' order");
} // namespace ParameterRows

/** The table, one row per ParameterKey in the same order. */
inline const std::array<ParameterRow, (size_t) numParameters>& parameterTable() noexcept
{
    return ParameterRows::rows;
}

/** A parameter's row. */
inline const ParameterRow& parameterRow (ParameterKey key) noexcept
{
    return ParameterRows::rows[(size_t) key];
}

/** The ID the host and saved sessions know a parameter by, e.g. "input0_attackTime". */
juce::String parameterID (ParameterKey key);

} // namespace Sunderix
