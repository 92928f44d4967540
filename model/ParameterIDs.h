#pragma once

#include <juce_core/juce_core.h>

namespace Sunderix
{
/** Every parameter ID is spelled here and nowhere else. Saved projects and host
    automation refer to these strings, so they must never change.
*/
namespace ParameterIDs
{
inline constexpr const char* outputGain = "outputGain";
inline constexpr const char* spectralMode = "spectralMode";
inline constexpr const char* pumpEnabled = "pumpEnabled";
inline constexpr const char* absoluteZero = "absoluteZero";
inline constexpr const char* envelopeMode = "envelopeMode";
inline constexpr const char* envelopeTriggerDb = "envelopeTriggerDb";
inline constexpr const char* envelopeLengthMs = "envelopeLengthMs";

// Per-input suffixes, appended to "input" + index by inputParamID().
inline constexpr const char* enabled = "_enabled";
inline constexpr const char* duckAmount = "_duckAmount";
inline constexpr const char* attackTime = "_attackTime";
inline constexpr const char* releaseTime = "_releaseTime";
inline constexpr const char* releaseShape = "_releaseShape";
inline constexpr const char* holdTime = "_holdTime";
inline constexpr const char* inputAbsoluteZero = "_absoluteZero";
inline constexpr const char* muteEnabled = "_muteEnabled";
inline constexpr const char* muteLength = "_muteLength";
inline constexpr const char* bandMode = "_bandMode";
inline constexpr const char* bandLowFreq = "_bandLowFreq";
inline constexpr const char* bandHighFreq = "_bandHighFreq";
inline constexpr const char* releaseSyncEnabled = "_releaseSyncEnabled";
inline constexpr const char* releaseSyncDivision = "_releaseSyncDivision";
inline constexpr const char* lookahead = "_lookahead";
inline constexpr const char* hpEnabled = "_hpEnabled";
inline constexpr const char* hpFreq = "_hpFreq";
inline constexpr const char* hpSlope = "_hpSlope";
inline constexpr const char* lpEnabled = "_lpEnabled";
inline constexpr const char* lpFreq = "_lpFreq";
inline constexpr const char* lpSlope = "_lpSlope";
} // namespace ParameterIDs

/** Builds a per-input parameter ID, e.g. inputParamID (0, ParameterIDs::attackTime)
    gives "input0_attackTime". Only input 0 exists.
*/
inline juce::String inputParamID (int inputIndex, const char* suffix)
{
    return "input" + juce::String (inputIndex) + suffix;
}

} // namespace Sunderix
