#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <vector>

namespace Sunderix
{
/** The factory presets, compiled in from the readable files in presets/.

    Each file is one "SunderixPreset" element with a "name" (also the name of its .vstpreset
    file, so it must be usable as a file name) and a one-line "description", holding one
    "Parameters" document in the session's own format: "PARAM" elements with an "id" and a
    plain "value" (choices by index), and optionally "SpectralShapers", "GainEnvelope" and
    "SidechainLabels" exactly as a saved session holds them.

    A preset lists only what it means to set. Everything else comes from the session a freshly
    created instance saves: its parameter defaults, an empty spectral shape, the default gain
    envelope and the label "SC". The complete block a preset stands for is therefore that fresh
    session with the preset's values and elements written over it (makeStateBlock).
*/
class PresetBank
{
public:
    struct Preset
    {
        juce::String name, description;
        std::shared_ptr<const juce::XmlElement> parameters; // the "Parameters" document
    };

    /** Reads one preset file's text; on failure returns nothing and sets error. */
    static std::optional<Preset> parse (const juce::String& xmlText, juce::String& error);

    /** Every compiled-in preset, sorted by name. */
    static const std::vector<Preset>& getFactoryPresets();

    /** One line for each compiled-in file that could not be read, or whose name is not unique
        or not usable as a file name; empty when the bank is sound.
    */
    static const juce::StringArray& getFactoryProblems();

    /** The factory preset with exactly this name, or nullptr. */
    static const Preset* findFactoryPreset (const juce::String& name);

    static juce::StringArray getFactoryNames();

    /** The names and descriptions in two aligned columns, one preset per line. */
    static juce::String describeFactoryPresets();

    /** The complete session document of a preset: freshSession (a complete "Parameters"
        document, as a fresh instance saves it) with the preset's values and elements written
        over it. Fails, with a reason in error, when the preset names a parameter the session
        does not have, gives a value that is not a number, or holds an element the session
        does not store.
    */
    static std::unique_ptr<juce::XmlElement> makeSessionDocument (const Preset& preset, const juce::XmlElement& freshSession, juce::String& error);

    /** makeSessionDocument, from and to the plug-in's state blocks. */
    static std::optional<juce::MemoryBlock> makeStateBlock (const Preset& preset, const juce::MemoryBlock& freshState, juce::String& error);

    /** Restores a preset into a freshly created processor whose getStateInformation and
        setStateInformation speak the session's block, as Sunderix's own processor does.
    */
    static bool applyTo (juce::AudioProcessor& processor, const Preset& preset, juce::String& error);

    /** True for a name that can be a file name on every desktop system. */
    static bool isUsableAsFileName (const juce::String& name);
};

} // namespace Sunderix
