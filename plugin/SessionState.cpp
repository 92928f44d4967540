// The session block a host stores in its project: JUCE's binary XML wrapper around the
// parameter tree with the spectral shape, the gain envelope and the sidechain label appended.
// Every element and attribute name is part of the saved format (see StoredNames).

#include "plugin/SessionState.h"

#include "model/ParameterTable.h"
#include "model/StoredNames.h"
#include "model/StoredXml.h"

#include <cmath>

namespace Sunderix
{
namespace
{
const juce::Identifier spectralShapersType{StoredNames::spectralShapers};
const juce::Identifier sidechainLabelsType{StoredNames::sidechainLabels};
const juce::Identifier inputIndexProperty{StoredNames::inputIndex};
const juce::Identifier parameterElementType{StoredNames::parameter};
const juce::Identifier valueProperty{StoredNames::value};
const juce::Identifier idProperty{StoredNames::id};
constexpr int inputIndex = 0;

juce::Identifier labelProperty (int index)
{
    return StoredNames::labelPrefix + juce::String (index);
}
} // namespace

SessionState::SessionState (juce::AudioProcessorValueTreeState& tree,
                            const ParameterReferences& parameterValues,
                            SpectralShape& spectralShape,
                            ShapeWeightTable& weightTable,
                            GainEnvelope& envelope)
    : parameters (tree)
    , values (parameterValues)
    , shape (spectralShape)
    , shapeWeights (weightTable)
    , gainEnvelope (envelope)
{
}

void SessionState::save (juce::MemoryBlock& destination)
{
    // copyState flushes the parameter values into the tree and copies it under the tree's lock.
    auto state = parameters.copyState();

    juce::ValueTree shapers (spectralShapersType);
    auto storedShape = shape.toValueTree();
    storedShape.setProperty (inputIndexProperty, inputIndex, nullptr);
    shapers.addChild (storedShape, 0, nullptr);
    state.appendChild (shapers, nullptr);

    // The envelope takes a new "envelopeLengthMs" only with the next block. Saved at the length
    // this block's own parameter gives it, it is what a restore of the block will produce, so a
    // session saved before any block ran saves the same bytes after it is reopened.
    const auto lengthMs = state.getChildWithProperty (idProperty, parameterID (ParameterKey::envelopeLengthMs))
                              .getProperty (valueProperty, values.get (ParameterKey::envelopeLengthMs));
    state.appendChild (gainEnvelope.toValueTree ((float) (double) lengthMs), nullptr);

    juce::ValueTree labels (sidechainLabelsType);
    labels.setProperty (labelProperty (inputIndex), sidechainLabel, nullptr);
    state.appendChild (labels, nullptr);

    if (auto xml = state.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, destination);
}

bool SessionState::restore (const void* data, int sizeInBytes)
{
    // Too short, wrong magic, a zero or negative length, or text that is not XML: nothing changes.
    if (!StoredXml::isSafeToParse (data, sizeInBytes))
        return false;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);

    // Element names are case-sensitive (JUCE's hasTagName is not).
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return false;

    auto newState = juce::ValueTree::fromXml (*xml);

    if (!newState.isValid())
        return false;

    // Only what the session itself reads; any other child passes to the tree as it came.
    for (auto child : newState)
        if (child.hasType (parameterElementType) || child.hasType (spectralShapersType) || child.hasType (GainEnvelope::storedType))
            StoredXml::convertNumericProperties (child);

    // Each model restores from its own child: a missing or malformed one affects only itself.
    if (auto shapers = newState.getChildWithName (spectralShapersType); shapers.isValid())
    {
        if (shapers.getNumChildren() > 0)
        {
            const auto first = shapers.getChild (0);

            if ((int) first.getProperty (inputIndexProperty, 0) == inputIndex)
            {
                shape.fromValueTree (first);
                // A reopened project ducks as it was saved even before the editor is opened.
                shapeWeights.copyFrom (shape.getActiveWeights());
            }
        }

        newState.removeChild (shapers, nullptr);
    }

    // Applied after the parameters below; without one the default curve is restored.
    const auto envelope = newState.getChildWithName (GainEnvelope::storedType);

    if (envelope.isValid())
        newState.removeChild (envelope, nullptr);

    if (auto labels = newState.getChildWithName (sidechainLabelsType); labels.isValid())
    {
        const auto property = labelProperty (inputIndex);
        sidechainLabel = labels.hasProperty (property) ? labels.getProperty (property).toString()
                                                       : juce::String (inputIndex + 1);
        newState.removeChild (labels, nullptr);
    }

    // A stored value that is not a finite number would reach the engines as NaN; like any other
    // malformed part it gives way to the default, which is what the tree does without a value.
    for (auto child : newState)
        if (child.hasType (parameterElementType) && child.hasProperty (valueProperty)
            && !std::isfinite ((double) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);

    parameters.replaceState (newState);

    // The envelope arrives already stretched to the restored "envelopeLengthMs" and in one piece,
    // after the parameter: a block running meanwhile then finds nothing to rescale, rather than
    // stretching the stored curve to the length before the restore and back again.
    gainEnvelope.fromValueTree (envelope, values.get (ParameterKey::envelopeLengthMs));
    return true;
}

} // namespace Sunderix
