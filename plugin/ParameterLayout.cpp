/*
 * Turns each row of the parameter table into a JUCE host parameter, in table order, all with the
 * same version hint in their IDs.
 */
#include "plugin/ParameterLayout.h"

#include "model/ParameterTable.h"

namespace Sunderix
{
namespace
{
using Type = ParameterRow::Type;

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParameterRow& row)
{
    juce::ParameterID id{row.parameterID(), parameterVersionHint};

    switch (row.type)
    {
        case Type::toggle:
            // A default above 0.5 counts as on. In the choice case below, the default is truncated
            // to an index, so 1.9 becomes 1.
            return std::make_unique<juce::AudioParameterBool> (std::move (id), row.hostName(), row.defaultValue > 0.5f);

        case Type::choice:
            return std::make_unique<juce::AudioParameterChoice> (std::move (id), row.hostName(), row.choices(), (int) row.defaultValue);

        case Type::floating:
            // Floating rows, and any type value the switch does not name, fall through to the
            // float parameter below.
            break;
    }

    // The range comes from the row's start, end, interval and skew, and the row's unit becomes the
    // host label.
    return std::make_unique<juce::AudioParameterFloat> (std::move (id),
                                                        row.hostName(),
                                                        juce::NormalisableRange<float> (row.start, row.end, row.interval, row.skew),
                                                        row.defaultValue,
                                                        juce::AudioParameterFloatAttributes().withLabel (row.unit));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable())
        layout.add (makeParameter (row));

    return layout;
}

} // namespace Sunderix
