/*
 * Parses the compiled-in preset files and turns a preset into a complete session block. The
 * factory bank is built once, on first use, from every embedded resource. Files that fail to parse
 * or repeat a name go to problems instead of presets, and the rest are sorted by name.
 * makeSessionDocument copies a fresh session and writes the preset's parameter values and whole
 * elements over it. makeStateBlock wraps that in the processor's binary XML, and applyTo runs both
 * against a processor's own saved state. A failing step sets error and returns no partial result.
 */
#include "presets/PresetBank.h"
#include "model/StoredNames.h"

#include <SunderixPresetFiles.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

namespace Sunderix
{
namespace
{
const juce::String presetTag{"SunderixPreset"};
const juce::String sessionTag{StoredNames::session};
const juce::String parameterTag{StoredNames::parameter};
// The session's own elements besides the parameters, which a preset may replace whole.
const juce::StringArray sessionElements{StoredNames::spectralShapers, StoredNames::gainEnvelope, StoredNames::sidechainLabels};

// The character set rejects words such as "inf" or "nan" that strtod would accept, and the end
// check rejects leftover text. "1.5e3" passes, and "1.5x" fails the set. "1e999" parses to
// infinity and fails isfinite. "--1" converts nothing, so end stays at the start and the check
// fails.
bool isFiniteNumber (const juce::String& text)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || !trimmed.containsOnly ("0123456789+-.eE"))
        return false;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    const auto value = std::strtod (utf8.c_str(), &end);
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

struct FactoryBank
{
    std::vector<PresetBank::Preset> presets;
    juce::StringArray problems;

    // Resources are read by index, each paired with its original file name for messages; the first
    // file with a given name is kept and each later one is reported as a problem.
    FactoryBank()
    {
        std::set<juce::String> names;

        for (int i = 0; i < SunderixPresetFiles::namedResourceListSize; ++i)
        {
            const auto* file = SunderixPresetFiles::originalFilenames[i];
            int size = 0;
            const auto* data = SunderixPresetFiles::getNamedResource (SunderixPresetFiles::namedResourceList[i], size);
            juce::String error;
            auto preset = PresetBank::parse (juce::String::fromUTF8 (data, size), error);

            if (!preset.has_value())
                problems.add (juce::String (file) + ": " + error);
            else if (!names.insert (preset->name).second)
                problems.add (juce::String (file) + ": a second preset named " + preset->name.quoted());
            else
                presets.push_back (std::move (*preset));
        }

        // Sorting happens after duplicates are removed, so getFactoryPresets and
        // describeFactoryPresets list presets by name.
        std::sort (presets.begin(), presets.end(), [] (const auto& a, const auto& b)
                   { return a.name < b.name; });
    }
};

const FactoryBank& getFactoryBank()
{
    // The function-local static builds the bank on the first call, with the language making that
    // construction thread-safe. The references handed out stay valid for the rest of the program.
    static const FactoryBank bank;
    return bank;
}
} // namespace

std::optional<PresetBank::Preset> PresetBank::parse (const juce::String& xmlText, juce::String& error)
{
    const auto xml = juce::parseXML (xmlText);

    if (xml == nullptr || xml->getTagName() != presetTag)
    {
        error = "not a " + presetTag + " document";
        return std::nullopt;
    }

    Preset preset;
    // Names and descriptions are trimmed before they are checked, so spaces around them in a file
    // are tolerated.
    preset.name = xml->getStringAttribute ("name").trim();
    preset.description = xml->getStringAttribute ("description").trim();

    if (!isUsableAsFileName (preset.name))
    {
        error = "the name " + preset.name.quoted() + " cannot be a file name";
        return std::nullopt;
    }

    if (preset.description.isEmpty() || preset.description.containsAnyOf ("\r\n"))
    {
        error = preset.name + " needs a one-line description";
        return std::nullopt;
    }

    const auto* session = xml->getChildByName (sessionTag);

    // Requiring exactly one child element rejects a file with anything beside the session
    // document, as well as one without it.
    if (session == nullptr || xml->getNumChildElements() != 1)
    {
        error = preset.name + " must hold exactly one " + sessionTag + " document";
        return std::nullopt;
    }

    // The session element is copied out of the parsed document, which is freed on return. Copies
    // of a Preset share the one copy through the shared_ptr.
    preset.parameters = std::make_shared<const juce::XmlElement> (*session);
    return preset;
}

const std::vector<PresetBank::Preset>& PresetBank::getFactoryPresets()
{
    return getFactoryBank().presets;
}

const juce::StringArray& PresetBank::getFactoryProblems()
{
    return getFactoryBank().problems;
}

