/*
 * Builds the Turtle text of an LV2 preset bundle from a list of entries and writes it into a
 * directory. slugOf turns each name into the file name and the last part of the URI. quoteTurtle
 * makes literals of names, descriptions and state strings. presetHeader gives the manifest and
 * each preset file the same subject lines. write checks every slug first, so a clash or an empty
 * slug fails before anything on disk changes, then clears old .ttl files and writes the manifest
 * followed by one file per entry.
 */
#include "presets/Lv2PresetBundle.h"

#include "presets/Lv2StateHost.h"

#include <set>

namespace Sunderix
{
namespace Lv2PresetBundle
{
namespace
{
// Both the manifest and every preset file start with these prefixes, so each file parses on its
// own.
const char* const prefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                             "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                             "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                             "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n\n";

juce::String fileNameOf (const Entry& entry)
{
    return slugOf (entry.name) + ".ttl";
}

/** The lines every description of a preset starts with; the manifest repeats the label so that
    a host can list the bank without reading each file.
*/
juce::String presetHeader (const juce::String& pluginUri, const Entry& entry)
{
    return "<" + presetUri (pluginUri, entry.name) + ">\n"
           + "\ta pset:Preset ;\n"
           + "\tlv2:appliesTo <" + pluginUri + "> ;\n"
           + "\trdfs:label " + quoteTurtle (entry.name) + " ;\n";
}
} // namespace

juce::String slugOf (const juce::String& presetName)
{
    juce::String slug;

    // Example: "Wide & Warm" lower-cases to "wide & warm"; the first space adds one '-' after
    // "wide", the '&' and second space add nothing, giving "wide-warm". Separators before the
    // first letter or digit add nothing because slug is still empty, and non-ASCII letters count
    // as separators through the c < 128 test.
    for (const auto c : presetName.toLowerCase())
    {
        if (juce::CharacterFunctions::isLetterOrDigit (c) && c < 128)
            slug << juce::String::charToString (c);
        else if (slug.isNotEmpty() && !slug.endsWithChar ('-'))
            slug << "-";
    }

    return slug.trimCharactersAtEnd ("-");
}

juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName)
{
    return pluginUri + "/presets/" + slugOf (presetName);
}

juce::String quoteTurtle (const juce::String& text)
{
    juce::String quoted ("\"");

    for (const auto c : text)
    {
        switch (c)
        {
            case '"':
                quoted << "\\\"";
                break;
            case '\\':
                quoted << "\\\\";
                break;
            case '\n':
                quoted << "\\n";
                break;
            case '\r':
                quoted << "\\r";
                break;
            case '\t':
                quoted << "\\t";
                break;
            default:
                // The other control characters have no short escape; a string may hold any other
                // character raw, the files being UTF-8.
                if (c < 0x20 || c == 0x7f)
                    quoted << "\\u" << juce::String::toHexString ((int) c).paddedLeft ('0', 4).toUpperCase();
                else
                    quoted << juce::String::charToString (c);
        }
    }

    return quoted + "\"";
}

// Each manifest statement points at its preset's file by a name relative to the bundle, and a
// blank line follows each one.
juce::String manifestTtl (const juce::String& pluginUri, const std::vector<Entry>& entries)
{
    juce::String ttl (prefixes);

    for (const auto& entry : entries)
        ttl << presetHeader (pluginUri, entry) << "\trdfs:seeAlso <" << fileNameOf (entry) << "> .\n\n";

    return ttl;
}

juce::String presetTtl (const juce::String& pluginUri, const Entry& entry)
{
    // The wrapper reads the string back only as an atom:String, which is what a plain literal is.
    return juce::String (prefixes)
           + presetHeader (pluginUri, entry)
           + "\trdfs:comment " + quoteTurtle (entry.description) + " ;\n"
           + "\tstate:state [\n"
           + "\t\t<" + Lv2StateHost::stateStringUri (pluginUri) + "> " + quoteTurtle (entry.stateString) + "\n"
           + "\t] .\n";
}

bool write (const juce::File& bundle, const juce::String& pluginUri, const std::vector<Entry>& entries, juce::String& error)
{
    std::set<juce::String> files;

    for (const auto& entry : entries)
    {
        // Two names that differ only in case or punctuation, such as "Warm!" and "warm", both slug
        // to "warm" and fail here, before the directory is touched.
        if (slugOf (entry.name).isEmpty() || !files.insert (fileNameOf (entry)).second)
        {
            error = "the preset " + entry.name.quoted() + " has no file name of its own in the LV2 bundle";
            return false;
        }
    }

    if (!bundle.createDirectory().wasOk())
    {
        error = "cannot create " + bundle.getFullPathName().quoted();
        return false;
    }

    // Only top-level .ttl files are removed, the old manifest among them, so a preset dropped from
    // the list loses its file and the manifest is rewritten below.
    for (const auto& stale : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        stale.deleteFile();

    const auto writeFile = [&] (const juce::String& name, const juce::String& text)
    {
        const auto file = bundle.getChildFile (name);

        // The text is written with '\n' line endings and no Unicode header bytes.
        if (file.replaceWithText (text, false, false, "\n"))
            return true;

        error = "cannot write " + file.getFullPathName().quoted();
        return false;
    };

    // A failure on a later preset file returns with the manifest and earlier files already written
    // and error set.
    if (!writeFile ("manifest.ttl", manifestTtl (pluginUri, entries)))
        return false;

    for (const auto& entry : entries)
        if (!writeFile (fileNameOf (entry), presetTtl (pluginUri, entry)))
            return false;

    return true;
}

} // namespace Lv2PresetBundle
} // namespace Sunderix
