/*
 * Checks the plugin's host-facing parameter layout on a freshly built processor against
 * hand-written tables: order, IDs, names, labels, defaults, float ranges and choice lists.
 * `expectedParameters` is indexed by host position and `expectedRanges` is looked up by ID. The
 * static_assert keeps the first table as long as the parameter table, so a parameter added without
 * a row fails to compile rather than failing at run time.
 */
#include <gtest/gtest.h>

#include "model/ParameterTable.h"
#include "plugin/SunderixAudioProcessor.h"

namespace
{
struct ExpectedParameter
{
    const char* id;
    const char* name;
    // Compared after mapping the parameter's normalised default back through its range, so it is
    // in the same units as the label.
    float defaultValue; // plain value
    const char* label;
};

// The host-visible order; projects and automation lanes depend on every entry.
const ExpectedParameter expectedParameters[] = {
    {"outputGain", "Output Gain", 0.0f, "dB"},
    {"spectralMode", "Spectral Mode", 0.0f, ""},
    {"pumpEnabled", "Pump", 0.0f, ""},
    {"absoluteZero", "Absolute Zero", 0.0f, ""},
    {"envelopeMode", "Envelope Mode", 0.0f, ""},
    {"envelopeTriggerDb", "Envelope Trigger", -50.0f, "dB"},
    {"envelopeLengthMs", "Envelope Length", 200.0f, "ms"},
    {"input0_enabled", "Input 1 Enabled", 1.0f, ""},
    {"input0_duckAmount", "Input 1 Duck Amount", 100.0f, "%"},
    {"input0_attackTime", "Input 1 Attack", 0.0f, "ms"},
    {"input0_releaseTime", "Input 1 Release", 35.0f, "ms"},
    {"input0_releaseShape", "Input 1 Shape", 5.0f, ""},
    {"input0_holdTime", "Input 1 Hold", 0.0f, "ms"},
    {"input0_absoluteZero", "Input 1 0K Mode", 0.0f, ""},
    {"input0_muteEnabled", "Input 1 Mute", 0.0f, ""},
    {"input0_muteLength", "Input 1 Mute Length", 5.0f, "ms"},
    {"input0_bandMode", "Input 1 Spectral Mode", 1.0f, ""},
    {"input0_bandLowFreq", "Input 1 Band Low Freq", 200.0f, "Hz"},
    {"input0_bandHighFreq", "Input 1 Band High Freq", 500.0f, "Hz"},
    {"input0_releaseSyncEnabled", "Input 1 Release Sync", 0.0f, ""},
    {"input0_releaseSyncDivision", "Input 1 Release Division", 7.0f, ""},
    {"input0_lookahead", "Input 1 Lookahead", 0.0f, "ms"},
    {"input0_hpEnabled", "Input 1 HP Enabled", 0.0f, ""},
    {"input0_hpFreq", "Input 1 HP Freq", 100.0f, "Hz"},
    {"input0_hpSlope", "Input 1 HP Slope", 0.0f, ""},
    {"input0_lpEnabled", "Input 1 LP Enabled", 0.0f, ""},
    {"input0_lpFreq", "Input 1 LP Freq", 10000.0f, "Hz"},
    {"input0_lpSlope", "Input 1 LP Slope", 0.0f, ""},
};

// Together with the ASSERT_EQ in the first test, this keeps `expectedParameters[i]` inside the
// array for every host index.
static_assert (std::size (expectedParameters) == (size_t) Sunderix::numParameters,
               "ParameterLayoutTest.cpp: expectedParameters needs one row, in host order, per row of the parameter table");

struct FloatRange
{
    const char* id;
    // Fields of the parameter's NormalisableRange; a skew of 1.0 is linear, and below 1.0 it gives
    // the low end more of the 0..1 travel.
    float start, end, interval, skew;
};

const FloatRange expectedRanges[] = {
    {"outputGain", -12.0f, 12.0f, 0.1f, 1.0f},
    {"envelopeTriggerDb", -60.0f, -10.0f, 0.1f, 1.0f},
    {"envelopeLengthMs", 10.0f, 1000.0f, 1.0f, 0.4f},
    {"input0_duckAmount", 0.0f, 100.0f, 0.1f, 1.0f},
    {"input0_attackTime", 0.0f, 10.0f, 0.1f, 1.0f},
    {"input0_releaseTime", 10.0f, 2000.0f, 1.0f, 0.3f},
    {"input0_holdTime", 0.0f, 50.0f, 0.1f, 1.0f},
    {"input0_muteLength", 1.0f, 50.0f, 0.1f, 1.0f},
    {"input0_bandLowFreq", 20.0f, 20000.0f, 1.0f, 0.3f},
    {"input0_bandHighFreq", 20.0f, 20000.0f, 1.0f, 0.3f},
    {"input0_lookahead", 0.0f, 25.0f, 0.1f, 1.0f},
    {"input0_hpFreq", 20.0f, 2000.0f, 1.0f, 0.3f},
    {"input0_lpFreq", 20.0f, 20000.0f, 1.0f, 0.3f},
};
} // namespace

