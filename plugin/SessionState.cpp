// The session block a host stores in its project: JUCE's binary XML wrapper around the
// parameter tree with the spectral shape, the gain envelope and the sidechain label appended.
// Every element and attribute name here is part of the saved format and must never change.

#include "plugin/SunderixAudioProcessor.h"
#include "model/StoredXml.h"

#include <cmath>

namespace Sunderix
{
namespace
{
    const juce::Identifier spectralShapersType { "SpectralShapers" };
    const juce::Identifier sidechainLabelsType { "SidechainLabels" };
    const juce::Identifier inputIndexProperty { "inputIndex" };
    const juce::Identifier parameterElementType { "PARAM" };
    const juce::Identifier valueProperty { "value" };
    constexpr int inputIndex = 0;

    juce::Identifier labelProperty (int index)
    {
        return "label" + juce::String (index);
    }
} // namespace

void SunderixAudioProcessor::getStateInformation (juce::MemoryBlock& destination)
{
    // copyState flushes the parameter values into the tree and copies it under the tree's lock.
    auto state = parameters.copyState();

    juce::ValueTree shapers (spectralShapersType);
    auto shape = spectralEngine.getShape().toValueTree();
    shape.setProperty (inputIndexProperty, inputIndex, nullptr);
    shapers.addChild (shape, 0, nullptr);
    state.appendChild (shapers, nullptr);

    state.appendChild (fullscaleEngine.getGainEnvelope().toValueTree(), nullptr);

    juce::ValueTree labels (sidechainLabelsType);
    labels.setProperty (labelProperty (inputIndex), sidechainLabel, nullptr);
    state.appendChild (labels, nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destination);
}

void SunderixAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // Too short, wrong magic, a zero or negative length, or text that is not XML: nothing changes.
    if (! StoredXml::isSafeToParse (data, sizeInBytes))
        return;

    const auto xml = getXmlFromBinary (data, sizeInBytes);

    // Element names are case-sensitive (JUCE's hasTagName is not).
    if (xml == nullptr || xml->getTagName() != parameters.state.getType().toString())
        return;

    auto newState = juce::ValueTree::fromXml (*xml);

    if (! newState.isValid())
        return;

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
                spectralEngine.getShape().fromValueTree (first);
                // A reopened project ducks as it was saved even before the editor is opened.
                shapeWeights.copyFrom (spectralEngine.getShape().getActiveWeights());
            }
        }

        newState.removeChild (shapers, nullptr);
    }

    auto& gainEnvelope = fullscaleEngine.getGainEnvelope();

    if (auto envelope = newState.getChildWithName (GainEnvelope::storedType); envelope.isValid())
    {
        gainEnvelope.fromValueTree (envelope);
        newState.removeChild (envelope, nullptr);
    }
    else
    {
        gainEnvelope.resetToDefault();
    }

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
            && ! std::isfinite ((double) child.getProperty (valueProperty)))
            child.removeProperty (valueProperty, nullptr);

    parameters.replaceState (newState);

    // While the host may be running blocks, the audio thread owns the engines and adopts the
    // restored values in its next snapshot; only the envelope's length, which is safe to change
    // from here, is applied at once. Otherwise the snapshot runs here and now.
    if (prepared.load())
        gainEnvelope.setLength (values.envelopeLengthMs->load());
    else
        takeParameterSnapshot();

    restoreCount.fetch_add (1);
}

} // namespace Sunderix
