/*
 * Tests the gain that MuteWindow returns per sample. A sidechain hit starts a search, the main
 * signal decides on which sample the mute begins, and the gain then fades out, holds silence and
 * fades back in. makeWindow builds a prepared, switched-on window. run drives it with two
 * index-to-sample signals and records the gains and the samples where isMuting turned on. Both
 * variants are checked, and the spectral one starts its search spectralWait samples after the
 * onset, so its expected start positions carry that extra offset.
 */
#include <gtest/gtest.h>

#include "engine/MuteWindow.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

using Sunderix::MuteWindow;
using Variant = MuteWindow::Variant;

namespace
{
/** The spectral variant searches on the 2048th sample counting the onset's own. */
constexpr int spectralWait = 2047;

// Label for failure messages; any variant other than fullscale prints as spectral.
const char* nameOf (Variant variant)
{
    return variant == Variant::fullscale ? "fullscale" : "spectral";
}

// Prepares at the sample rate before configuring, the order the tests follow throughout; with the
// defaults, 5 ms at 48 kHz is the 240-sample length asserted below.
MuteWindow makeWindow (Variant variant, float muteLengthMs = 5.0f, float lookaheadMs = 0.0f, double sampleRate = 48000.0)
{
    MuteWindow window (variant);
    window.prepare (sampleRate);
    window.configure (true, muteLengthMs, lookaheadMs);
    return window;
}

using Signal = std::function<float (int)>;

/** Gains returned by process() and the samples on which a mute started. */
struct Trace
{
    std::vector<float> gains;
    std::vector<int> starts;
};

// Both signals receive the absolute sample index, so a second call with firstIndex set continues
// the same timeline, as the cooldown test does from sample 240. A start is noted when isMuting is
// false before process and true after it, so a mute already running at firstIndex is not recorded.
Trace run (MuteWindow& window, const Signal& sidechain, const Signal& main, int numSamples, int firstIndex = 0)
{
    Trace trace;

    for (int i = firstIndex; i < firstIndex + numSamples; ++i)
    {
        const bool wasMuting = window.isMuting();
        trace.gains.push_back (window.process (sidechain (i), main (i)));

        if (!wasMuting && window.isMuting())
            trace.starts.push_back (i);
    }

    return trace;
}

// Single-sample impulses of the given amplitude at the listed indices over a constant floor; the
// positions are captured by value, so the returned signal outlives the argument.
Signal hitsAt (std::vector<int> positions, float amplitude = 0.5f, float floor = 0.0f)
{
    return [positions, amplitude, floor] (int i)
    {
        for (const int p : positions)
            if (i == p)
                return amplitude;

        return floor;
    };
}

float silence (int)
{
    return 0.0f;
}
} // namespace

TEST (MuteWindow, MuteFadesOutHoldsSilenceAndFadesBackIn)
{
    // 48 kHz, 5 ms, no lookahead: T = 240 samples with 24-sample fades.
    for (const auto variant : {Variant::fullscale, Variant::spectral})
    {
        auto window = makeWindow (variant);
        ASSERT_EQ (window.getLengthSamples(), 240);
        ASSERT_EQ (window.getFadeSamples(), 24);

        // Fullscale starts on the hit itself at sample 10; spectral starts at 10 + 2047 = 2057.
        // The main signal is silent, so the search ends on its first sample.
        const int start = 10 + (variant == Variant::spectral ? spectralWait : 0);
        const auto trace = run (window, hitsAt ({10}), silence, start + 400);
        ASSERT_EQ (trace.starts, std::vector<int>{start}) << nameOf (variant);

        for (int i = 0; i < start + 400; ++i)
        {
            const int k = i - start;
            float expected = 1.0f;

            // Worked values: k = 12 gives 0.5 on the way out, k = 24 to 216 hold 0, k = 217 gives
            // 1/24 on the way back, k = 238 gives 22/24, and k = 239, the mute's last sample, is
            // already back at 1.
            if (k >= 0 && k < 24)
                expected = 1.0f - (float) k / 24.0f;
            else if (k >= 24 && k <= 216)
                expected = 0.0f;
            else if (k > 216 && k < 239)
                expected = 1.0f - (float) (240 - k) / 24.0f;

            ASSERT_FLOAT_EQ (trace.gains[(size_t) i], expected) << nameOf (variant) << ", sample " << k << " of the mute";
        }

        // The mute ended 160 samples before the run did.
        EXPECT_FALSE (window.isMuting());
    }
}

