/*
 * Runs the command-line render tool end to end. Each test writes its own input audio into a
 * ScratchDirectory, starts the tool through runRender with command-line arguments, and reads back
 * the audio, JSON report, images or console text it produced. The alignment checks put an impulse
 * at a known index and look for the output peak at that same index, shifted by the reported
 * latency only when --keep-latency is given. Other tests cover sidechains at other rates that must
 * be padded, save and restore of state, plot and snapshot images, output formats and the demo
 * mode.
 */
#include <gtest/gtest.h>

#include "tools/ToolTestSupport.h"

#include <juce_graphics/juce_graphics.h>

using namespace SunderixToolTest;

namespace
{
constexpr double rate = 48000.0;
// 12000 samples is 0.25 s. The alignment test asserts the output has exactly this length, so
// latency handling must never lengthen or shorten a render.
constexpr int length = 12000;
// Sits far enough from the end that the largest kept delay still fits: 3001 + 2048 + 240 = 5289 <
// 12000.
constexpr int impulseAt = 3001;

// One 0.75 sample per channel in silence; the output checks compare against this same 0.75 within
// 1e-4, so the render must pass it at unity gain.
juce::AudioBuffer<float> impulse (int numChannels)
{
    auto buffer = silence (numChannels, length);

    for (int c = 0; c < numChannels; ++c)
        buffer.setSample (c, impulseAt, 0.75f);

    return buffer;
}

/** The largest magnitude anywhere but within two samples of index. */
float largestAwayFrom (const juce::AudioBuffer<float>& samples, int index)
{
    // Starts at zero, so a buffer whose only energy lies within two samples of index returns 0.
    auto largest = 0.0f;

    // Skips the five samples index-2 to index+2, so slight smearing of the impulse is tolerated
    // but any ringing or echo farther out is counted.
    for (int c = 0; c < samples.getNumChannels(); ++c)
        for (int i = 0; i < samples.getNumSamples(); ++i)
            if (std::abs (i - index) > 2)
                largest = juce::jmax (largest, std::abs (samples.getSample (c, i)));

    return largest;
}

// One row of the alignment table: the arguments to append, whether noise.wav is passed as the
// sidechain, whether the output should stay delayed, and the latencySamples value the JSON report
// must give.
struct AlignmentCase
{
    const char* name;
    juce::StringArray settings;
    bool withSidechain;
    bool keepLatency;
    int expectedLatency;
};
} // namespace