TEST (ParameterLayout, ExposesTheParametersInHostOrderWithNamesDefaultsAndLabels)
{
    Sunderix::SunderixAudioProcessor processor;
    // `getParameters()` returns the parameter tree, whose `processor` member yields the
    // host-visible parameter array in host order.
    const auto& params = processor.getParameters().processor.getParameters();
    ASSERT_EQ (params.size(), Sunderix::numParameters);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        // A parameter that is not ranged fails the ASSERT and ends the test, since the checks
        // below need range conversion.
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr) << i;
        EXPECT_EQ (param->getParameterID(), expected.id) << i;
        // The length limit of 100 is well above every expected name, so a truncated name cannot
        // pass.
        EXPECT_EQ (param->getName (100), expected.name) << i;
        EXPECT_EQ (param->getLabel(), expected.label) << i;
        // The default is stored normalised and mapped back to plain here; for example,
        // envelopeLengthMs must come back as 200 ms.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getDefaultValue()), expected.defaultValue) << expected.id;
        // A new processor must hold its defaults as current values, not just declare them.
        EXPECT_FLOAT_EQ (param->convertFrom0to1 (param->getValue()), expected.defaultValue) << expected.id;
        EXPECT_EQ (param->getVersionHint(), 1) << expected.id;
    }
}

TEST (ParameterLayout, FloatRangesMatchTheirIntervalsAndSkews)
{
    Sunderix::SunderixAudioProcessor processor;

    for (const auto& expected : expectedRanges)
    {
        // Looked up by ID, so these rows need not follow host order; a non-float or missing ID
        // fails the ASSERT.
        auto* param = dynamic_cast<juce::AudioParameterFloat*> (processor.getParameters().getParameter (expected.id));
        ASSERT_NE (param, nullptr) << expected.id;
        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, expected.start) << expected.id;
        EXPECT_FLOAT_EQ (range.end, expected.end) << expected.id;
        EXPECT_FLOAT_EQ (range.interval, expected.interval) << expected.id;
        EXPECT_FLOAT_EQ (range.skew, expected.skew) << expected.id;
        EXPECT_FALSE (range.symmetricSkew) << expected.id;
    }
}

TEST (ParameterLayout, ChoicesAndDefaultTextsReadAsTheUserSeesThem)
{
    Sunderix::SunderixAudioProcessor processor;
    auto& tree = processor.getParameters();

    // Default choice indices read as text: releaseShape 5 is "Punch", bandMode 1 is "Fullscale"
    // and releaseSyncDivision 7 is "1/8".
    EXPECT_EQ (tree.getParameter ("input0_releaseShape")->getCurrentValueAsText(), "Punch");
    EXPECT_EQ (tree.getParameter ("input0_bandMode")->getCurrentValueAsText(), "Fullscale");
    EXPECT_EQ (tree.getParameter ("input0_releaseSyncDivision")->getCurrentValueAsText(), "1/8");

    auto* shape = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("input0_releaseShape"));
    ASSERT_NE (shape, nullptr);
    // The order matters, because a saved index selects by position; index 5 must stay "Punch" to
    // match the default above.
    EXPECT_EQ (shape->choices, juce::StringArray ({"Linear", "Exponential", "Logarithmic", "S-Curve", "Hold+Release", "Punch"}));

    auto* division = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter ("input0_releaseSyncDivision"));
    ASSERT_NE (division, nullptr);
    EXPECT_EQ (division->choices.size(), 12);
    EXPECT_EQ (division->choices[0], "1/32T");
    EXPECT_EQ (division->choices[11], "1/4D");

    // Both filter slopes share one choice list, checked entry for entry.
    for (auto* id : {"input0_hpSlope", "input0_lpSlope"})
    {
        auto* slope = dynamic_cast<juce::AudioParameterChoice*> (tree.getParameter (id));
        ASSERT_NE (slope, nullptr) << id;
        EXPECT_EQ (slope->choices, juce::StringArray ({"12 dB/oct", "24 dB/oct", "48 dB/oct"})) << id;
    }
}

TEST (ParameterLayout, ReleaseSkewGivesTheLowEndMoreTravel)
{
    Sunderix::SunderixAudioProcessor processor;
    auto* release = processor.getParameters().getParameter ("input0_releaseTime");

    EXPECT_FLOAT_EQ (release->convertFrom0to1 (0.0f), 10.0f);
    EXPECT_FLOAT_EQ (release->convertFrom0to1 (1.0f), 2000.0f);
    // With skew 0.3 on 10..2000 ms, 35 ms maps to ((35-10)/1990)^0.3 ≈ 0.27, whereas a linear
    // range would give about 0.013; the bounds 0.2 and 0.5 accept that skewed position.
    const auto defaultPosition = release->convertTo0to1 (35.0f);
    EXPECT_GT (defaultPosition, 0.2f);
    EXPECT_LT (defaultPosition, 0.5f);
}

TEST (ParameterLayout, InputIdsCarryIndexZeroWhileNamesCountFromOne)
{
    // IDs use the zero-based input index, while display names count from one, as the next check
    // shows with "Input 1".
    EXPECT_EQ (Sunderix::parameterID (Sunderix::ParameterKey::attackTime), "input0_attackTime");

    Sunderix::SunderixAudioProcessor processor;
    EXPECT_EQ (processor.getParameters().getParameter ("input0_attackTime")->getName (100), "Input 1 Attack");
}