TEST (MuteWindow, MuteStartsAtAZeroCrossingOrAfterSixtyFourSamplesOfSearch)
{
    // The main signal steps from `before` to `after` at `step` samples into the search.
    struct Case
    {
        const char* main;
        float before, after;
        int step;
        int startOffset;
    };

    // The start offsets pin the rules. A main of 0.0009 is quiet enough to start at once, a sign
    // change starts on the step sample, and a signal that never crosses is cut off on the 64th
    // search sample, offset 63.
    const Case cases[] = {
        {"silent", 0.0f, 0.0f, 0, 0},
        {"nearly silent", 0.5f, 0.0009f, 0, 0},
        {"falling through zero", 0.5f, -0.5f, 10, 10},
        {"rising through zero", -0.3f, 0.3f, 17, 17},
        {"loud, positive, never crossing", 0.5f, 0.5f, 0, 63},
        {"loud, negative, never crossing", -0.5f, -0.5f, 0, 63},
    };

    for (const auto variant : {Variant::fullscale, Variant::spectral})
    {
        for (const auto& c : cases)
        {
            const int onset = 100;
            const int searchStart = onset + (variant == Variant::spectral ? spectralWait : 0);
            // Samples before the search and the first c.step samples of it give `before`, and
            // later ones give `after`; with step 0 the whole search sees `after`.
            const Signal mainSignal = [&c, searchStart] (int i)
            { return i - searchStart < c.step ? c.before : c.after; };

            auto window = makeWindow (variant);
            const auto trace = run (window, hitsAt ({onset}), mainSignal, searchStart + 500);

            EXPECT_EQ (trace.starts, std::vector<int>{searchStart + c.startOffset}) << nameOf (variant) << ", main " << c.main;
        }
    }
}

TEST (MuteWindow, SkippedSamplesStillCountForTheZeroCrossing)
{
    struct Case
    {
        float skipped;
        bool startsAtOnce;
    };

    // The onset sample's main is -0.5: a crossing only if the sample before it was >= 0.
    for (const auto c : {Case{0.5f, true}, Case{-0.5f, false}, Case{std::numeric_limits<float>::quiet_NaN(), true}})
    {
        auto window = makeWindow (Variant::fullscale);
        window.process (0.0f, -0.5f);
        // The skipped value becomes the previous main sample. 0.5 followed by -0.5 crosses zero
        // and mutes at once, -0.5 followed by -0.5 does not and leaves the window searching, and
        // NaN counts as 0, which is >= 0, so it crosses too.
        window.skip (c.skipped);
        window.process (0.5f, -0.5f);

        EXPECT_EQ (window.isMuting(), c.startsAtOnce) << c.skipped;
        EXPECT_EQ (window.isSearching(), !c.startsAtOnce) << c.skipped;
    }
}

TEST (MuteWindow, FullscaleIgnoresOnsetsForFiftyMillisecondsAfterAMute)
{
    struct Case
    {
        int hitAfterEnd;
        bool mutesAgain;
    };

    // Hits of 0.02 fall back below the 0.01 onset level within 7 ms, so only the cooldown decides.
    for (const auto c : {Case{1440, false}, Case{2399, false}, Case{2400, true}, Case{2880, true}})
    {
        auto window = makeWindow (Variant::fullscale);
        // 2400 samples is 50 ms at 48 kHz.
        ASSERT_EQ (window.getCooldownSamples(), 2400);

        const auto first = run (window, hitsAt ({0}, 0.02f), silence, 240);
        ASSERT_EQ (first.starts, std::vector<int>{0});
        ASSERT_FALSE (window.isMuting()) << "the mute ends on sample 239";
        ASSERT_EQ (window.getCooldown(), 2400);

        // The mute's last sample is 239, so a hit at 239 + 2399 = 2638 falls inside the cooldown
        // and one at 2639 is the first that counts.
        const int secondHit = 239 + c.hitAfterEnd;
        // Continues from index 240 and runs 100 samples past the hit, so the hit is always inside
        // the run.
        const auto second = run (window, hitsAt ({secondHit}, 0.02f), silence, c.hitAfterEnd + 100, 240);
        EXPECT_EQ (second.starts.size(), c.mutesAgain ? 1u : 0u) << c.hitAfterEnd << " samples after the mute";

        if (c.mutesAgain && !second.starts.empty())
        {
            EXPECT_EQ (second.starts[0], secondHit);
        }
    }
}

