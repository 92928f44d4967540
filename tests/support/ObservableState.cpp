/*
 * Copies a processor's ranged parameters, spectral shape nodes, gain envelope and sidechain label
 * into plain vectors, then reports the differences between two such snapshots line by line.
 * capture reads everything through the processor's public getters. differencesFrom compares the
 * snapshots field by field with sameBits, so any change in a float's stored representation shows
 * up.
 */
#include "ObservableState.h"

#include <cstring>
#include <sstream>

namespace Sunderix
{
namespace
{
bool sameBits (float a, float b) noexcept
{
    // This compares the stored bytes instead of using ==, which is what gives the header's NaN and
    // signed-zero rules.
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}
} // namespace

ObservableState ObservableState::capture (SunderixAudioProcessor& processor)
{
    ObservableState state;
    auto& tree = processor.getParameters();

    // The processor's own getParameters() returns its parameter tree; the host's list is the base class's.
    for (auto* parameter : static_cast<juce::AudioProcessor&> (processor).getParameters())
    {
        // Only ranged parameters are recorded; any other kind in the host list is skipped.
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            const auto& range = ranged->getNormalisableRange();
            const auto* raw = tree.getRawParameterValue (ranged->paramID);
            // The plain value comes from the tree's raw atomic, or is 0 when the tree has no entry
            // for the ID.
            state.parameters.push_back ({ranged->paramID,
                                         raw != nullptr ? raw->load() : 0.0f,
                                         ranged->getValue(),
                                         range.start,
                                         range.end});
        }
    }

    const auto& shape = processor.getSpectralShape();

    for (int i = 0; i < shape.getNumPoints(); ++i)
        state.nodes.push_back (shape.getPoint (i));

    const auto curve = processor.getGainEnvelope().getCurve();
    // Only the first numPoints entries of the curve's point array are copied.
    state.envelopePoints.assign (curve.points.begin(), curve.points.begin() + curve.numPoints);
    state.envelopeLength = curve.length;
    state.label = processor.getSidechainLabel();
    return state;
}

std::string ObservableState::differencesFrom (const ObservableState& before) const
{
    std::ostringstream out;

    if (parameters.size() != before.parameters.size())
        out << "parameter count " << before.parameters.size() << " -> " << parameters.size() << "\n";

    // Entries are paired by index up to the shorter list, with a length change reported separately
    // above; range bounds are captured but never compared.
    for (size_t i = 0; i < std::min (parameters.size(), before.parameters.size()); ++i)
    {
        const auto& a = before.parameters[i];
        const auto& b = parameters[i];

        if (a.id != b.id || !sameBits (a.plainValue, b.plainValue) || !sameBits (a.normalisedValue, b.normalisedValue))
            out << "parameter " << a.id << " " << a.plainValue << " -> " << b.id << " " << b.plainValue << "\n";
    }

    if (nodes.size() != before.nodes.size())
        out << "node count " << before.nodes.size() << " -> " << nodes.size() << "\n";

    // Nodes are compared position by position, so a reordered shape reports every shifted node.
    for (size_t i = 0; i < std::min (nodes.size(), before.nodes.size()); ++i)
    {
        const auto& a = before.nodes[i];
        const auto& b = nodes[i];

        if (!sameBits (a.frequency, b.frequency) || !sameBits (a.gainDb, b.gainDb) || !sameBits (a.q, b.q) || a.filterType != b.filterType)
            out << "node " << i << " (" << a.frequency << " Hz, " << a.gainDb << " dB, q " << a.q << ", type " << (int) a.filterType
                << ") -> (" << b.frequency << " Hz, " << b.gainDb << " dB, q " << b.q << ", type " << (int) b.filterType << ")\n";
    }

    if (envelopePoints.size() != before.envelopePoints.size())
        out << "envelope point count " << before.envelopePoints.size() << " -> " << envelopePoints.size() << "\n";

    for (size_t i = 0; i < std::min (envelopePoints.size(), before.envelopePoints.size()); ++i)
    {
        const auto& a = before.envelopePoints[i];
        const auto& b = envelopePoints[i];

        if (!sameBits (a.time, b.time) || !sameBits (a.gain, b.gain))
            out << "envelope point " << i << " (" << a.time << ", " << a.gain << ") -> (" << b.time << ", " << b.gain << ")\n";
    }

    if (!sameBits (envelopeLength, before.envelopeLength))
        out << "envelope length " << before.envelopeLength << " -> " << envelopeLength << "\n";

    if (label != before.label)
        out << "label \"" << before.label << "\" -> \"" << label << "\"\n";

    return out.str();
}

const ObservableState::Parameter* ObservableState::findParameter (const juce::String& id) const
{
    // Linear search; with duplicate IDs the first entry wins.
    for (const auto& parameter : parameters)
        if (parameter.id == id)
            return &parameter;

    return nullptr;
}
} // namespace Sunderix