// A case fails if the reported latency differs from the expected value, or if the peak is not at
// the impulse index (plus the latency when it is kept) at 0.75 on both channels with everything
// else below 1e-4.
TEST (RenderOutput, AnImpulseKeepsItsIndexInBothEnginesUnlessTheLatencyIsKept)
{
    ScratchDirectory scratch;
    writeAudio (scratch.file ("impulse.wav"), impulse (2), rate);
    // Loud noise in the sidechain: with a depth of 0 it must change nothing.
    juce::Random random (7);
    // Values lie in [-0.5, 0.5); the fixed seed gives the same noise on every run.
    juce::AudioBuffer<float> noise (2, length);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
            noise.setSample (c, i, random.nextFloat() - 0.5f);

    writeAudio (scratch.file ("noise.wav"), noise, rate);

    // A duck amount of 0 means the noisy sidechain must leave the impulse untouched.
    const juce::StringArray undamped{"--set", "input0_duckAmount=0"};
    // 240 samples, added on top of each engine's own latency in the expected values below.
    const auto lookahead = juce::roundToInt (0.005 * rate);

    // A saved state that switches engines and sets a lookahead, restored before preparing.
    ASSERT_EQ (runRender ({scratch.path ("impulse.wav"), "-o", scratch.path ("scratch.wav"), "--save-state", scratch.path ("envelope.state"), "--set", "envelopeMode=on", "--set", "input0_lookahead=5"}).exitCode, 0);

    // Cases that set no engine expect the same 2048 as explicit Spectral. The envelope engine
    // expects 0 alone and 240 with the lookahead. The state case expects 240, so the saved
    // envelope mode and lookahead must take effect before preparing; otherwise it would report
    // 2048. Block sizes 7, 100 and 1000 check that alignment does not depend on the processing
    // block.
    const AlignmentCase cases[] = {
        {"spectral, no sidechain", {"--set", "input0_bandMode=Spectral"}, false, false, 2048},
        {"spectral, depth 0", undamped + juce::StringArray{"--set", "input0_bandMode=Spectral"}, true, false, 2048},
        {"spectral fullscale, depth 0, block 100", undamped + juce::StringArray{"--block", "100"}, true, false, 2048},
        {"spectral, 5 ms lookahead, block 1000", {"--set", "input0_lookahead=5", "--block", "1000"}, false, false, 2048 + lookahead},
        {"envelope, no sidechain", {"--set", "envelopeMode=on"}, false, false, 0},
        {"envelope, depth 0, block 7", undamped + juce::StringArray{"--set", "envelopeMode=on", "--block", "7"}, true, false, 0},
        {"envelope, 5 ms lookahead", {"--set", "envelopeMode=on", "--set", "input0_lookahead=5"}, false, false, lookahead},
        {"envelope and lookahead from a state", {"--state", scratch.path ("envelope.state")}, false, false, lookahead},
        {"spectral, latency kept", {"--keep-latency"}, false, true, 2048},
        {"envelope, lookahead kept", {"--set", "envelopeMode=on", "--set", "input0_lookahead=5", "--keep-latency"}, false, true, lookahead},
    };

    for (const auto& c : cases)
    {
        // The main file is the first positional argument and the sidechain, when present, is the
        // second.
        juce::StringArray arguments{scratch.path ("impulse.wav")};

        if (c.withSidechain)
            arguments.add (scratch.path ("noise.wav"));

        // --force is passed because every case writes the same out.wav. --float keeps 0.75 within
        // 1e-4. --json sends the report to standard output, which is why that stream is captured
        // below.
        arguments.addArray ({"-o", scratch.path ("out.wav"), "--force", "--float", "--json"});
        arguments.addArray (c.settings);

        // The ASSERTs inside the loop stop the whole test at the first failing case, and the
        // message names that case.
        const auto run = runRender (arguments, Capture::standardOutput);
        ASSERT_EQ (run.exitCode, 0) << c.name;
        EXPECT_EQ ((int) juce::JSON::parse (run.output)["latencySamples"], c.expectedLatency) << c.name;

        const auto out = readAudio (scratch.file ("out.wav"));
        ASSERT_EQ (out.samples.getNumSamples(), length) << c.name;
        ASSERT_EQ (out.samples.getNumChannels(), 2) << c.name;

        // Without --keep-latency the peak must stay at 3001. For example, "spectral, latency kept"
        // expects 3001 + 2048 = 5049.
        const auto expectedIndex = impulseAt + (c.keepLatency ? c.expectedLatency : 0);
        // indexOfPeak returns the earliest index of the largest magnitude over all channels.
        EXPECT_EQ (indexOfPeak (out.samples), expectedIndex) << c.name;
        EXPECT_NEAR (out.samples.getSample (0, expectedIndex), 0.75f, 1.0e-4f) << c.name;
        EXPECT_NEAR (out.samples.getSample (1, expectedIndex), 0.75f, 1.0e-4f) << c.name;
        EXPECT_LT (largestAwayFrom (out.samples, expectedIndex), 1.0e-4f) << c.name;
    }
}