TEST (MuteWindow, SpectralNeedsTheSidechainToFallSilentBetweenOnsets)
{
    struct Case
    {
        Variant variant;
        float floor;
        size_t mutes;
    };

    // Two hits 10000 samples apart over a floor of 0.005 (never below 0.001) or of silence.
    for (const auto c : {Case{Variant::spectral, 0.005f, 1}, Case{Variant::spectral, 0.0f, 2}, Case{Variant::fullscale, 0.005f, 2}})
    {
        auto window = makeWindow (c.variant);
        // A floor of 0.005 never drops below 0.001, so spectral stays unarmed and ignores the
        // second hit. Over silence it re-arms, and fullscale needs no silence because 10000
        // samples is past its cooldown.
        const auto trace = run (window, hitsAt ({0, 10000}, 0.5f, c.floor), silence, 15000);
        EXPECT_EQ (trace.starts.size(), c.mutes) << nameOf (c.variant) << ", floor " << c.floor;
    }
}

TEST (MuteWindow, LengthCoversMuteAndLookaheadUpToAMillionSamples)
{
    struct Case
    {
        float muteLengthMs, lookaheadMs;
        int samples;
    };

    // The length is mute plus lookahead: 15 ms at 48 kHz gives 720. Longer settings are capped, so
    // 30000 ms, which is 1,440,000 samples, becomes 1,000,000.
    for (const auto c : {Case{5.0f, 0.0f, 240}, Case{5.0f, 10.0f, 720}, Case{20000.0f, 0.0f, 960000}, Case{30000.0f, 0.0f, 1000000}, Case{25000.0f, 25.0f, 1000000}})
    {
        const auto window = makeWindow (Variant::fullscale, c.muteLengthMs, c.lookaheadMs);
        EXPECT_EQ (window.getLengthSamples(), c.samples) << c.muteLengthMs << " + " << c.lookaheadMs << " ms";
    }

    // A capped mute really ends after 1,000,000 samples.
    auto window = makeWindow (Variant::fullscale, 30000.0f);
    // A silent main lets fullscale start muting on the hit sample itself.
    window.process (0.5f, 0.0f);
    ASSERT_TRUE (window.isMuting());
    // Counts the triggering sample. The 2,000,000 limit only stops the loop if the mute never
    // ends.
    int length = 1;

    while (window.isMuting() && length < 2000000)
    {
        window.process (0.0f, 0.0f);
        ++length;
    }

    EXPECT_EQ (length, 1000000);
}

