#pragma once

#include <juce_core/juce_core.h>

#include <cmath>

namespace Sunderix
{
/** The displays' shared axes: frequency runs logarithmically from 20 Hz to 20 kHz across the
    full width, level spans the 90 dB below full scale from the bottom edge upward.
*/
namespace FrequencyAxis
{
inline constexpr float minFrequency = 20.0f;
inline constexpr float maxFrequency = 20000.0f;
inline const float logMin = std::log10 (minFrequency);
inline const float logSpan = std::log10 (maxFrequency) - std::log10 (minFrequency); // three decades

/** Position 0..1 of a frequency on the axis; below 20 Hz it sits on the left edge. */
inline float frequencyToPosition (float frequency) noexcept
{
    return (std::log10 (juce::jmax (minFrequency, frequency)) - logMin) / logSpan;
}

inline float positionToFrequency (float position) noexcept
{
    return std::pow (10.0f, logMin + position * logSpan);
}

/** Frequencies above 20 kHz lie beyond the right edge. */
inline float frequencyToX (float frequency, float width) noexcept
{
    return frequencyToPosition (frequency) * width;
}

inline float xToFrequency (float x, float width) noexcept
{
    return positionToFrequency (width > 0.0f ? x / width : 0.0f);
}

/** Level axis: the height fraction 0..1 of a linear magnitude over a 90 dB range. */
inline float levelToHeightFraction (float magnitude) noexcept
{
    const auto db = magnitude > 1.8e-5f ? 20.0f * std::log10 (magnitude) : -90.0f;
    return juce::jlimit (0.0f, 1.0f, (db + 90.0f) / 90.0f);
}

/** A corner frequency as the displays label it: 10.0k, 2.5k, 100. */
inline juce::String frequencyLabel (float frequency)
{
    return frequency >= 1000.0f ? juce::String (frequency / 1000.0f, 1) + "k"
                                : juce::String ((int) frequency);
}
} // namespace FrequencyAxis

} // namespace Sunderix