// A one-channel main with a silent one-channel sidechain must give one channel back, with the
// impulse unmoved.
TEST (RenderOutput, MonoMainComesBackMonoAndAligned)
{
    ScratchDirectory scratch;
    writeAudio (scratch.file ("mono.wav"), impulse (1), rate);
    writeAudio (scratch.file ("side.wav"), silence (1, length), rate);

    const auto run = runRender ({scratch.path ("mono.wav"), scratch.path ("side.wav"), "-o", scratch.path ("out.wav"), "--float"});
    EXPECT_EQ (run.exitCode, 0);
    // The console note about the mono main must appear in the captured stream; the output is
    // printed on failure.
    EXPECT_TRUE (run.output.contains ("note: MAIN is mono")) << run.output;

    const auto out = readAudio (scratch.file ("out.wav"));
    ASSERT_EQ (out.samples.getNumChannels(), 1);
    ASSERT_EQ (out.samples.getNumSamples(), length);
    // No --json or --keep-latency is given, so the default latency must already be removed from
    // the output.
    EXPECT_EQ (indexOfPeak (out.samples), impulseAt);
    EXPECT_NEAR (out.samples.getSample (0, impulseAt), 0.75f, 1.0e-4f);
}

// The sidechain is silent and then a 0.8 sine from 0.25 s. The main output must fall silent at
// 0.25 s on the main's 48 kHz timeline and recover after the sidechain ends.
TEST (RenderOutput, ASidechainAtAnotherRateDucksAtTheRightTime)
{
    // The sidechain starts sounding at 0.25 s; in envelope mode (no latency, instant attack)
    // the main sine must drop right there, whatever rate the sidechain was recorded at.
    const auto mainLength = (int) (0.5 * rate);
    // Both rates in the loop must put the onset at 0.25 * 48000 = 12000 main samples.
    const auto onsetSeconds = 0.25;

    // One rate below and one above the main rate, so both upsampling and downsampling are
    // exercised.
    for (const auto sidechainRate : {44100.0, 96000.0})
    {
        ScratchDirectory scratch;
        writeAudio (scratch.file ("main.wav"), toBuffer (sine (mainLength, 1000.0, rate, 0.5f), 2), rate);

        // Shorter than MAIN on purpose: it must be padded, not stretched.
        const auto sidechainLength = (int) (0.4 * sidechainRate);
        auto sidechain = silence (1, sidechainLength);
        // 11025 samples at 44.1 kHz and 24000 at 96 kHz.
        const auto onset = (int) (onsetSeconds * sidechainRate);
        // Fills from the onset to the end of the buffer, so the sidechain sounds until its last
        // sample.
        sidechain.copyFrom (0, onset, toBuffer (sine (sidechainLength - onset, 200.0, sidechainRate, 0.8f), 1), 0, 0, sidechainLength - onset);
        writeAudio (scratch.file ("side.wav"), sidechain, sidechainRate);

        // A 10 ms linear release lets the gain come back soon after the padded end, which the last
        // check relies on.
        const auto run = runRender ({scratch.path ("main.wav"), scratch.path ("side.wav"), "-o", scratch.path ("out.wav"), "--float", "--set", "envelopeMode=on", "--set", "input0_releaseTime=10", "--set", "input0_releaseShape=Linear"});
        ASSERT_EQ (run.exitCode, 0) << run.output;
        // The console text must report both the rate conversion and the padding.
        EXPECT_TRUE (run.output.contains ("resampling")) << run.output;
        EXPECT_TRUE (run.output.contains ("padded with silence")) << run.output;

        const auto out = readAudio (scratch.file ("out.wav"));
        ASSERT_EQ (out.samples.getNumSamples(), mainLength);

        // -1 means not found; EXPECT_NEAR against 12000 then fails.
        auto firstSilent = -1;

        // A sample counts only if the one 12 later is silent too. At 1 kHz and 48 kHz a cycle is
        // 48 samples, so 12 is a quarter period: a sine zero crossing always has a near-peak
        // partner and is never taken for ducking. jmin keeps the second index inside the buffer.
        for (int i = 0; i < mainLength && firstSilent < 0; ++i)
            if (std::abs (out.samples.getSample (0, i)) < 1.0e-6f && std::abs (out.samples.getSample (0, juce::jmin (mainLength - 1, i + 12))) < 1.0e-6f)
                firstSilent = i;

        // The 200 Hz burst crosses the detector's threshold within its first few samples.
        EXPECT_NEAR (firstSilent, onsetSeconds * rate, 24.0) << sidechainRate;
        // A 0.5 sine has an RMS of about 0.354. The first 0.2 s must keep it, and rms reads
        // channel 0 only.
        EXPECT_GT (rms (out.samples, 0, (int) (0.2 * rate)), 0.3f) << "ducked before the sidechain sounded, " << sidechainRate;
        // From 0.26 s to 0.36 s (samples 12480 to 17280) the main must be fully gone.
        EXPECT_LT (rms (out.samples, (int) (0.26 * rate), (int) (0.1 * rate)), 1.0e-4f) << sidechainRate;
        // After the padded end (0.4 s) plus the 10 ms release the main signal is back.
        EXPECT_GT (rms (out.samples, (int) (0.43 * rate), (int) (0.05 * rate)), 0.3f) << sidechainRate;
    }
}

