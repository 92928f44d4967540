#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "controls/ParameterReferences.h"
#include "model/GainEnvelope.h"
#include "model/ShapeWeightTable.h"
#include "model/SpectralShape.h"

namespace Sunderix
{
/** The session block a host stores in its project, and its restore: the parameter tree with the
    spectral shape, the gain envelope and the sidechain label appended, in JUCE's binary XML
    wrapper. A restore reads each part on its own, so that a missing or malformed one affects
    only itself; a block that cannot be read at all changes nothing.

    Threads: the message side (some hosts save and restore from a worker thread), never two at
    once; the processor decides what the engines do with a restore.
*/
class SessionState
{
public:
    SessionState (juce::AudioProcessorValueTreeState& parameters,
                  const ParameterReferences& values,
                  SpectralShape& shape,
                  ShapeWeightTable& shapeWeights,
                  GainEnvelope& gainEnvelope);

    void save (juce::MemoryBlock& destination);

    /** Restores a saved block; false, with nothing changed, when it cannot be read. */
    bool restore (const void* data, int sizeInBytes);

    const juce::String& getSidechainLabel() const noexcept { return sidechainLabel; }
    void setSidechainLabel (const juce::String& newLabel) { sidechainLabel = newLabel; }

private:
    juce::AudioProcessorValueTreeState& parameters;
    const ParameterReferences& values;
    SpectralShape& shape;
    ShapeWeightTable& shapeWeights;
    GainEnvelope& gainEnvelope;
    juce::String sidechainLabel{"SC"};

    JUCE_DECLARE_NON_COPYABLE (SessionState)
};

} // namespace Sunderix
