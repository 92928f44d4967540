/*
 * Checks the factory .vstpreset files the build writes against the preset bank, loading them into
 * a VST3 instance the way a host does. One test matches the file names with the bank's preset
 * names. Another loads every file in turn into one instance and compares the session it then saves
 * with the one the bank builds itself from a fresh session. The last hands the instance bytes that
 * are no preset and checks that its saved state stays the same.
 */
#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "presets/HostedComponentState.h"
#include "presets/PresetBank.h"
#include "tests/support/SessionValues.h"

using namespace SunderixHostTest;
using Sunderix::PresetBank;
namespace HostedComponentState = Sunderix::HostedComponentState;

namespace
{
std::unique_ptr<juce::XmlElement> sessionOf (const juce::MemoryBlock& componentState)
{
    // getXmlFromBinary gives null when the block does not hold JUCE's binary XML, so a failed save
    // shows up in the tests' null checks rather than as an empty document.
    return juce::AudioProcessor::getXmlFromBinary (componentState.getData(), (int) componentState.getSize());
}

juce::File presetFile (const PresetBank::Preset& preset)
{
    return juce::File (SUNDERIX_VSTPRESET_DIR).getChildFile (preset.name + ".vstpreset");
}
} // namespace

TEST (HostedPresets, TheBuildMadeOneFileForEachPresetNamedAfterIt)
{
    juce::StringArray expected, found;

    for (const auto& preset : PresetBank::getFactoryPresets())
        expected.add (presetFile (preset).getFileName());

    for (const auto& file : juce::File (SUNDERIX_VSTPRESET_DIR).findChildFiles (juce::File::findFiles, false))
        found.add (file.getFileName());

    // Both lists are sorted the same way, case-sensitive, so the order the folder happens to list
    // its files in does not matter.
    expected.sort (false);
    found.sort (false);
    EXPECT_EQ (found, expected);
    // At least eight files, so an empty bank and an empty folder cannot pass by matching each
    // other.
    EXPECT_GE (found.size(), 8);
}

TEST (HostedPresets, EachFileLoadsIntoTheBundleAsExactlyItsPreset)
{
    HostedPlugin plugin (Format::vst3, 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;

    const auto fresh = sessionOf (HostedComponentState::get (*plugin));
    ASSERT_NE (fresh, nullptr);

    // One instance goes through the whole bank, twice, in both directions, as a user browsing
    // presets does: each one must replace everything the one before set, a shape included.
    auto order = PresetBank::getFactoryPresets();
    auto reversed = order;
    std::reverse (reversed.begin(), reversed.end());
    // With presets A, B, C the order becomes A, B, C, C, B, A, so each preset is loaded over a
    // different one in each direction, and C over itself.
    order.insert (order.end(), reversed.begin(), reversed.end());

    for (const auto& preset : order)
    {
        juce::MemoryBlock file;
        ASSERT_TRUE (presetFile (preset).loadFileAsData (file)) << preset.name;
        ASSERT_TRUE (HostedComponentState::setVstPreset (*plugin, file)) << preset.name;

        juce::String error;
        // The expected session is always built from the fresh one, never from what the previous
        // preset left, so anything a preset fails to overwrite shows up as a difference.
        const auto expected = PresetBank::makeSessionDocument (preset, *fresh, error);
        ASSERT_NE (expected, nullptr) << error;
        const auto restored = sessionOf (HostedComponentState::get (*plugin));
        ASSERT_NE (restored, nullptr) << preset.name;

        EXPECT_EQ (SunderixTest::sessionValues (*restored), SunderixTest::sessionValues (*expected)) << preset.name;
    }
}

TEST (HostedPresets, AnUnrelatedFileDoesNotLoadAndChangesNothing)
{
    HostedPlugin plugin (Format::vst3, 48000.0, 512);
    ASSERT_NE (plugin.instance, nullptr) << plugin.error;
    const auto before = HostedComponentState::get (*plugin);

    juce::MemoryBlock notAPreset;
    // The 21 bytes are the text without its terminator.
    notAPreset.append ("VST3 but nothing more", 21);
    EXPECT_FALSE (HostedComponentState::setVstPreset (*plugin, notAPreset));
    // The whole state is compared byte for byte, not only the parameter values.
    EXPECT_TRUE (HostedComponentState::get (*plugin) == before);
}