// A linear search in which only an exact, case-sensitive match counts.
const PresetBank::Preset* PresetBank::findFactoryPreset (const juce::String& name)
{
    for (const auto& preset : getFactoryPresets())
        if (preset.name == name)
            return &preset;

    return nullptr;
}

juce::StringArray PresetBank::getFactoryNames()
{
    juce::StringArray names;

    for (const auto& preset : getFactoryPresets())
        names.add (preset.name);

    return names;
}

juce::String PresetBank::describeFactoryPresets()
{
    int width = 0;

    // Example: with the names "Air" and "Deep Room", width is 9, so "Air" is padded to 11
    // characters and every description starts in column 12.
    for (const auto& preset : getFactoryPresets())
        width = std::max (width, preset.name.length());

    juce::String text;

    for (const auto& preset : getFactoryPresets())
        text << preset.name.paddedRight (' ', width + 2) << preset.description << "\n";

    return text;
}

std::unique_ptr<juce::XmlElement> PresetBank::makeSessionDocument (const Preset& preset, const juce::XmlElement& freshSession, juce::String& error)
{
    if (preset.parameters == nullptr || freshSession.getTagName() != sessionTag)
    {
        error = "no session document to start from";
        return nullptr;
    }

    // The fresh session is copied, so the caller's document is never changed; seen records each
    // parameter id the preset sets.
    auto session = std::make_unique<juce::XmlElement> (freshSession);
    std::set<juce::String> seen;

    for (const auto* element : preset.parameters->getChildIterator())
    {
        const auto tag = element->getTagName();

        if (tag == parameterTag)
        {
            const auto id = element->getStringAttribute ("id");
            const auto value = element->getStringAttribute ("value");
            // Only direct children of the session are searched by id. The tag check rejects an
            // element that shares the id but is not a parameter.
            auto* target = session->getChildByAttribute ("id", id);

            if (target == nullptr || target->getTagName() != parameterTag)
            {
                error = preset.name + " sets " + id.quoted() + ", which is not a parameter";
                return nullptr;
            }

            // An unknown id is reported before a duplicate, since the lookup comes first.
            if (!seen.insert (id).second)
            {
                error = preset.name + " sets " + id.quoted() + " twice";
                return nullptr;
            }

            if (!isFiniteNumber (value))
            {
                error = preset.name + " gives " + id + " the value " + value.quoted() + ", which is not a number";
                return nullptr;
            }

            // The value is written as trimmed text, so " 0.5 " is stored as "0.5".
            target->setAttribute ("value", value.trim());
        }
        else if (sessionElements.contains (tag))
        {
            // The preset's copy replaces the session's first child with that tag, or is appended
            // when the fresh session has none; in both cases the session takes ownership.
            auto replacement = std::make_unique<juce::XmlElement> (*element);

            if (auto* current = session->getChildByName (tag))
                session->replaceChildElement (current, replacement.release());
            else
                session->addChildElement (replacement.release());
        }
        else
        {
            error = preset.name + " holds a " + tag.quoted() + " element, which a session does not store";
            return nullptr;
        }
    }

    return session;
}

std::optional<juce::MemoryBlock> PresetBank::makeStateBlock (const Preset& preset, const juce::MemoryBlock& freshState, juce::String& error)
{
    // The fresh state must decode as the processor's binary XML; an empty or foreign block fails
    // here.
    const auto fresh = juce::AudioProcessor::getXmlFromBinary (freshState.getData(), (int) freshState.getSize());

    if (fresh == nullptr)
    {
        error = "the plug-in's own state is not a session block";
        return std::nullopt;
    }

    const auto session = makeSessionDocument (preset, *fresh, error);

    if (session == nullptr)
        return std::nullopt;

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*session, block);
    return block;
}

// The processor's current state serves as the fresh base, so the result matches a preset only when
// the processor is freshly created. On failure setStateInformation is never called.
bool PresetBank::applyTo (juce::AudioProcessor& processor, const Preset& preset, juce::String& error)
{
    juce::MemoryBlock fresh;
    processor.getStateInformation (fresh);
    const auto block = makeStateBlock (preset, fresh, error);

    if (!block.has_value())
        return false;

    processor.setStateInformation (block->getData(), (int) block->getSize());
    return true;
}

bool PresetBank::isUsableAsFileName (const juce::String& name)
{
    // Example: "Room/Hall" fails on '/', ".hidden" fails on the leading dot, and " Pad" fails the
    // trim test. The createLegalFileName comparison rejects any name that the function would
    // alter.
    return name.isNotEmpty() && name == name.trim() && !name.startsWithChar ('.')
           && !name.containsAnyOf ("/\\:*?\"<>|") && name == juce::File::createLegalFileName (name);
}

} // namespace Sunderix
