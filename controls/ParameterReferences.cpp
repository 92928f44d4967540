/*
 * Fills the key-indexed lookup arrays once, walking the parameter table, so later reads index by
 * key and never search by ID string.
 */
#include "controls/ParameterReferences.h"

namespace Sunderix
{
ParameterReferences::ParameterReferences (juce::AudioProcessorValueTreeState& tree)
{
    for (const auto& row : parameterTable())
    {
        auto* value = tree.getRawParameterValue (row.parameterID());
        auto* parameter = tree.getParameter (row.parameterID());
        jassert (value != nullptr && parameter != nullptr);
        values[(size_t) row.key] = value;
        parameters[(size_t) row.key] = parameter;
    }
}

} // namespace Sunderix
