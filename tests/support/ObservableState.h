#pragma once

#include "plugin/SunderixAudioProcessor.h"

#include <string>
#include <vector>

namespace Sunderix
{
/** Everything a session restore can change, copied out of a processor so that the states
    before and after a restore can be compared exactly.
*/
struct ObservableState
{
    struct Parameter
    {
        juce::String id;
        float plainValue = 0.0f;      /**< the parameter tree's raw value, as the engines read it */
        float normalisedValue = 0.0f; /**< the value a host sees */
        float rangeStart = 0.0f, rangeEnd = 0.0f;
    };

    std::vector<Parameter> parameters; /**< in host order */
    std::vector<ShapePoint> nodes;
    std::vector<EnvelopePoint> envelopePoints;
    float envelopeLength = 0.0f;
    juce::String label;

    static ObservableState capture (SunderixAudioProcessor& processor);

    /** One line per difference, or an empty string when nothing differs. Floats are compared
        bit for bit, so that a NaN counts as unchanged when it was already there and
        -0 differs from +0.
    */
    std::string differencesFrom (const ObservableState& before) const;

    /** The parameter with this ID, or nullptr. */
    const Parameter* findParameter (const juce::String& id) const;
};
} // namespace Sunderix