// A state saved from --set values must reproduce its render byte for byte, and loading then saving
// it must give identical state bytes.
TEST (RenderOutput, SavedStateReproducesTheRenderAndItself)
{
    ScratchDirectory scratch;
    writeAudio (scratch.file ("main.wav"), toBuffer (sine (9600, 330.0, rate, 0.5f), 2), rate);
    writeAudio (scratch.file ("side.wav"), toBuffer (sine (9600, 80.0, rate, 0.5f), 1), rate);
    const juce::StringArray inputs{scratch.path ("main.wav"), scratch.path ("side.wav")};

    // Only this run takes the settings from --set; it writes them to a.state.
    ASSERT_EQ (runRender (inputs + juce::StringArray{"-o", scratch.path ("a.wav"), "--save-state", scratch.path ("a.state"), "--set", "outputGain=-6", "--set", "input0_duckAmount=60", "--set", "input0_bandMode=Spectral", "--set", "input0_releaseTime=150"}).exitCode, 0);
    // This run gets its settings only from a.state, and writes them back out to b.state.
    ASSERT_EQ (runRender (inputs + juce::StringArray{"-o", scratch.path ("b.wav"), "--state", scratch.path ("a.state"), "--save-state", scratch.path ("b.state")}).exitCode, 0);
    // A baseline with no settings, to show the saved ones actually change the audio.
    ASSERT_EQ (runRender (inputs + juce::StringArray{"-o", scratch.path ("default.wav")}).exitCode, 0);

    juce::MemoryBlock a, b, stateA, stateB, unset;
    scratch.file ("a.wav").loadFileAsData (a);
    scratch.file ("b.wav").loadFileAsData (b);
    scratch.file ("default.wav").loadFileAsData (unset);
    scratch.file ("a.state").loadFileAsData (stateA);
    scratch.file ("b.state").loadFileAsData (stateB);

    EXPECT_GT (stateA.getSize(), 0u);
    // MemoryBlock equality compares size and bytes, so this is an exact file match.
    EXPECT_TRUE (stateA == stateB);
    EXPECT_TRUE (a == b);
    EXPECT_FALSE (a == unset) << "the saved settings must have changed the render";

    // --set is applied after the state, so it wins.
    const auto overridden = runRender (inputs + juce::StringArray{"-o", scratch.path ("c.wav"), "--state", scratch.path ("a.state"), "--set", "outputGain=0", "--json"},
                                       Capture::standardOutput);
    // The values not overridden must still come from the state: the release of 150 and the
    // Spectral band mode.
    const auto parameters = juce::JSON::parse (overridden.output)["parameters"];
    EXPECT_EQ ((double) parameters["outputGain"], 0.0);
    EXPECT_EQ ((double) parameters["input0_releaseTime"], 150.0);
    EXPECT_EQ (parameters["input0_bandMode"].toString(), "Spectral");
}

