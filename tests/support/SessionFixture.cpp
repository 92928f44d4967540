/*
 * Defines three known sessions and the tools to build, save, restore and check them against a
 * processor. Each fixture lists parameter plain values, shape nodes, envelope points, envelope
 * length and label. applyTo writes these into a fresh processor, and expectHeldBy captures an
 * ObservableState and checks it against the same lists, expecting unlisted parameters at their
 * defaults. fileFor and olderFiles locate the committed state files for each parameter count, and
 * the free functions move processor state to and from memory blocks.
 */
#include "SessionFixture.h"

#include "ObservableState.h"
#include "model/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Sunderix
{
namespace
{
using Type = ShapeFilterType;

SessionFixture makeDefault()
{
    // No parameter values and no nodes, so every parameter stays at its default, with a four-point
    // envelope of length 200 and the label SC.
    return {"default.state", {}, {}, {{0.0f, 1.0f}, {2.0f, 0.0f}, {20.0f, 0.0f}, {200.0f, 1.0f}}, 200.0f, "SC"};
}

SessionFixture makeEverything()
{
    // The envelope length of 350 matches the envelopeLengthMs value listed below, and the
    // envelope's last point falls at that length.
    return {"everything.state",
            {{"outputGain", -3.5f},
             {"spectralMode", 1.0f},
             {"pumpEnabled", 1.0f},
             {"absoluteZero", 1.0f},
             {"envelopeMode", 1.0f},
             {"envelopeTriggerDb", -32.5f},
             {"envelopeLengthMs", 350.0f},
             {"input0_enabled", 0.0f},
             {"input0_duckAmount", 72.5f},
             {"input0_attackTime", 2.5f},
             {"input0_releaseTime", 180.0f},
             {"input0_releaseShape", 2.0f},
             {"input0_holdTime", 12.5f},
             {"input0_absoluteZero", 1.0f},
             {"input0_muteEnabled", 1.0f},
             {"input0_muteLength", 8.5f},
             {"input0_bandMode", 0.0f},
             {"input0_bandLowFreq", 150.0f},
             {"input0_bandHighFreq", 2500.0f},
             {"input0_releaseSyncEnabled", 1.0f},
             {"input0_releaseSyncDivision", 4.0f},
             {"input0_lookahead", 5.0f},
             {"input0_hpEnabled", 1.0f},
             {"input0_hpFreq", 80.0f},
             {"input0_hpSlope", 1.0f},
             {"input0_lpEnabled", 1.0f},
             {"input0_lpFreq", 8000.0f},
             {"input0_lpSlope", 2.0f}},
            {{60.0f, 6.0f, 0.7f, Type::LowShelf},
             {250.0f, 3.0f, 2.0f, Type::Bell},
             {1000.0f, 12.0f, 1.0f, Type::Bell},
             {3150.5f, 4.5f, 4.0f, Type::Bell},
             {8000.0f, 9.0f, 0.5f, Type::HighShelf},
             {12500.0f, 1.5f, 8.0f, Type::Bell}},
            {{0.0f, 1.0f}, {3.5f, 0.0f}, {40.0f, 0.25f}, {120.0f, 0.6f}, {350.0f, 1.0f}},
            350.0f,
            "Kick Bus"};
}

/** Every value at a limit: floats and choices at the top of their ranges, nodes on the clamp
    bounds (two pairs sharing a frequency, whose order a restore must keep), a full envelope
    with repeated times, and a label that needs every kind of XML escape.
*/
SessionFixture makeLimits()
{
    // Sixteen envelope points, with times 0 and 1000 each appearing twice; the label is built from
    // explicit UTF-8 bytes, so its non-ASCII characters do not depend on the source file's
    // encoding.
    return {"limits.state",
            {{"outputGain", 12.0f},
             {"spectralMode", 1.0f},
             {"pumpEnabled", 1.0f},
             {"absoluteZero", 1.0f},
             {"envelopeMode", 1.0f},
             {"envelopeTriggerDb", -10.0f},
             {"envelopeLengthMs", 1000.0f},
             {"input0_duckAmount", 100.0f},
             {"input0_attackTime", 10.0f},
             {"input0_releaseTime", 2000.0f},
             {"input0_releaseShape", 5.0f},
             {"input0_holdTime", 50.0f},
             {"input0_absoluteZero", 1.0f},
             {"input0_muteEnabled", 1.0f},
             {"input0_muteLength", 50.0f},
             {"input0_bandLowFreq", 20000.0f},
             {"input0_bandHighFreq", 20000.0f},
             {"input0_releaseSyncEnabled", 1.0f},
             {"input0_releaseSyncDivision", 11.0f},
             {"input0_lookahead", 25.0f},
             {"input0_hpEnabled", 1.0f},
             {"input0_hpFreq", 2000.0f},
             {"input0_hpSlope", 2.0f},
             {"input0_lpEnabled", 1.0f},
             {"input0_lpFreq", 20000.0f},
             {"input0_lpSlope", 2.0f}},
            {{20.0f, 12.0f, 10.0f, Type::LowShelf},
             {20.0f, 0.0f, 0.1f, Type::Bell},
             {1000.0f, 12.0f, 0.1f, Type::Bell},
             {1000.0f, 0.01f, 10.0f, Type::HighShelf},
             {20000.0f, 12.0f, 10.0f, Type::HighShelf},
             {20000.0f, 0.5f, 0.1f, Type::Bell}},
            {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 0.5f}, {2.0f, 0.0f}, {5.0f, 1.0f}, {10.0f, 0.0f}, {20.0f, 0.125f}, {50.0f, 0.0f}, {100.0f, 0.75f}, {200.0f, 0.0f}, {300.0f, 1.0f}, {500.0f, 0.0f}, {700.0f, 0.333f}, {900.0f, 0.0f}, {1000.0f, 0.0f}, {1000.0f, 1.0f}},
            1000.0f,
            juce::String (juce::CharPointer_UTF8 ("Kick & Snare <\"Sub\"> 'B\xc3\xbc\x73' \xe2\x80\x94\n2"))};
}

juce::RangedAudioParameter* parameterOrFail (SunderixAudioProcessor& processor, const char* id)
{
    auto* parameter = processor.getParameters().getParameter (id);

    // ADD_FAILURE records the error without ending the test, and the null return lets callers skip
    // that parameter.
    if (parameter == nullptr)
        ADD_FAILURE() << "no parameter " << id;

    return parameter;
}
} // namespace

