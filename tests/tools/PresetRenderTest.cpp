/*
 * Renders the demo's bed through each factory preset with the command-line tool and measures the
 * result. The sidechain is the demo's kick, or a synthetic voice in one test. SetUpTestSuite
 * writes the bed and kick once; render runs the tool with --json and returns its summary along
 * with the written float file. reductionAfterKicksDb compares bed and output energy in a window
 * after each beat, optionally through band filters. With it, each test checks a preset's depth,
 * timing or band against what the preset claims.
 */
#include <gtest/gtest.h>

#include "presets/PresetBank.h"
#include "render/DemoGenerator.h"
#include "tools/ToolTestSupport.h"

#include <cmath>
#include <optional>

using namespace SunderixToolTest;
using Sunderix::DemoGenerator;
using Sunderix::PresetBank;

namespace
{
constexpr double rate = DemoGenerator::sampleRate;
// These are samples per beat at the demo tempo; for example, 120 BPM at 48000 Hz gives 24000.
const int beatSamples = (int) std::lround (60.0 / DemoGenerator::bpm * rate);

struct Render
{
    // This holds the parsed --json output. peakDb and meanDb read its gain-reduction fields in dB.
    juce::var summary;
    Audio output;
    double peakDb() const { return (double) summary["peakGainReductionDb"]; }
    double meanDb() const { return (double) summary["meanGainReductionDb"]; }
};

/** The demo's bed and kick, rendered through each preset as a user would try it. */
class PresetRender : public ::testing::Test
{
protected:
    // The setup is static, so the files are written once for the whole suite. scratch is a pointer
    // so that TearDownTestSuite can remove the directory.
    static void SetUpTestSuite()
    {
        scratch = std::make_unique<ScratchDirectory>();
        bed = DemoGenerator::makeBed();
        writeAudio (scratch->file ("bed.wav"), bed, rate);
        writeAudio (scratch->file ("kick.wav"), DemoGenerator::makeKick(), rate);
    }

    static void TearDownTestSuite() { scratch.reset(); }

    /** Renders the bed ducked by SIDECHAIN (the kick by default) to a float file, at the demo's tempo. */
    static std::optional<Render> render (const juce::String& preset, juce::StringArray extra = {}, const juce::String& sidechain = "kick.wav")
    {
        const auto output = scratch->file ("out.wav");
        // --force is needed because every render writes the same out.wav. --float keeps the output
        // unquantised, and --bpm passes the demo tempo so that tempo-synced releases line up with
        // the beats.
        juce::StringArray arguments{scratch->path ("bed.wav"), scratch->path (sidechain), "-o", output.getFullPathName(), "--preset", preset, "--bpm", juce::String (DemoGenerator::bpm), "--float", "--force", "--json"};
        // extra goes after the defaults. The 60 BPM test expects its later --bpm to replace the
        // demo tempo, and its --set to apply over the preset.
        arguments.addArray (extra);
        const auto run = runRender (arguments, Capture::standardOutput);

        if (run.exitCode != 0)
        {
            // ADD_FAILURE records the failure without returning from the helper. nullopt then lets
            // the caller's ASSERT stop the test.
            ADD_FAILURE() << preset << ": exit code " << run.exitCode << " " << run.output;
            return std::nullopt;
        }

        return Render{juce::JSON::parse (run.output), readAudio (output)};
    }

