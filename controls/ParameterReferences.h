#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "model/ParameterTable.h"

#include <array>
#include <atomic>

namespace Sunderix
{
/** The one way to reach a parameter: each value and parameter looked up once, by key, so that
    nothing searches by string while it runs. The values are JUCE's atomics: any thread may read
    them at any time. The parameters themselves are for what a host or a control does with them
    (setting a value, gestures, attachments), on the message side.
*/
class ParameterReferences
{
public:
    explicit ParameterReferences (juce::AudioProcessorValueTreeState& tree);

    float get (ParameterKey key) const noexcept { return at (key).load (std::memory_order_relaxed); }
    bool isOn (ParameterKey key) const noexcept { return get (key) > 0.5f; }
    int index (ParameterKey key) const noexcept { return (int) get (key); }

    template <typename Choice>
    Choice choice (ParameterKey key) const noexcept
    {
        return static_cast<Choice> (index (key));
    }

    /** The value itself, for code that follows a parameter from its own thread. */
    std::atomic<float>& at (ParameterKey key) const noexcept { return *values[(size_t) key]; }

    /** The parameter itself. */
    juce::RangedAudioParameter& parameter (ParameterKey key) const noexcept { return *parameters[(size_t) key]; }

    /** Sets a parameter to a plain value, as the host would, telling the host. */
    void setPlain (ParameterKey key, float plainValue) const
    {
        auto& p = parameter (key);
        p.setValueNotifyingHost (p.convertTo0to1 (plainValue));
    }

private:
    std::array<std::atomic<float>*, (size_t) numParameters> values{};
    std::array<juce::RangedAudioParameter*, (size_t) numParameters> parameters{};
};

} // namespace Sunderix
