#pragma once

#include <array>

namespace Sunderix
{
/** Every element and attribute name of the saved session, spelled once. Saved projects and the
    factory presets use these strings, so they never change.

    A session is a "Parameters" element with one "PARAM" (an "id" and a "value") per parameter,
    a "SpectralShapers" element holding "SpectralShape" elements of "Point"s, a "GainEnvelope" of
    "Point"s, and "SidechainLabels".
*/
namespace StoredNames
{
// Elements.
inline constexpr const char* session = "Parameters";
inline constexpr const char* parameter = "PARAM";
inline constexpr const char* spectralShapers = "SpectralShapers";
inline constexpr const char* spectralShape = "SpectralShape";
inline constexpr const char* gainEnvelope = "GainEnvelope";
inline constexpr const char* sidechainLabels = "SidechainLabels";
inline constexpr const char* point = "Point";

// Attributes read as text.
inline constexpr const char* id = "id";
/** Followed by the input's index: "label0". */
inline constexpr const char* labelPrefix = "label";

// Attributes read as numbers. A restore converts exactly the ones listed below, once, before
// anything reads them; a numeric attribute missing from its list would be parsed later from
// unchecked text.
inline constexpr const char* filterType = "filterType";
inline constexpr const char* inputIndex = "inputIndex";
inline constexpr const char* value = "value";
inline constexpr const char* frequency = "frequency";
inline constexpr const char* gainDb = "gainDb";
inline constexpr const char* q = "q";
inline constexpr const char* length = "length";
inline constexpr const char* time = "time";
inline constexpr const char* gain = "gain";

inline constexpr std::array<const char*, 2> integerAttributes{filterType, inputIndex};
inline constexpr std::array<const char*, 7> realAttributes{value, frequency, gainDb, q, length, time, gain};
} // namespace StoredNames

} // namespace Sunderix
