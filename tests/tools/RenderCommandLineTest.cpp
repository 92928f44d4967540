/*
 * Drives the render tool with short stereo sines and checks its behaviour from the outside:
 * argument and file errors, quiet success, clamping warnings, the spellings values are accepted
 * in, the --json summary and --help. Each test writes main.wav and side.wav to a fresh scratch
 * directory in SetUp and calls runRender. runJson adds --json and parses standard output. The
 * error cases compare the directory listing before and after, so a failed run must leave nothing
 * behind.
 */
#include <gtest/gtest.h>

#include "model/ParameterTable.h"

#include "tools/ToolTestSupport.h"

#include <functional>

using namespace SunderixToolTest;

namespace
{
constexpr double rate = 48000.0;
constexpr int shortLength = 4800; // 0.1 s: enough for every check here, and fast under ASan

/** Two short stereo files to render, main.wav and side.wav, in a fresh directory. */
class RenderCommandLine : public ::testing::Test
{
protected:
    void SetUp() override
    {
        writeAudio (scratch.file ("main.wav"), toBuffer (sine (shortLength, 440.0, rate, 0.5f), 2), rate);
        writeAudio (scratch.file ("side.wav"), toBuffer (sine (shortLength, 60.0, rate, 0.8f), 2), rate);
    }

    juce::StringArray basicArguments (const juce::String& output = "out.wav") const
    {
        // Relative names are taken inside the scratch directory, and the output defaults to
        // out.wav.
        return {scratch.path ("main.wav"), scratch.path ("side.wav"), "-o", scratch.path (output)};
    }

    // A failed run is only recorded, so the parsed output is still returned, even when it is not
    // JSON.
    juce::var runJson (juce::StringArray arguments) const
    {
        arguments.add ("--json");
        const auto run = runRender (arguments, Capture::standardOutput);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        return juce::JSON::parse (run.output);
    }

    ScratchDirectory scratch;
};

struct ErrorCase
{
    const char* name;
    // The lambda builds its arguments from the directory when the case runs, so paths point into
    // this test's scratch directory.
    std::function<juce::StringArray (const ScratchDirectory&)> arguments;
    const char* expectedMessage;
};

// extra goes after -o OUT, where option flags are appended.
juce::StringArray withMainAndSide (const ScratchDirectory& s, const juce::String& output, juce::StringArray extra = {})
{
    juce::StringArray arguments{s.path ("main.wav"), s.path ("side.wav"), "-o", output};
    arguments.addArray (extra);
    return arguments;
}
} // namespace