TEST (RenderOutput, PlotIsAPngOfTheRequestedSizeInThePalette)
{
    ScratchDirectory scratch;
    writeAudio (scratch.file ("main.wav"), toBuffer (sine (9600, 330.0, rate, 0.5f), 2), rate);
    writeAudio (scratch.file ("side.wav"), toBuffer (sine (9600, 60.0, rate, 0.5f), 2), rate);

    struct SizeCase
    {
        juce::StringArray extra;
        int width, height;
    };

    // With no --plot-size the plot is 1200 x 500; both the two-argument form and the "=" form must
    // be parsed.
    const SizeCase cases[] = {{{}, 1200, 500}, {{"--plot-size", "640x360"}, 640, 360}, {{"--plot-size=2000x900"}, 2000, 900}};

    for (const auto& c : cases)
    {
        // --force is needed because out.wav and plot.png are rewritten for each case.
        const auto run = runRender (juce::StringArray{scratch.path ("main.wav"), scratch.path ("side.wav"), "-o", scratch.path ("out.wav"), "--plot", scratch.path ("plot.png"), "--force"}
                                    + c.extra);
        ASSERT_EQ (run.exitCode, 0) << run.output;

        const auto image = juce::ImageFileFormat::loadFrom (scratch.file ("plot.png"));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.width);
        EXPECT_EQ (image.getHeight(), c.height);
        // Pixel (2, 2) is near the corner, clear of anything drawn.
        EXPECT_EQ (image.getPixelAt (2, 2).getARGB(), 0xFF0A0A0Cu) << "the editor's background colour";
    }
}

TEST (RenderOutput, WritesFlacAndFloatWavAndReadsTheOtherFormats)
{
    // JUCE 7.0.5's FLAC reader shifts negative samples left, which is undefined in C++17 and
    // stops a build with UBSan at the first negative sample. There FLAC files are written and
    // checked by their signature, but not decoded.
#if SUNDERIX_SANITIZED_BUILD
    constexpr bool canDecodeFlac = false;
#else
    constexpr bool canDecodeFlac = true;
#endif

    ScratchDirectory scratch;
    // AIFF and Ogg inputs check reading formats other than WAV; writeAudio picks the format from
    // the extension.
    writeAudio (scratch.file ("main.aiff"), toBuffer (sine (4800, 440.0, rate, 0.5f), 2), rate);
    writeAudio (scratch.file ("side.ogg"), toBuffer (sine (4800, 60.0, rate, 0.5f), 2), rate, 16);
    const juce::StringArray inputs{scratch.path ("main.aiff"), scratch.path ("side.ogg")};
    // A depth of 50 changes the render without silencing it, so the 0.1 magnitude check below
    // stays meaningful.
    const juce::StringArray halfDepth{"--set", "input0_duckAmount=50"};

    // The output format follows the extension given to -o.
    ASSERT_EQ (runRender (inputs + juce::StringArray{"-o", scratch.path ("out.flac")} + halfDepth).exitCode, 0);
    ASSERT_EQ (runRender (inputs + juce::StringArray{"-o", scratch.path ("int.wav")} + halfDepth).exitCode, 0);
    ASSERT_EQ (runRender (inputs + juce::StringArray{"-o", scratch.path ("float.wav"), "--float"} + halfDepth).exitCode, 0);

    juce::MemoryBlock flacBytes;
    scratch.file ("out.flac").loadFileAsData (flacBytes);
    ASSERT_GT (flacBytes.getSize(), 4u);
    // A FLAC stream starts with these four bytes, so this checks the written format without
    // decoding it.
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (flacBytes.getData()), 4), "fLaC");

    const auto integer = readAudio (scratch.file ("int.wav"));
    EXPECT_FALSE (integer.floatingPoint);
    // Without --float a WAV output is 24-bit integer.
    EXPECT_EQ (integer.bitsPerSample, 24);
    EXPECT_GT (integer.samples.getMagnitude (0, 4800), 0.1f);

    const auto floating = readAudio (scratch.file ("float.wav"));
    EXPECT_TRUE (floating.floatingPoint);
    EXPECT_EQ (floating.bitsPerSample, 32);

    if (canDecodeFlac)
    {
        // Both hold 24-bit integers of the same render: every sample must match.
        const auto flac = readAudio (scratch.file ("out.flac"));
        EXPECT_EQ (flac.formatName, "FLAC file");
        EXPECT_EQ (flac.bitsPerSample, 24);
        // 4800 samples is 0.1 s, the full length of the inputs.
        ASSERT_EQ (flac.samples.getNumSamples(), 4800);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 4800; ++i)
                ASSERT_EQ (flac.samples.getSample (c, i), integer.samples.getSample (c, i)) << c << ", " << i;

        // A FLAC sidechain is read like any other.
        writeAudio (scratch.file ("side.flac"), toBuffer (sine (4800, 60.0, rate, 0.5f), 1), rate);
        // A new output name, so no --force is needed.
        EXPECT_EQ (runRender ({scratch.path ("main.aiff"), scratch.path ("side.flac"), "-o", scratch.path ("from-flac.wav")}).exitCode, 0);
    }
}