void SessionFixture::applyTo (SunderixAudioProcessor& processor) const
{
    // Parameters go through the host-facing normalised path, so each plain value is converted to
    // 0..1 first.
    for (const auto& [id, value] : parameterValues)
        if (auto* parameter = parameterOrFail (processor, id))
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));

    auto& shape = processor.getSpectralShape();

    // Nothing here clears the shape, so the nodes add to whatever it already holds; that is why a
    // fresh processor is required.
    for (const auto& node : nodes)
        shape.addPoint (node.frequency, node.gainDb, node.q, node.filterType);

    // The envelope is loaded from its stored tree form rather than point by point.
    processor.getGainEnvelope().fromValueTree (storedEnvelope());
    processor.setSidechainLabel (label);
}

void SessionFixture::expectHeldBy (SunderixAudioProcessor& processor, const juce::StringArray* savedIds) const
{
    const auto state = ObservableState::capture (processor);
    // A wrong parameter count ends the check at once, because ASSERT returns from this function.
    ASSERT_EQ (state.parameters.size(), (size_t) numParameters);

    // The tolerance below is relative above magnitude 1: 0.018 for an expected 180, and 1e-4 for
    // anything at or below 1 in size.
    for (const auto& parameter : state.parameters)
    {
        auto* ranged = parameterOrFail (processor, parameter.id.toRawUTF8());
        ASSERT_NE (ranged, nullptr);
        // The default is held normalised, so it is converted back to a plain value before
        // comparing.
        auto expected = ranged->convertFrom0to1 (ranged->getDefaultValue());

        // A listed value replaces the default only when no ID list was given or the saved block
        // held that ID.
        for (const auto& [id, value] : parameterValues)
            if (parameter.id == id && (savedIds == nullptr || savedIds->contains (id)))
                expected = value;

        // Values on a 0.1 grid come back within float rounding of the decimal.
        EXPECT_NEAR (parameter.plainValue, expected, 1.0e-4f * std::max (1.0f, std::abs (expected))) << fileName << ": " << parameter.id;
    }

    ASSERT_EQ (state.nodes.size(), nodes.size()) << fileName;

    for (size_t i = 0; i < nodes.size(); ++i)
    {
        // Nodes and envelope points must match exactly, as floats, in the listed order.
        EXPECT_EQ (state.nodes[i].frequency, nodes[i].frequency) << fileName << ": node " << i;
        EXPECT_EQ (state.nodes[i].gainDb, nodes[i].gainDb) << fileName << ": node " << i;
        EXPECT_EQ (state.nodes[i].q, nodes[i].q) << fileName << ": node " << i;
        EXPECT_EQ (state.nodes[i].filterType, nodes[i].filterType) << fileName << ": node " << i;
    }

    ASSERT_EQ (state.envelopePoints.size(), envelopePoints.size()) << fileName;

    for (size_t i = 0; i < envelopePoints.size(); ++i)
    {
        EXPECT_EQ (state.envelopePoints[i].time, envelopePoints[i].time) << fileName << ": envelope point " << i;
        EXPECT_EQ (state.envelopePoints[i].gain, envelopePoints[i].gain) << fileName << ": envelope point " << i;
    }

    EXPECT_EQ (state.envelopeLength, envelopeLength) << fileName;
    EXPECT_EQ (state.label, label) << fileName;
}