TEST_F (RenderCommandLine, EachErrorExitsNonZeroWithOneLineAndLeavesNoFileBehind)
{
    // Files the cases below need, made before the directory's listing is taken.
    juce::AudioBuffer<float> threeChannels (3, shortLength);
    threeChannels.clear();
    writeAudio (scratch.file ("three.wav"), threeChannels, rate);
    // This file starts like a RIFF header but is not a wave file, so the reader must reject it.
    scratch.file ("garbage.wav").replaceWithText ("RIFF but not really a wave file");
    scratch.file ("existing.wav").replaceWithText ("keep me");
    scratch.file ("garbage.state").replaceWithText ("not a state block");
    // A link to side.wav lets the tool be checked for resolving OUT through the link to SIDECHAIN.
    scratch.file ("side.wav").createSymbolicLink (scratch.file ("link-to-side.wav"), true);

    const ErrorCase cases[] = {
        {"missing MAIN", [] (auto& s)
         { return juce::StringArray{s.path ("nope.wav"), s.path ("side.wav"), "-o", s.path ("out.wav")}; },
         "does not exist"},
        {"missing SIDECHAIN", [] (auto& s)
         { return juce::StringArray{s.path ("main.wav"), s.path ("nope.wav"), "-o", s.path ("out.wav")}; },
         "SIDECHAIN"},
        {"MAIN not audio", [] (auto& s)
         { return juce::StringArray{s.path ("garbage.wav"), s.path ("side.wav"), "-o", s.path ("out.wav")}; },
         "not a readable"},
        {"MAIN with 3 channels", [] (auto& s)
         { return juce::StringArray{s.path ("three.wav"), s.path ("side.wav"), "-o", s.path ("out.wav")}; },
         "3 channels"},
        {"SIDECHAIN with 3 channels", [] (auto& s)
         { return juce::StringArray{s.path ("main.wav"), s.path ("three.wav"), "-o", s.path ("out.wav")}; },
         "3 channels"},
        {"unsupported OUT format", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.mp3")); },
         ".wav or .flac"},
        {"OUT exists without --force", [] (auto& s)
         { return withMainAndSide (s, s.path ("existing.wav")); },
         "--force"},
        {"OUT is MAIN spelled otherwise", [] (auto& s)
         { return withMainAndSide (s, s.path ("") + "/./main.wav", {"--force"}); },
         "same file as MAIN"},
        {"OUT links to SIDECHAIN", [] (auto& s)
         { return withMainAndSide (s, s.path ("link-to-side.wav"), {"--force"}); },
         "same file as SIDECHAIN"},
        {"plot over MAIN", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--plot", s.path ("main.wav"), "--force"}); },
         "same file as MAIN"},
        {"OUT in a missing directory", [] (auto& s)
         { return withMainAndSide (s, s.path ("no/such/dir/out.wav")); },
         "directory does not exist"},
        {"unknown parameter", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--set", "releaseTime=100"}); },
         "unknown parameter ID"},
        {"bad choice", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--set", "input0_bandMode=Wideband"}); },
         "Spectral, Fullscale"},
        {"bad number", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--set", "outputGain=loud"}); },
         "expects a number"},
        {"bad bool", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--set", "envelopeMode=maybe"}); },
         "on/off"},
        {"block size 0", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--block", "0"}); },
         "--block"},
        {"block size too large", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--block", "65537"}); },
         "--block"},
        {"float FLAC", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.flac"), {"--float"}); },
         "--float"},
        {"state that is not one", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--state", s.path ("garbage.state")}); },
         "state block"},
        {"no output", [] (auto& s)
         { return juce::StringArray{s.path ("main.wav"), s.path ("side.wav")}; },
         "missing -o"},
        {"unknown option", [] (auto& s)
         { return withMainAndSide (s, s.path ("out.wav"), {"--turbo"}); },
         "unknown option"},
    };

    // The listing is taken after the setup files exist, so any file a failing run writes or
    // removes shows up.
    const auto before = scratch.listing();
    // existing.wav is also compared by content, since a refused run must not rewrite it.
    const auto existingBefore = scratch.file ("existing.wav").loadFileAsString();

    for (const auto& c : cases)
    {
        const auto run = runRender (c.arguments (scratch));
        EXPECT_NE (run.exitCode, 0) << c.name;
        EXPECT_TRUE (run.output.contains (c.expectedMessage)) << c.name << ": " << run.output;
        EXPECT_TRUE (run.output.startsWith ("sunderix-render: error: ")) << c.name << ": " << run.output;
        // The error must be a single line, even when it lists choices.
        EXPECT_FALSE (run.output.trim().containsChar ('\n')) << c.name << ": " << run.output;
        EXPECT_EQ (scratch.listing(), before) << c.name;
    }

    EXPECT_EQ (scratch.file ("existing.wav").loadFileAsString(), existingBefore);
}

TEST_F (RenderCommandLine, ASuccessfulRenderIsSilentOnStderrAndListsWhatItWrote)
{
    // With the default capture a successful render prints nothing. With Capture::standardOutput it
    // reports only the path it wrote.
    const auto quiet = runRender (basicArguments());
    EXPECT_EQ (quiet.exitCode, 0);
    EXPECT_EQ (quiet.output, "");

    const auto listed = runRender (basicArguments ("again.wav"), Capture::standardOutput);
    EXPECT_EQ (listed.exitCode, 0);
    EXPECT_EQ (listed.output.trim(), "wrote " + scratch.path ("again.wav"));

    // The second run finds again.wav already written and must exit with 1 without --force.
    EXPECT_EQ (runRender (basicArguments ("again.wav")).exitCode, 1) << "a second run must not overwrite without --force";
    EXPECT_EQ (runRender (basicArguments ("again.wav") + juce::StringArray{"--force"}).exitCode, 0);
}

TEST_F (RenderCommandLine, UnknownIdListsEveryValidId)
{
    // "attack" is no parameter ID, so the error must list the valid IDs.
    const auto run = runRender (basicArguments() + juce::StringArray{"--set", "attack=3"});

    EXPECT_NE (run.exitCode, 0);

    for (auto* id : {"outputGain", "envelopeMode", "input0_releaseTime", "input0_bandMode", "input0_lpSlope"})
        EXPECT_TRUE (run.output.contains (id)) << id;
}

TEST_F (RenderCommandLine, OutOfRangeValuesAreClampedWithAWarning)
{
    // Three out-of-range values give three warning lines, and the tool still renders.
    const juce::StringArray settings{"--set", "outputGain=40", "--set", "input0_releaseTime=1", "--set", "input0_releaseShape=9"};

    const auto warnings = runRender (basicArguments() + settings);
    EXPECT_EQ (warnings.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (warnings.output.trim()).size(), 3) << warnings.output;
    // The -12..12 dB range clamps 40 to 12.
    EXPECT_TRUE (warnings.output.contains ("warning: outputGain=40 is outside -12..12 dB; using 12")) << warnings.output;
    EXPECT_TRUE (warnings.output.contains ("input0_releaseTime=1")) << warnings.output;
    EXPECT_TRUE (warnings.output.contains ("Punch")) << warnings.output;

    const auto parameters = runJson (basicArguments ("second.wav") + settings)["parameters"];
    EXPECT_EQ ((double) parameters["outputGain"], 12.0);
    // The release time of 1 is raised to 10.
    EXPECT_EQ ((double) parameters["input0_releaseTime"], 10.0);
    EXPECT_EQ (parameters["input0_releaseShape"].toString(), "Punch");
}