// The demo directory is two levels below the scratch directory and does not exist yet, so the tool
// must create it.
TEST (RenderOutput, DemoWritesItsMaterialRendersAndPlots)
{
    ScratchDirectory scratch;
    const auto directory = scratch.file ("demo/nested");

    const auto run = runRender ({"--demo", directory.getFullPathName()}, Capture::standardOutput);
    ASSERT_EQ (run.exitCode, 0) << run.output;

    // trim drops the trailing newline, so exactly one line per written file remains.
    const auto lines = juce::StringArray::fromLines (run.output.trim());
    const char* expected[] = {"bed.wav", "kick.wav", "bed-ducked-envelope.wav", "bed-ducked-envelope.png", "window-envelope.png", "bed-ducked-spectral.wav", "bed-ducked-spectral.png", "window-spectral.png"};
    ASSERT_EQ (lines.size(), 8) << run.output;

    // Both the order of the "wrote" lines and the existence of every file are checked.
    for (size_t i = 0; i < std::size (expected); ++i)
    {
        const auto file = directory.getChildFile (expected[i]);
        EXPECT_EQ (lines[(int) i], "wrote " + file.getFullPathName());
        EXPECT_TRUE (file.existsAsFile()) << expected[i];
    }

    const auto bed = readAudio (directory.getChildFile ("bed.wav"));
    EXPECT_EQ (bed.sampleRate, 48000.0);
    EXPECT_EQ (bed.samples.getNumChannels(), 2);
    // 480000 samples is 10 s at 48 kHz.
    EXPECT_EQ (bed.samples.getNumSamples(), 480000);

    // Both engines must audibly duck the bed.
    for (auto* name : {"bed-ducked-envelope.wav", "bed-ducked-spectral.wav"})
    {
        const auto ducked = readAudio (directory.getChildFile (name));
        ASSERT_EQ (ducked.samples.getNumSamples(), 480000) << name;
        // Over the full 10 s, channel 0 must lose more than 20% of the bed's RMS.
        EXPECT_LT (ducked.samples.getRMSLevel (0, 0, 480000), 0.8f * bed.samples.getRMSLevel (0, 0, 480000)) << name;
    }

    EXPECT_TRUE (juce::ImageFileFormat::loadFrom (directory.getChildFile ("bed-ducked-spectral.png")).isValid());
    // The same 780 width that the snapshot test expects for the window image.
    EXPECT_EQ (juce::ImageFileFormat::loadFrom (directory.getChildFile ("window-spectral.png")).getWidth(), 780);
}

