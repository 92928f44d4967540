/*
 * Builds the host's parameter layout: seven global parameters, then twenty-one for input 0, added
 * in the order the host lists them. Small helpers turn a global ID or a per-input suffix into a
 * juce::ParameterID with the shared version hint and wrap the JUCE parameter constructors. The
 * choice-list functions return function-local static arrays, built once on first call, which the
 * choice parameters take their entries from.
 */
#include "model/ParameterLayout.h"

#include "model/ParameterIDs.h"

namespace Sunderix
{
namespace
{
    // Every ParameterID built here carries this same version hint.
    constexpr int versionHint = 1;
    // Only input 0 exists: its IDs carry index 0 and its names carry index 1.
    constexpr int inputIndex = 0;

    juce::String inputName (const char* shortName)
    {
        // For example, inputName ("Attack") gives "Input 1 Attack".
        return "Input " + juce::String (inputIndex + 1) + " " + shortName;
    }

    juce::ParameterID globalID (const char* id) { return { id, versionHint }; }
    // For example, inputID (ID::attackTime) gives the ID "input0_attackTime" with hint 1.
    juce::ParameterID inputID (const char* suffix) { return { inputParamID (inputIndex, suffix), versionHint }; }

    // The range snaps values to interval, and a skew below 1 gives more of the control's travel to
    // the low end. Release uses 0.3 so that short times of 10 to 2000 ms stay easy to set.
    std::unique_ptr<juce::AudioParameterFloat> makeFloat (juce::ParameterID id, const juce::String& name, float start, float end, float interval, float skew, float defaultValue, const char* label)
    {
        return std::make_unique<juce::AudioParameterFloat> (std::move (id),
                                                            name,
                                                            juce::NormalisableRange<float> (start, end, interval, skew),
                                                            defaultValue,
                                                            juce::AudioParameterFloatAttributes().withLabel (label));
    }

    std::unique_ptr<juce::AudioParameterBool> makeBool (juce::ParameterID id, const juce::String& name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (std::move (id), name, defaultValue);
    }

    std::unique_ptr<juce::AudioParameterChoice> makeChoice (juce::ParameterID id, const juce::String& name, const juce::StringArray& choices, int defaultIndex)
    {
        return std::make_unique<juce::AudioParameterChoice> (std::move (id), name, choices, defaultIndex);
    }
} // namespace

const juce::StringArray& releaseShapeChoices()
{
    // The order must follow ReleaseShape, because the parameter stores the index: 5 is "Punch".
    static const juce::StringArray choices { "Linear", "Exponential", "Logarithmic", "S-Curve", "Hold+Release", "Punch" };
    return choices;
}

const juce::StringArray& bandModeChoices()
{
    // Index 0 is BandMode::spectral and index 1 is fullscale, the per-input default.
    static const juce::StringArray choices { "Spectral", "Fullscale" };
    return choices;
}

const juce::StringArray& releaseSyncDivisionChoices()
{
    // Same order as releaseDivisions in ParameterChoices.h, so index 7 is "1/8", matching
    // defaultReleaseDivision.
    static const juce::StringArray choices { "1/32T", "1/32", "1/16T", "1/32D", "1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/4D" };
    return choices;
}

const juce::StringArray& filterSlopeChoices()
{
    // Index 0, "12 dB/oct", is the default for both filter slopes.
    static const juce::StringArray choices { "12 dB/oct", "24 dB/oct", "48 dB/oct" };
    return choices;
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    namespace ID = ParameterIDs;
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // Global parameters. Envelope Length runs from 10 to 1000 ms with skew 0.4 and defaults to 200
    // ms, the same length a default GainEnvelope uses.
    layout.add (makeFloat (globalID (ID::outputGain), "Output Gain", -12.0f, 12.0f, 0.1f, 1.0f, 0.0f, "dB"),
                makeBool (globalID (ID::spectralMode), "Spectral Mode", false),
                makeBool (globalID (ID::pumpEnabled), "Pump", false),
                makeBool (globalID (ID::absoluteZero), "Absolute Zero", false),
                makeBool (globalID (ID::envelopeMode), "Envelope Mode", false),
                makeFloat (globalID (ID::envelopeTriggerDb), "Envelope Trigger", -60.0f, -10.0f, 0.1f, 1.0f, -50.0f, "dB"),
                makeFloat (globalID (ID::envelopeLengthMs), "Envelope Length", 10.0f, 1000.0f, 1.0f, 0.4f, 200.0f, "ms"));

    // Per-input parameters for input 0. Their defaults include Punch (5), Fullscale (1), 1/8 (7)
    // and 12 dB/oct (0).
    layout.add (makeBool (inputID (ID::enabled), inputName ("Enabled"), true),
                makeFloat (inputID (ID::duckAmount), inputName ("Duck Amount"), 0.0f, 100.0f, 0.1f, 1.0f, 100.0f, "%"),
                makeFloat (inputID (ID::attackTime), inputName ("Attack"), 0.0f, 10.0f, 0.1f, 1.0f, 0.0f, "ms"),
                makeFloat (inputID (ID::releaseTime), inputName ("Release"), 10.0f, 2000.0f, 1.0f, 0.3f, 35.0f, "ms"),
                makeChoice (inputID (ID::releaseShape), inputName ("Shape"), releaseShapeChoices(), 5),
                makeFloat (inputID (ID::holdTime), inputName ("Hold"), 0.0f, 50.0f, 0.1f, 1.0f, 0.0f, "ms"),
                makeBool (inputID (ID::inputAbsoluteZero), inputName ("0K Mode"), false),
                makeBool (inputID (ID::muteEnabled), inputName ("Mute"), false),
                makeFloat (inputID (ID::muteLength), inputName ("Mute Length"), 1.0f, 50.0f, 0.1f, 1.0f, 5.0f, "ms"),
                makeChoice (inputID (ID::bandMode), inputName ("Spectral Mode"), bandModeChoices(), 1),
                makeFloat (inputID (ID::bandLowFreq), inputName ("Band Low Freq"), 20.0f, 20000.0f, 1.0f, 0.3f, 200.0f, "Hz"),
                makeFloat (inputID (ID::bandHighFreq), inputName ("Band High Freq"), 20.0f, 20000.0f, 1.0f, 0.3f, 500.0f, "Hz"),
                makeBool (inputID (ID::releaseSyncEnabled), inputName ("Release Sync"), false),
                makeChoice (inputID (ID::releaseSyncDivision), inputName ("Release Division"), releaseSyncDivisionChoices(), 7),
                makeFloat (inputID (ID::lookahead), inputName ("Lookahead"), 0.0f, 25.0f, 0.1f, 1.0f, 0.0f, "ms"),
                makeBool (inputID (ID::hpEnabled), inputName ("HP Enabled"), false),
                makeFloat (inputID (ID::hpFreq), inputName ("HP Freq"), 20.0f, 2000.0f, 1.0f, 0.3f, 100.0f, "Hz"),
                makeChoice (inputID (ID::hpSlope), inputName ("HP Slope"), filterSlopeChoices(), 0),
                makeBool (inputID (ID::lpEnabled), inputName ("LP Enabled"), false),
                makeFloat (inputID (ID::lpFreq), inputName ("LP Freq"), 20.0f, 20000.0f, 1.0f, 0.3f, 10000.0f, "Hz"),
                makeChoice (inputID (ID::lpSlope), inputName ("LP Slope"), filterSlopeChoices(), 0));

    // The layout is handed to the value-tree state, which builds the host parameters from it in
    // this order.
    return layout;
}

} // namespace Sunderix