TEST (MuteWindow, SwitchingOffOrResettingReturnsToIdle)
{
    enum class Action
    {
        switchOffAndOn,
        reset
    };

    for (const auto variant : {Variant::fullscale, Variant::spectral})
    {
        for (const auto action : {Action::switchOffAndOn, Action::reset})
        {
            // Interrupt in the mute's silent part, and after it (fullscale: in the cooldown), with
            // the sidechain level still well above the re-arm and onset thresholds.
            for (const int interruptAt : {100, 340})
            {
                const int wait = variant == Variant::spectral ? spectralWait : 0;
                auto window = makeWindow (variant);

                // Stopping at sample 100 of the mute lands in the silent hold, where the gain is
                // 0; stopping at 340 lands after the mute ended on sample 239, where the gain is
                // back to 1.
                run (window, hitsAt ({0}), silence, wait + interruptAt);
                ASSERT_EQ (window.isMuting(), interruptAt < 240);
                ASSERT_EQ (window.getGain(), interruptAt < 240 ? 0.0f : 1.0f);

                if (action == Action::reset)
                {
                    window.reset();
                }
                else
                {
                    window.configure (false, 5.0f, 0.0f);
                    EXPECT_FALSE (window.isEnabled());
                    window.configure (true, 5.0f, 0.0f);
                }

                const auto context = ::testing::Message() << nameOf (variant) << (action == Action::reset ? ", reset" : ", switched off")
                                                          << " at sample " << interruptAt << " of the mute";
                EXPECT_FALSE (window.isMuting()) << context;
                EXPECT_FALSE (window.isSearching()) << context;
                EXPECT_FALSE (window.isPending()) << context;
                EXPECT_EQ (window.getGain(), 1.0f) << context;
                EXPECT_EQ (window.getLevel(), 0.0f) << context;
                EXPECT_EQ (window.getCooldown(), 0) << context;

                // A new hit on the very next sample counts: no cooldown, no waiting for the sidechain to fall silent.
                const int hit = wait + interruptAt;
                const auto trace = run (window, hitsAt ({hit}), silence, wait + 400, wait + interruptAt);
                // After the interruption, fullscale mutes on the hit itself, while spectral again
                // waits spectralWait samples from the hit.
                EXPECT_EQ (trace.starts, std::vector<int>{hit + wait}) << context;
            }
        }
    }
}

TEST (MuteWindow, SwitchingOnStartsWithACleanDetector)
{
    // Samples seen while switched off (which the engines do not send) leave no trace once on.
    MuteWindow window (Variant::fullscale);
    window.prepare (48000.0);
    // The window is prepared but not yet configured, and the detector level still rises.
    window.process (0.5f, 0.0f);
    ASSERT_GT (window.getLevel(), 0.0f);

    // Switching on from off clears the level.
    window.configure (true, 5.0f, 0.0f);
    EXPECT_EQ (window.getLevel(), 0.0f);

    // Already on: configuring again keeps the detector running.
    window.process (0.5f, 0.0f);
    // The level reads 0.5 straight after a 0.5 sidechain sample, and reconfiguring while already
    // on leaves it there.
    window.configure (true, 10.0f, 0.0f);
    EXPECT_EQ (window.getLevel(), 0.5f);
}

TEST (MuteWindow, NonFiniteSamplesCountAsZero)
{
    const float badValues[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};

    for (const auto variant : {Variant::fullscale, Variant::spectral})
    {
        // A hit at 0; 2 ms of bad sidechain samples; a hit at 4000, after the fullscale cooldown,
        // whose search meets bad main samples, which count as silence and start the mute at once.
        const int secondSearch = 4000 + (variant == Variant::spectral ? spectralWait : 0);
        const Signal hits = hitsAt ({0, 4000});

        // A 1 ms mute (48 samples) keeps both mutes short; the reference window gets the same
        // samples with each bad value replaced by 0.
        auto window = makeWindow (variant, 1.0f);
        auto reference = makeWindow (variant, 1.0f);
        std::vector<int> starts;

        for (int i = 0; i < 7000; ++i)
        {
            const bool badSidechain = i >= 1000 && i < 1096;
            const bool badMain = i >= secondSearch && i < secondSearch + 10;
            // Cycles NaN, +inf and -inf over the 96 bad sidechain samples (2 ms).
            const float x = badSidechain ? badValues[i % 3] : hits (i);
            // A ±0.4 square wave with 20-sample halves, so a loud main crosses zero every 20
            // samples unless the bad samples, read as 0, start the mute first.
            const float s = badMain ? badValues[(i + 1) % 3] : (i % 40 < 20 ? 0.4f : -0.4f);

            const bool wasMuting = window.isMuting();
            const float g = window.process (x, s);
            ASSERT_TRUE (std::isfinite (g) && std::isfinite (window.getLevel())) << nameOf (variant) << ", sample " << i;
            // Exact equality with the reference shows each bad value is handled as a 0.
            ASSERT_EQ (g, reference.process (badSidechain ? 0.0f : x, badMain ? 0.0f : s)) << nameOf (variant) << ", sample " << i;

            if (!wasMuting && window.isMuting())
                starts.push_back (i);
        }

        ASSERT_EQ (starts.size(), 2u) << nameOf (variant);
        EXPECT_EQ (starts[1], secondSearch) << nameOf (variant);
    }
}
