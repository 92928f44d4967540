#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Sunderix
{
/** Reads and writes a processor's parameters as plain text, the way a host shows them:
    "input0_releaseTime=120", "outputGain=-3dB", "input0_bandMode=Spectral", "envelopeMode=on".
*/
class ParameterText
{
public:
    struct Outcome
    {
        bool ok = true;
        juce::String error;   // why the assignment was refused
        juce::String warning; // set when the value had to be clamped
    };

    /** Applies one "ID=VALUE". Floats take a number, optionally followed by the unit label;
        bools take on/off, true/false or 1/0; choices take the choice's text (any case) or its
        index. Out-of-range numbers are clamped and reported in the outcome's warning.
    */
    static Outcome assign (juce::AudioProcessor& processor, const juce::String& assignment);

    /** Every parameter ID, in the host's order. */
    static juce::StringArray getIds (juce::AudioProcessor& processor);

    /** Every parameter as ID -> plain value: floats as numbers, bools as booleans, choices as text. */
    static juce::var toJson (juce::AudioProcessor& processor);

    /** The plain value of one parameter, for finding e.g. the output gain. */
    static float getPlainValue (juce::AudioProcessor& processor, const juce::String& id);

    /** A whole string (surrounding spaces aside) as a finite number, with nothing left over. */
    static bool parseNumber (const juce::String& text, double& result);
};

} // namespace Sunderix