TEST (RenderOutput, SnapshotPaintsTheWindowAsItLooksAtTheEndOfTheRender)
{
    ScratchDirectory scratch;
    // Shadows the file-level length of 12000: here 48000 samples.
    const auto length = (int) rate; // one second

    // A noise bed ducked by a low tone that sounds through the second half of the file.
    juce::AudioBuffer<float> bed (2, length), trigger (2, length);
    juce::Random random (5);

    for (int i = 0; i < length; ++i)
    {
        // The same noise in [-0.3, 0.3) goes to both channels.
        const auto noise = 0.3f * (random.nextFloat() * 2.0f - 1.0f);
        // Zero for the first 24000 samples, then a 0.7 sine at 60 Hz.
        const auto tone = i >= length / 2 ? 0.7f * std::sin (juce::MathConstants<float>::twoPi * 60.0f * (float) i / (float) rate) : 0.0f;

        for (int c = 0; c < 2; ++c)
        {
            bed.setSample (c, i, noise);
            trigger.setSample (c, i, tone);
        }
    }

    writeAudio (scratch.file ("bed.wav"), bed, rate);
    writeAudio (scratch.file ("tone.wav"), trigger, rate);

    const auto run = runRender ({scratch.path ("bed.wav"), scratch.path ("tone.wav"), "-o", scratch.path ("out.wav"), "--snapshot", scratch.path ("window.png"), "--json"},
                                Capture::standardOutput);
    ASSERT_EQ (run.exitCode, 0) << run.output;
    // The JSON report must name the snapshot it wrote.
    EXPECT_TRUE (run.output.contains ("\"snapshot\"")) << run.output;

    const auto image = juce::ImageFileFormat::loadFrom (scratch.file ("window.png"));
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 780);
    EXPECT_EQ (image.getHeight(), 740);

    // The window's background between the analyser and the envelope strip, and its header band.
    EXPECT_EQ (image.getPixelAt (390, 404).getARGB(), 0xFF0A0A0Cu);
    const auto header = image.getPixelAt (400, 32);
    // A tolerance of 4 per channel absorbs rounding in alpha compositing.
    const auto expectedHeader = juce::Colour (0xFF1A1C20u).overlaidWith (juce::Colour (0x1A1A1C20u).interpolatedWith (juce::Colour (0x66252830u), 0.5f));
    EXPECT_NEAR (header.getRed(), expectedHeader.getRed(), 4);
    EXPECT_NEAR (header.getGreen(), expectedHeader.getGreen(), 4);
    EXPECT_NEAR (header.getBlue(), expectedHeader.getBlue(), 4);

    // The output spectrum rises from the analyser's bottom edge (24, 74, 732 x 325): its stroke in
    // the accent and, under it, its fill (the accent at alpha 0x33 over the background).
    const auto fill = juce::Colour (0xFF0A0A0Cu).overlaidWith (juce::Colour (0x3300D4FFu));
    // Counts pixels that look like either the spectrum stroke or its fill.
    auto spectrum = 0;

    // Rows 236 to 398 are the lower half of the 325-high analyser; columns 24 to 755 span its full
    // width.
    for (int y = 74 + 162; y < 74 + 325; ++y)
        for (int x = 24; x < 24 + 732; ++x)
            if (const auto p = image.getPixelAt (x, y);
                (p.getBlue() > 150 && p.getGreen() > 120 && p.getRed() < 80)
                || (std::abs (p.getRed() - fill.getRed()) <= 6 && std::abs (p.getGreen() - fill.getGreen()) <= 6 && std::abs (p.getBlue() - fill.getBlue()) <= 6))
                ++spectrum;

    // More than 2928 pixels means, on average, more than four rows of spectrum across the whole
    // width.
    EXPECT_GT (spectrum, 732 * 4);

    // The ducking the file ended in shows on the meter (728, 718, 28 x 16): a bar, not an empty box.
    auto lit = 0;

    // One pixel inside each edge of the 28 x 16 box at (728, 718): columns 729 to 754, rows 719 to
    // 732.
    for (int y = 719; y < 733; ++y)
        for (int x = 729; x < 755; ++x)
            if (image.getPixelAt (x, y).getBlue() > 100)
                ++lit;

    // More than 20 of those 364 pixels must be lit.
    EXPECT_GT (lit, 20);
}
