/*
 * Checks the factory preset bank against the processor's own session format. Each preset is merged
 * over a freshly saved session by makeSessionDocument, then applied to a new processor whose saved
 * state is flattened with sessionValues and compared path by path. Further tests show that values
 * a preset leaves out come from the fresh session. They also show that malformed or unfitting
 * presets are refused, with an error that names the cause.
 */
#include <gtest/gtest.h>

#include "plugin/SunderixAudioProcessor.h"
#include "presets/PresetBank.h"
#include "support/SessionValues.h"

using Sunderix::PresetBank;
using SunderixTest::sessionValues;

namespace
{
// Saves the state through getStateInformation and reads it back as XML, the same document a host
// stores. The pointer is null if the block holds no XML.
std::unique_ptr<juce::XmlElement> savedSession (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

// The session of a default-constructed processor is the baseline that every preset is merged over.
std::unique_ptr<juce::XmlElement> freshSession()
{
    Sunderix::SunderixAudioProcessor processor;
    return savedSession (processor);
}

// A failed parse is recorded as a test failure with the parser's message. An empty Preset is still
// returned so the caller can go on.
PresetBank::Preset parseOrFail (const juce::String& text)
{
    juce::String error;
    auto preset = PresetBank::parse (text, error);
    EXPECT_TRUE (preset.has_value()) << error;
    return preset.value_or (PresetBank::Preset{});
}

// The text arguments are pasted in unescaped, so callers pass XML-ready text such as "&#10;" for a
// line break.
juce::String presetText (const juce::String& session, const juce::String& name = "Test", const juce::String& description = "One line.")
{
    return "<SunderixPreset name=\"" + name + "\" description=\"" + description + "\"><Parameters>" + session + "</Parameters></SunderixPreset>";
}
} // namespace

TEST (FactoryPresets, EveryPresetRestoresIntoTheProcessorExactlyAsWritten)
{
    EXPECT_TRUE (PresetBank::getFactoryProblems().isEmpty()) << PresetBank::getFactoryProblems().joinIntoString ("\n");
    ASSERT_GE (PresetBank::getFactoryPresets().size(), 8u);

    const auto fresh = freshSession();

    for (const auto& preset : PresetBank::getFactoryPresets())
    {
        juce::String error;
        const auto expected = PresetBank::makeSessionDocument (preset, *fresh, error);
        // Without a merged document there is nothing to compare, so this preset's check stops
        // here.
        ASSERT_NE (expected, nullptr) << error;

        Sunderix::SunderixAudioProcessor processor;
        // A fresh processor for each preset keeps one preset's state from leaking into the next.
        ASSERT_TRUE (PresetBank::applyTo (processor, preset, error)) << error;
        const auto restored = sessionValues (*savedSession (processor));

        // A value off its parameter's grid or out of its range, or a node the shape clamps,
        // would come back changed.
        EXPECT_EQ (restored, sessionValues (*expected)) << preset.name;

        for (const auto* element : preset.parameters->getChildWithTagNameIterator ("PARAM"))
        {
            const auto key = "PARAM " + element->getStringAttribute ("id");
            ASSERT_EQ (restored.count (key), 1u) << preset.name << ": " << key;
            // Each value the preset writes must come back as the float the parameter holds. For
            // example, "240" is narrowed to float and widened again to 240.0, so a decimal that
            // float cannot hold exactly still compares equal.
            EXPECT_EQ (restored.at (key).getDoubleValue(), (double) (float) element->getDoubleAttribute ("value")) << preset.name << ": " << key;
        }

        // The window's header button mirrors the band mode; a preset must not contradict it.
        EXPECT_EQ (restored.at ("PARAM spectralMode").getDoubleValue() > 0.5, restored.at ("PARAM input0_bandMode").getDoubleValue() < 0.5) << preset.name;
    }
}

TEST (FactoryPresets, WhatAPresetLeavesOutIsTheFreshSession)
{
    const auto fresh = freshSession();
    juce::String error;

    const auto minimal = parseOrFail (presetText ("<PARAM id=\"input0_releaseTime\" value=\"240\"/>"));
    const auto document = PresetBank::makeSessionDocument (minimal, *fresh, error);
    ASSERT_NE (document, nullptr) << error;

    auto expected = sessionValues (*fresh);
    // String (240.0, 9) is the text that sessionValues produces for "240", so only this one entry
    // differs from the fresh session.
    expected["PARAM input0_releaseTime"] = juce::String (240.0, 9);
    EXPECT_EQ (sessionValues (*document), expected);

    // An element the preset holds replaces the fresh one whole: its one node, not the fresh
    // shape's none, and its label.
    const auto shaped = parseOrFail (presetText ("<SpectralShapers><SpectralShape inputIndex=\"0\"><Point frequency=\"100\" gainDb=\"6\" q=\"1\" filterType=\"1\"/></SpectralShape></SpectralShapers>"
                                                 "<SidechainLabels label0=\"Kick\"/>"));
    const auto shapedDocument = PresetBank::makeSessionDocument (shaped, *fresh, error);
    ASSERT_NE (shapedDocument, nullptr) << error;
    const auto values = sessionValues (*shapedDocument);
    EXPECT_EQ (values.at ("SpectralShapers/SpectralShape 0/Point 0 frequency").getDoubleValue(), 100.0);
    // The preset holds a single Point, so no second node path may exist.
    EXPECT_EQ (values.count ("SpectralShapers/SpectralShape 0/Point 1 frequency"), 0u);
    EXPECT_EQ (values.at ("SidechainLabels label0"), "Kick");
    // GainEnvelope is absent from the preset, so its values must be the fresh session's.
    EXPECT_EQ (values.at ("GainEnvelope length"), sessionValues (*fresh).at ("GainEnvelope length"));
    // Merging replaces elements; it neither adds nor drops any.
    EXPECT_EQ (shapedDocument->getNumChildElements(), fresh->getNumChildElements());
}

TEST (FactoryPresets, APresetThatDoesNotFitTheSessionIsRefusedWithItsReason)
{
    const auto fresh = freshSession();

    struct Case
    {
        const char* name;
        juce::String text;
        const char* reason;
    };

    // parse itself refuses these, before any session is involved.
    const Case unreadable[] = {
        {"not XML", "Four on the Floor", "not a SunderixPreset"},
        {"another root", "<Parameters/>", "not a SunderixPreset"},
        {"a slash in the name", presetText ("", "Pump 1/8"), "cannot be a file name"},
        {"an empty name", presetText ("", ""), "cannot be a file name"},
        {"no description", presetText ("", "Test", ""), "one-line description"},
        {"two lines", presetText ("", "Test", "One&#10;two"), "one-line description"},
        {"no session", "<SunderixPreset name=\"Test\" description=\"One line.\"/>", "exactly one Parameters"},
    };

    for (const auto& c : unreadable)
    {
        juce::String error;
        EXPECT_FALSE (PresetBank::parse (c.text, error).has_value()) << c.name;
        EXPECT_TRUE (error.contains (c.reason)) << c.name << ": " << error;
    }

    // These parse, but they do not fit the session, so makeSessionDocument returns null with a
    // reason.
    const Case unfitting[] = {
        {"unknown parameter", presetText ("<PARAM id=\"releaseTime\" value=\"100\"/>"), "\"releaseTime\", which is not a parameter"},
        {"text for a number", presetText ("<PARAM id=\"input0_bandMode\" value=\"Spectral\"/>"), "not a number"},
        {"no value", presetText ("<PARAM id=\"outputGain\"/>"), "not a number"},
        {"infinite value", presetText ("<PARAM id=\"outputGain\" value=\"1e999\"/>"), "not a number"},
        {"set twice", presetText ("<PARAM id=\"outputGain\" value=\"1\"/><PARAM id=\"outputGain\" value=\"2\"/>"), "twice"},
        {"unknown element", presetText ("<Shapes/>"), "\"Shapes\" element"},
    };

    for (const auto& c : unfitting)
    {
        juce::String error;
        const auto document = PresetBank::makeSessionDocument (parseOrFail (c.text), *fresh, error);
        EXPECT_EQ (document, nullptr) << c.name;
        EXPECT_TRUE (error.contains (c.reason)) << c.name << ": " << error;
    }
}