juce::ValueTree SessionFixture::storedEnvelope() const
{
    juce::ValueTree stored{"GainEnvelope"};
    // Times, gains and length are widened to double for the tree properties.
    stored.setProperty ("length", (double) envelopeLength, nullptr);

    for (const auto& point : envelopePoints)
    {
        juce::ValueTree child{"Point"};
        child.setProperty ("time", (double) point.time, nullptr);
        child.setProperty ("gain", (double) point.gain, nullptr);
        stored.appendChild (child, nullptr);
    }

    return stored;
}

namespace
{
// The sessions the first release saved, with its 28 parameters.
constexpr int firstReleaseParameterCount = 28;
} // namespace

juce::File SessionFixture::fileFor (int parameterCount) const
{
    const juce::String name (fileName);
    // At 28 parameters "everything.state" keeps its name; at 30 it becomes
    // "everything-30-parameters.state".
    const auto stem = name.upToLastOccurrenceOf (".state", false, false);
    return juce::File (SUNDERIX_FIXTURE_DIR)
        .getChildFile (parameterCount == firstReleaseParameterCount ? name : stem + "-" + juce::String (parameterCount) + "-parameters.state");
}

juce::Array<juce::File> SessionFixture::olderFiles() const
{
    juce::Array<juce::File> files;

    // Counts run from the first release up to one below today's, giving oldest first, and counts
    // without a committed file are skipped; none qualify when numParameters is 28 or fewer.
    for (int count = firstReleaseParameterCount; count < numParameters; ++count)
        if (fileFor (count).existsAsFile())
            files.add (fileFor (count));

    return files;
}

const std::vector<SessionFixture>& SessionFixture::all()
{
    // The fixtures are built once, on first use; everything() depends on this order, with index 1
    // being the everything fixture.
    static const std::vector<SessionFixture> fixtures{makeDefault(), makeEverything(), makeLimits()};
    return fixtures;
}

const SessionFixture& SessionFixture::everything()
{
    return all()[1];
}

juce::MemoryBlock readBlock (const juce::File& file)
{
    juce::MemoryBlock block;

    if (!file.loadFileAsData (block))
        block.reset();

    return block;
}
juce::MemoryBlock save (SunderixAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (SunderixAudioProcessor& processor, const juce::MemoryBlock& block)
{
    // The size is narrowed to int, as setStateInformation takes it.
    processor.setStateInformation (block.getData(), (int) block.getSize());
}

juce::StringArray savedParameterIds (const juce::MemoryBlock& block)
{
    juce::StringArray ids;

    // A block that does not parse as the processor's XML gives an empty list; otherwise the IDs
    // come from the root's direct PARAM children, in stored order.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()))
        for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
            ids.add (child->getStringAttribute ("id"));

    return ids;
}
} // namespace Sunderix
