/*
 * Runs the render tool with preset options on two short stereo sines written in SetUp. It checks
 * three things: that the preset listing matches the bank, that bad or conflicting preset options
 * exit with code 2 and one error line while the scratch directory stays unchanged, and that --set
 * overrides a single preset value while the rest keep the preset's values.
 */
#include <gtest/gtest.h>

#include "presets/PresetBank.h"
#include "tools/ToolTestSupport.h"

using namespace SunderixToolTest;
using Sunderix::PresetBank;

namespace
{
constexpr double rate = 48000.0;

class PresetCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // 4800 samples at 48000 Hz is 0.1 s. MAIN is a 440 Hz tone and SIDECHAIN a louder 60 Hz
        // tone.
        writeAudio (scratch.file ("main.wav"), toBuffer (sine (4800, 440.0, rate, 0.5f), 2), rate);
        writeAudio (scratch.file ("side.wav"), toBuffer (sine (4800, 60.0, rate, 0.8f), 2), rate);
    }

    juce::StringArray arguments (const juce::StringArray& extra) const
    {
        // Every run asks for audio, a plot and a state file, so the listing check shows that none
        // of the three is written when the run fails.
        return juce::StringArray{scratch.path ("main.wav"), scratch.path ("side.wav"), "-o", scratch.path ("out.wav"), "--plot", scratch.path ("out.png"), "--save-state", scratch.path ("out.state")} + extra;
    }

    ScratchDirectory scratch;
};
} // namespace

TEST_F (PresetCommandLine, ListsEveryPresetWithItsDescription)
{
    const auto run = runRender ({"--list-presets"}, Capture::standardOutput);
    ASSERT_EQ (run.exitCode, 0);

    const auto lines = juce::StringArray::fromLines (run.output.trim());
    ASSERT_EQ ((size_t) lines.size(), PresetBank::getFactoryPresets().size()) << run.output;

    // One line per preset, in the bank's order: its name, then its description.
    for (size_t i = 0; i < PresetBank::getFactoryPresets().size(); ++i)
    {
        const auto& preset = PresetBank::getFactoryPresets()[i];
        const auto& line = lines[(int) i];
        // Two spaces must follow the name, so a name that is only the prefix of a longer one does
        // not match.
        EXPECT_TRUE (line.startsWith (preset.name + "  ")) << line;
        // The text after the name, with its leading spaces trimmed, must equal the description
        // exactly.
        EXPECT_EQ (line.fromFirstOccurrenceOf (preset.name, false, false).trimStart(), preset.description);
    }
}

TEST_F (PresetCommandLine, AnUnknownOrConflictingPresetFailsListingTheNamesAndWritesNothing)
{
    // The file exists so that this case fails only on the preset and state conflict.
    scratch.file ("saved.state").replaceWithText ("not read");
    // The listing is taken after saved.state is written, so only a file the tool writes would
    // change it.
    const auto before = scratch.listing();

    const struct
    {
        const char* name;
        juce::StringArray extra;
        const char* message;
    } cases[] = {
        {"unknown", {"--preset", "Four on the Floor"}, "unknown preset \"Four on the Floor\"; the presets are: "},
        {"another case", {"--preset", "gentle glue"}, "unknown preset"},
        {"empty", {"--preset="}, "--preset needs a name"},
        {"with --state", {"--preset", "Gentle Glue", "--state", "saved.state"}, "--preset and --state"},
    };

    for (const auto& c : cases)
    {
        const auto run = runRender (arguments (c.extra));
        EXPECT_EQ (run.exitCode, 2) << c.name;
        EXPECT_TRUE (run.output.startsWith ("sunderix-render: error: ")) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.contains (c.message)) << c.name << ": " << run.output;
        EXPECT_FALSE (run.output.trim().containsChar ('\n')) << c.name << ": " << run.output;
        EXPECT_EQ (scratch.listing(), before) << c.name;
    }

    // The table matches only the start of the message, so a separate run checks that every factory
    // name is listed.
    const auto unknown = runRender (arguments ({"--preset", "Nope"}));

    for (const auto& name : PresetBank::getFactoryNames())
        EXPECT_TRUE (unknown.output.contains (name)) << name;
}

TEST_F (PresetCommandLine, SetAppliesOnTopOfThePreset)
{
    // --set comes after --preset here, and the JSON on standard output reports the values actually
    // used.
    const auto run = runRender (arguments ({"--preset", "Hard Gate Duck", "--set", "input0_releaseTime=90", "--json"}), Capture::standardOutput);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    const auto parameters = juce::JSON::parse (run.output)["parameters"];

    EXPECT_EQ ((double) parameters["input0_releaseTime"], 90.0);
    // These four are left as the preset sets them.
    EXPECT_EQ ((double) parameters["input0_duckAmount"], 100.0);
    EXPECT_EQ ((bool) parameters["input0_muteEnabled"], true);
    EXPECT_EQ (parameters["input0_releaseShape"].toString(), "Hold+Release");
    EXPECT_EQ ((double) parameters["input0_attackTime"], 0.0);
}