    static std::unique_ptr<ScratchDirectory> scratch;
    static juce::AudioBuffer<float> bed;
};

std::unique_ptr<ScratchDirectory> PresetRender::scratch;
juce::AudioBuffer<float> PresetRender::bed;

// Only channel 0 is copied, and the stages run on it in series. Each stage gets a new filter, so
// its state starts at zero; with no stages the result is a plain mono copy.
juce::AudioBuffer<float> filtered (const juce::AudioBuffer<float>& audio, const std::vector<juce::IIRCoefficients>& stages)
{
    juce::AudioBuffer<float> copy (1, audio.getNumSamples());
    copy.copyFrom (0, 0, audio, 0, 0, audio.getNumSamples());

    for (const auto& coefficients : stages)
    {
        juce::IIRFilter filter;
        filter.setCoefficients (coefficients);
        filter.processSamples (copy.getWritePointer (0), copy.getNumSamples());
    }

    return copy;
}

/** How far the output lies below the bed in [fromMs, toMs) after every kick, summed over all
    beats, in the band the filter stages pass (the whole signal without stages).
*/
double reductionAfterKicksDb (const juce::AudioBuffer<float>& input, const juce::AudioBuffer<float>& output, double fromMs, double toMs, const std::vector<juce::IIRCoefficients>& stages = {})
{
    const auto in = filtered (input, stages);
    const auto out = filtered (output, stages);
    // Milliseconds become samples: 440 ms at 48000 Hz is sample 21120 after each beat.
    const auto from = (int) (fromMs * rate / 1000.0), to = (int) (toMs * rate / 1000.0);
    double inEnergy = 0.0, outEnergy = 0.0;

    // Kicks are taken to fall on every beat from sample 0. Only beats whose whole window fits
    // inside the signal are counted.
    for (int beat = 0; beat + to <= in.getNumSamples(); beat += beatSamples)
    {
        for (int n = beat + from; n < beat + to; ++n)
        {
            inEnergy += (double) in.getSample (0, n) * in.getSample (0, n);
            outEnergy += (double) out.getSample (0, n) * out.getSample (0, n);
        }
    }

    // This is the energy ratio in dB: an output at half the bed's amplitude gives about 6.02 dB.
    // The 1e-20 floor keeps a silent output from dividing by zero.
    return 10.0 * std::log10 (inEnergy / std::max (outEnergy, 1.0e-20));
}

std::vector<juce::IIRCoefficients> lowBand()
{
    // Two identical low-pass stages in series steepen the cut above 100 Hz.
    return {juce::IIRCoefficients::makeLowPass (rate, 100.0), juce::IIRCoefficients::makeLowPass (rate, 100.0)};
}

std::vector<juce::IIRCoefficients> band (double hz)
{
    // Two band-pass stages with Q 2 give a narrow band around hz.
    return {juce::IIRCoefficients::makeBandPass (rate, hz, 2.0), juce::IIRCoefficients::makeBandPass (rate, hz, 2.0)};
}

bool allFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
        for (int n = 0; n < audio.getNumSamples(); ++n)
            if (!std::isfinite (audio.getSample (c, n)))
                return false;

    return true;
}
} // namespace

TEST_F (PresetRender, EveryPresetDucksTheDemoAsItsDescriptionPromises)
{
    struct Promise
    {
        const char* preset;
        double minimumPeakDb, maximumPeakDb, maximumMeanDb;
        double maximumBeforeNextBeatDb; // reduction left 440 to 490 ms after each kick
    };

    // Straight from the descriptions: "more than 12 dB ... back before the next beat" and so on.
    const Promise promises[] = {
        {"Four on the Floor Pump", 12.0, 30.0, 12.0, 1.0},
        {"Eighth Note Pump", 10.0, 30.0, 12.0, 1.0},
        {"Podcast Voice-Over Duck", 9.0, 11.0, 11.0, 11.0},
        {"Gentle Glue", 3.0, 6.1, 6.1, 6.1},
        {"Hard Gate Duck", 40.0, 200.0, 12.0, 1.0},
        {"Lookahead Transient Duck", 12.0, 30.0, 12.0, 1.0},
        {"Spectral Bass Carve", 6.0, 200.0, 12.0, 3.0},
        {"Vocal Presence Carve", 0.5, 200.0, 3.0, 3.0},
    };

    // Every preset needs a promise, so the counts must match.
    ASSERT_EQ (std::size (promises), PresetBank::getFactoryPresets().size()) << "every preset needs its promise here";

    for (const auto& promise : promises)
    {
        const auto result = render (promise.preset);
        ASSERT_TRUE (result.has_value());
        ASSERT_EQ (result->output.samples.getNumSamples(), bed.getNumSamples()) << promise.preset;
        EXPECT_TRUE (allFinite (result->output.samples)) << promise.preset;

        // This window sits just before the next kick, 440 to 490 ms after each beat.
        const auto beforeNextBeat = reductionAfterKicksDb (bed, result->output.samples, 440.0, 490.0);
        std::cout << promise.preset << ": peak " << result->peakDb() << " dB, mean " << result->meanDb() << " dB, before the next beat " << beforeNextBeat << " dB" << std::endl;

        // The peak must lie strictly between the promised bounds.
        EXPECT_GT (result->peakDb(), promise.minimumPeakDb) << promise.preset;
        EXPECT_LT (result->peakDb(), promise.maximumPeakDb) << promise.preset;
        EXPECT_LT (result->meanDb(), promise.maximumMeanDb) << promise.preset;
        EXPECT_LT (beforeNextBeat, promise.maximumBeforeNextBeatDb) << promise.preset;
    }
}

