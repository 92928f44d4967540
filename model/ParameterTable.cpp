/*
 * Gives the parameter table's rows their host-facing strings and supplies the shared choice lists.
 * A per-input row's suffix and name gain input 0's prefixes, and each list is a function-local
 * static built on first call.
 */
#include "model/ParameterTable.h"

namespace Sunderix
{
namespace
{
/** Only input 0 exists; its parameters carry index 0 in their IDs and 1 in their names. */
constexpr int inputIndex = 0;

juce::String inputParamID (int index, const char* suffix)
{
    return "input" + juce::String (index) + suffix;
}
} // namespace

juce::String ParameterRow::parameterID() const
{
    // A per-input suffix becomes, for example, "input0_attackTime", while a global ID is returned
    // unchanged.
    return perInput ? inputParamID (inputIndex, id) : juce::String (id);
}

juce::String ParameterRow::hostName() const
{
    // For example, "Attack" becomes "Input 1 Attack".
    return perInput ? "Input " + juce::String (inputIndex + 1) + " " + name : juce::String (name);
}

juce::String parameterID (ParameterKey key)
{
    return parameterRow (key).parameterID();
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
    // Built from releaseDivisions, so the names always follow that table's order and the stored
    // index matches its beats.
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