TEST_F (RenderCommandLine, ValuesAreAcceptedAsAHostShowsThem)
{
    // The spellings covered are ON, true, 1, off, a lowercase choice name, a choice number, values
    // with " dB", " ms" and "%" suffixes, and the --set=ID=value form.
    const auto parameters = runJson (basicArguments() + juce::StringArray{"--set", "envelopeMode=ON", "--set", "pumpEnabled=true", "--set", "input0_hpEnabled=1", "--set", "input0_enabled=off", "--set", "input0_bandMode=spectral", "--set", "input0_releaseShape=2", "--set", "input0_releaseSyncDivision=1/16D", "--set", "outputGain=-3dB", "--set", "input0_releaseTime=120 ms", "--set=input0_duckAmount=50%"})["parameters"];

    EXPECT_EQ ((bool) parameters["envelopeMode"], true);
    EXPECT_EQ ((bool) parameters["pumpEnabled"], true);
    EXPECT_EQ ((bool) parameters["input0_hpEnabled"], true);
    EXPECT_EQ ((bool) parameters["input0_enabled"], false);
    EXPECT_EQ (parameters["input0_bandMode"].toString(), "Spectral");
    EXPECT_EQ (parameters["input0_releaseShape"].toString(), "Logarithmic");
    EXPECT_EQ (parameters["input0_releaseSyncDivision"].toString(), "1/16D");
    EXPECT_EQ ((double) parameters["outputGain"], -3.0);
    EXPECT_EQ ((double) parameters["input0_releaseTime"], 120.0);
    EXPECT_EQ ((double) parameters["input0_duckAmount"], 50.0);
}

TEST_F (RenderCommandLine, JsonSummaryHasEveryField)
{
    const auto summary = runJson (basicArguments() + juce::StringArray{"--block", "256"});
    ASSERT_TRUE (summary.isObject());

    // The default settings report 2048 samples of latency; the unducked run below reports none.
    EXPECT_EQ ((int) summary["latencySamples"], 2048);
    EXPECT_EQ ((double) summary["sampleRate"], rate);
    EXPECT_EQ ((int) summary["blockSize"], 256);
    EXPECT_GT ((double) summary["realTimeFactor"], 0.0);
    // 4800 samples at 48000 Hz is 0.1 s for each of the three files.
    EXPECT_NEAR ((double) summary["durations"]["main"], 0.1, 1.0e-9);
    EXPECT_NEAR ((double) summary["durations"]["sidechain"], 0.1, 1.0e-9);
    EXPECT_NEAR ((double) summary["durations"]["output"], 0.1, 1.0e-9);

    // A loud sidechain at full depth ducks the main signal hard, and the mean cannot exceed the peak.
    const auto peak = (double) summary["peakGainReductionDb"];
    const auto mean = (double) summary["meanGainReductionDb"];
    EXPECT_GT (peak, 20.0);
    EXPECT_GT (mean, 3.0);
    EXPECT_LE (mean, peak);

    auto* parameters = summary["parameters"].getDynamicObject();
    ASSERT_NE (parameters, nullptr);
    // There is one JSON entry per parameter, so the count must equal numParameters.
    EXPECT_EQ (parameters->getProperties().size(), Sunderix::numParameters) << "one entry per row of the parameter table";

    for (auto* id : {"outputGain", "spectralMode", "envelopeLengthMs", "input0_duckAmount", "input0_lookahead", "input0_lpSlope"})
        EXPECT_TRUE (parameters->hasProperty (id)) << id;

    // A duck amount of 0 must leave almost no reduction, under 0.01 dB. This run also turns
    // envelopeMode on.
    const auto unducked = runJson (basicArguments ("unducked.wav") + juce::StringArray{"--set", "input0_duckAmount=0", "--set", "envelopeMode=on"});
    EXPECT_EQ ((int) unducked["latencySamples"], 0);
    EXPECT_LT ((double) unducked["peakGainReductionDb"], 0.01);
}

TEST_F (RenderCommandLine, HelpPrintsUsage)
{
    const auto run = runRender ({"--help"}, Capture::standardOutput);
    EXPECT_EQ (run.exitCode, 0);
    // Help goes to standard output and exits with 0.
    EXPECT_TRUE (run.output.startsWith ("usage: sunderix-render MAIN"));
    EXPECT_TRUE (run.output.contains ("--demo DIR"));
}
