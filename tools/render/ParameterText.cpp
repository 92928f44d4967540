/*
 * Turns "ID=VALUE" text into parameter changes on a processor and reads parameters back as plain
 * values. assign splits the text, finds the parameter by ID among the processor's ranged
 * parameters, and hands the value to a parser for floats, bools or choices. Each parser returns an
 * Outcome with an error on refusal or a warning on clamping. Numbers go through parseNumber, and
 * values are set in plain units converted to the 0..1 value the host sees. getIds, toJson and
 * getPlainValue read the same parameter list.
 */
#include "render/ParameterText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Sunderix
{
namespace
{
// Linear search over the processor's parameters; non-ranged parameters are skipped, and an unknown
// ID yields nullptr.
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;

    return nullptr;
}

juce::String formatNumber (double value)
{
    // Four decimals, then trailing zeros and a bare point are dropped: 120.0 gives "120.0000" and
    // then "120", and 0.5 gives "0.5".
    return juce::String (value, 4).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

juce::String describeRange (const juce::AudioParameterFloat& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return formatNumber (range.start) + ".." + formatNumber (range.end) + (parameter.label.isEmpty() ? "" : " " + parameter.label);
}

void setPlain (juce::RangedAudioParameter& parameter, float plainValue)
{
    // The plain value is mapped through the parameter's range to the normalised value
    // setValueNotifyingHost expects.
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

ParameterText::Outcome assignFloat (juce::AudioParameterFloat& parameter, const juce::String& id, const juce::String& text)
{
    auto number = text.trim();

    // "-3dB", "120 ms", "50%": the unit the host shows is accepted after the number.
    if (parameter.label.isNotEmpty() && number.endsWithIgnoreCase (parameter.label))
        number = number.dropLastCharacters (parameter.label.length()).trim();

    double value = 0.0;

    if (!ParameterText::parseNumber (number, value))
        return {false, id + " expects a number in " + describeRange (parameter) + ", not " + text.quoted(), {}};

    ParameterText::Outcome outcome;
    const auto& range = parameter.getNormalisableRange();
    // Out-of-range numbers still succeed: with a range of 0..100, "150" sets 100 and reports a
    // warning rather than an error.
    const auto clamped = juce::jlimit ((double) range.start, (double) range.end, value);

    if (clamped != value)
        outcome.warning = id + "=" + text + " is outside " + describeRange (parameter) + "; using " + formatNumber (clamped);

    setPlain (parameter, (float) clamped);
    return outcome;
}

ParameterText::Outcome assignBool (juce::AudioParameterBool& parameter, const juce::String& id, const juce::String& text)
{
    const auto word = text.trim().toLowerCase();

    // Case is folded first, so "ON" and "True" are accepted too.
    if (word == "on" || word == "true" || word == "1")
        parameter.setValueNotifyingHost (1.0f);
    else if (word == "off" || word == "false" || word == "0")
        parameter.setValueNotifyingHost (0.0f);
    else
        return {false, id + " expects on/off, true/false or 1/0, not " + text.quoted(), {}};

    return {};
}

ParameterText::Outcome assignChoice (juce::AudioParameterChoice& parameter, const juce::String& id, const juce::String& text)
{
    const auto word = text.trim();
    const auto& choices = parameter.choices;

    for (int i = 0; i < choices.size(); ++i)
    {
        // Names are tried before numbers, so a choice whose text looks like a number is matched by
        // its name.
        if (choices[i].equalsIgnoreCase (word))
        {
            // For a choice parameter the plain value is the index itself.
            setPlain (parameter, (float) i);
            return {};
        }
    }

    double index = 0.0;

    // Fractional indexes are refused outright, unlike out-of-range ones, which are clamped below.
    if (!ParameterText::parseNumber (word, index) || index != std::floor (index))
        return {false, id + " expects one of " + choices.joinIntoString (", ") + " (or an index 0.." + juce::String (choices.size() - 1) + "), not " + text.quoted(), {}};

    ParameterText::Outcome outcome;
    // The inner limit keeps the double within int range before the cast, and the outer one clamps
    // to a valid index: with two choices, "7" selects index 1 with a warning.
    const auto clamped = juce::jlimit (0, choices.size() - 1, (int) juce::jlimit (-1.0e6, 1.0e6, index));

    if ((double) clamped != index)
        outcome.warning = id + "=" + text + " is outside 0.." + juce::String (choices.size() - 1) + "; using " + juce::String (clamped) + " (" + choices[clamped] + ")";

    setPlain (parameter, (float) clamped);
    return outcome;
}
} // namespace

ParameterText::Outcome ParameterText::assign (juce::AudioProcessor& processor, const juce::String& assignment)
{
    const auto equals = assignment.indexOfChar ('=');

    // equals is -1 when there is no '=' and 0 when the ID before it is empty; both are refused.
    if (equals <= 0)
        return {false, "--set expects ID=VALUE, not " + assignment.quoted(), {}};

    const auto id = assignment.substring (0, equals).trim();
    // The value is left untrimmed here because each type's parser trims it.
    const auto text = assignment.substring (equals + 1);
    auto* parameter = findParameter (processor, id);

    if (parameter == nullptr)
        return {false, "unknown parameter ID " + id.quoted() + "; valid IDs: " + getIds (processor).joinIntoString (", "), {}};

    // The casts are tried in turn; a ranged parameter of any other type falls through to the
    // refusal below.
    if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        return assignFloat (*floatParameter, id, text);

    if (auto* boolParameter = dynamic_cast<juce::AudioParameterBool*> (parameter))
        return assignBool (*boolParameter, id, text);

    if (auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        return assignChoice (*choiceParameter, id, text);

    return {false, id + " cannot be set from the command line", {}};
}

juce::StringArray ParameterText::getIds (juce::AudioProcessor& processor)
{
    juce::StringArray ids;

    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());

    return ids;
}

juce::var ParameterText::toJson (juce::AudioProcessor& processor)
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the DynamicObject at once, so object stays valid while
    // properties are added through it.
    const juce::var result (object);

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            continue;

        const auto id = ranged->getParameterID();

        if (auto* floatParameter = dynamic_cast<juce::AudioParameterFloat*> (ranged))
            object->setProperty (id, std::round ((double) floatParameter->get() * 10000.0) / 10000.0);
        else if (auto* boolParameter = dynamic_cast<juce::AudioParameterBool*> (ranged))
            object->setProperty (id, boolParameter->get());
        else if (auto* choiceParameter = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            object->setProperty (id, choiceParameter->getCurrentChoiceName());
        else
            object->setProperty (id, (double) ranged->convertFrom0to1 (ranged->getValue()));
    }

    return result;
}

float ParameterText::getPlainValue (juce::AudioProcessor& processor, const juce::String& id)
{
    if (auto* parameter = findParameter (processor, id))
        return parameter->convertFrom0to1 (parameter->getValue());

    // An unknown ID reads as 0, which cannot be told apart from a real zero.
    return 0.0f;
}

bool ParameterText::parseNumber (const juce::String& text, double& result)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return false;

    // errno is cleared first, so only an error from this strtod call is seen.
    errno = 0;
    char* end = nullptr;
    result = std::strtod (utf8.c_str(), &end);
    // The whole trimmed string must be consumed, so "12abc" fails; errno rejects overflowing input
    // such as "1e999", and isfinite rejects "inf" and "nan".
    return errno == 0 && end == utf8.c_str() + utf8.size() && std::isfinite (result);
}

} // namespace Sunderix
