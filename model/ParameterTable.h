#pragma once

#include <juce_core/juce_core.h>

#include "model/ParameterChoices.h"
#include "model/ParameterIDs.h"

#include <array>
#include <atomic>

namespace Sunderix
{
/** Every host parameter, in the order the host shows them. Saved projects and automation lanes
    depend on that order: a new parameter goes at the end.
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
    /** A global ID, or an input's suffix (see inputParamID) when perInput is set. */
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

/** The table, one row per ParameterKey in the same order. */
const std::array<ParameterRow, (size_t) numParameters>& parameterTable();

/** Choice lists, shared by the table and anything that shows or parses them. */
const juce::StringArray& releaseShapeChoices();
const juce::StringArray& bandModeChoices();
const juce::StringArray& releaseSyncDivisionChoices();
const juce::StringArray& filterSlopeChoices();

} // namespace Sunderix