TEST_F (PresetRender, TheEighthNotePumpReleasesOverAnEighthNoteOfTheHostTempo)
{
    // The kick holds the duck for about 225 ms. At 120 BPM the eighth note is 250 ms and the
    // bed is back before the next kick; at 60 BPM it is 500 ms, so the bed comes back slower.
    // A linear release shows its length plainly.
    const auto at120 = render ("Eighth Note Pump", {"--set", "input0_releaseShape=Linear"});
    const auto at60 = render ("Eighth Note Pump", {"--set", "input0_releaseShape=Linear", "--bpm", "60"});
    ASSERT_TRUE (at120.has_value() && at60.has_value());

    // With the kick holding the duck for about 225 ms, this window shows the release itself.
    const auto recovering120 = reductionAfterKicksDb (bed, at120->output.samples, 300.0, 400.0);
    const auto recovering60 = reductionAfterKicksDb (bed, at60->output.samples, 300.0, 400.0);
    std::cout << "left 300 to 400 ms after the kick: " << recovering120 << " dB at 120 BPM, " << recovering60 << " dB at 60 BPM" << std::endl;
    EXPECT_LT (reductionAfterKicksDb (bed, at120->output.samples, 440.0, 490.0), 1.0);
    // At half the tempo the eighth note is twice as long, so at least 3 dB more reduction must
    // remain in the same window.
    EXPECT_GT (recovering60, recovering120 + 3.0);
}

TEST_F (PresetRender, TheLookaheadDuckIsInPlaceWhenTheKickStarts)
{
    const auto ahead = render ("Lookahead Transient Duck");
    const auto late = render ("Lookahead Transient Duck", {"--set", "input0_lookahead=0"});
    ASSERT_TRUE (ahead.has_value() && late.has_value());
    // 240 samples at 48000 Hz is 5 ms of lookahead.
    EXPECT_EQ ((int) ahead->summary["latencySamples"], 240);

    // The first millisecond after each beat, 48 samples, is where the kick starts.
    const auto atOnsetAhead = reductionAfterKicksDb (bed, ahead->output.samples, 0.0, 1.0);
    const auto atOnsetLate = reductionAfterKicksDb (bed, late->output.samples, 0.0, 1.0);
    std::cout << "reduction in the kick's first millisecond: " << atOnsetAhead << " dB with lookahead, " << atOnsetLate << " dB without" << std::endl;
    EXPECT_GT (atOnsetAhead, 6.0);
    EXPECT_LT (atOnsetLate, 3.0);
}

TEST_F (PresetRender, TheBassCarveTakesTheLowsDownMoreThanTheMids)
{
    const auto result = render ("Spectral Bass Carve");
    ASSERT_TRUE (result.has_value());

    // The 20 to 150 ms window lies under the kick. The lows are measured below 100 Hz and the mids
    // around 800 Hz.
    const auto lows = reductionAfterKicksDb (bed, result->output.samples, 20.0, 150.0, lowBand());
    const auto mids = reductionAfterKicksDb (bed, result->output.samples, 20.0, 150.0, band (800.0));
    std::cout << "Spectral Bass Carve under the kick: lows " << lows << " dB, mids " << mids << " dB" << std::endl;
    EXPECT_GT (lows, 12.0);
    // The carve must be at least 4.5 dB deeper in the lows than in the mids.
    EXPECT_GT (lows, mids + 4.5);
}

TEST_F (PresetRender, TheVocalCarveDucksThePresenceRangeDeepest)
{
    // A voice's consonants and breath stand in as bursts of noise on every beat: energy in
    // every bin, so the bell alone decides where the duck is deeper.
    juce::Random random (15);
    auto voice = silence (1, bed.getNumSamples());

    // Noise fills the first half of each beat; the rest stays silent.
    for (int beat = 0; beat < voice.getNumSamples(); beat += beatSamples)
        for (int n = beat; n < std::min (beat + beatSamples / 2, voice.getNumSamples()); ++n)
            voice.setSample (0, n, 0.3f * (2.0f * random.nextFloat() - 1.0f));

    writeAudio (scratch->file ("voice.wav"), voice, rate);

    // The noise is the sidechain here instead of the kick.
    const auto result = render ("Vocal Presence Carve", {}, "voice.wav");
    ASSERT_TRUE (result.has_value());

    const auto presence = reductionAfterKicksDb (bed, result->output.samples, 50.0, 200.0, band (3000.0));
    const auto mids = reductionAfterKicksDb (bed, result->output.samples, 50.0, 200.0, band (800.0));
    std::cout << "Vocal Presence Carve under noise bursts: 3 kHz " << presence << " dB, 800 Hz " << mids << " dB" << std::endl;
    // The 3 kHz band must be ducked at least 2 dB deeper than 800 Hz.
    EXPECT_GT (presence, mids + 2.0);
}
