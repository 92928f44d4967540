#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Sunderix
{
/** The factory presets as an LV2 preset bundle, the way LV2 hosts store presets: one
    pset:Preset file each, whose state:state holds the state string JUCE's LV2 wrapper saves and
    restores, and a manifest that ties them to the plug-in. The bundle installs beside the
    plug-in's own, which keeps its single "Default" program preset.
*/
namespace Lv2PresetBundle
{
struct Entry
{
    juce::String name, description;
    juce::String stateString; // what the plug-in saved with the preset restored
};

/** The preset's file inside the bundle and the last part of its URI: the name in lower case,
    with every run of other characters than letters and digits made one '-'.
*/
juce::String slugOf (const juce::String& presetName);

/** The preset's URI, under the plug-in's: hosts keep it in their sessions, so it never changes. */
juce::String presetUri (const juce::String& pluginUri, const juce::String& presetName);

/** A Turtle string literal ("..."), with the characters Turtle does not allow raw escaped. */
juce::String quoteTurtle (const juce::String& text);

juce::String manifestTtl (const juce::String& pluginUri, const std::vector<Entry>& entries);
juce::String presetTtl (const juce::String& pluginUri, const Entry& entry);

/** Writes the manifest and one file per preset into bundle, removing the .ttl files of presets
    that are gone. On failure returns false and sets error.
*/
bool write (const juce::File& bundle, const juce::String& pluginUri, const std::vector<Entry>& entries, juce::String& error);

} // namespace Lv2PresetBundle
} // namespace Sunderix
