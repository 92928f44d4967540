// sunderix-presets: turns the factory presets into the files each plug-in format's hosts read,
// at build time. It loads the built bundle as a host does, restores each preset's session block
// and keeps what the plug-in itself saves of that state, so each file holds exactly what the
// plug-in restores.
//
// usage: sunderix-presets vst3 BUNDLE.vst3 OUTPUT_DIRECTORY
//            writes one NAME.vstpreset per preset
//        sunderix-presets lv2 LV2_FOLDER PLUGIN_URI OUTPUT_BUNDLE.lv2
//            writes an LV2 preset bundle for the plug-in found in LV2_FOLDER

#include "presets/HostedComponentState.h"
#include "presets/Lv2PresetBundle.h"
#include "presets/Lv2StateHost.h"
#include "presets/PresetBank.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
const juce::String usage{"usage: sunderix-presets vst3 BUNDLE.vst3 OUTPUT_DIRECTORY\n"
                         "       sunderix-presets lv2 LV2_FOLDER PLUGIN_URI OUTPUT_BUNDLE.lv2"};

int fail (const juce::String& message)
{
    std::cerr << "sunderix-presets: error: " << message << std::endl;
    return 1;
}

juce::File fileArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

int writeVstPresets (const juce::File& bundle, const juce::File& outputDirectory)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        return fail ("no VST3 plug-in in " + bundle.getFullPathName().quoted());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), 48000.0, 512, error);

    if (instance == nullptr)
        return fail ("cannot load " + bundle.getFullPathName().quoted() + ": " + error);

    // A preset that was renamed or removed must not linger beside the others.
    if (!outputDirectory.createDirectory().wasOk())
        return fail ("cannot create " + outputDirectory.getFullPathName().quoted());

    for (const auto& stale : outputDirectory.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    // Every preset starts from the session of the instance as it was created.
    const auto freshState = Sunderix::HostedComponentState::get (*instance);

    for (const auto& preset : Sunderix::PresetBank::getFactoryPresets())
    {
        const auto block = Sunderix::PresetBank::makeStateBlock (preset, freshState, error);

        if (!block.has_value())
            return fail (error);

        Sunderix::HostedComponentState::set (*instance, *block);
        const auto file = Sunderix::HostedComponentState::getVstPreset (*instance);
        const auto target = outputDirectory.getChildFile (preset.name + ".vstpreset");

        if (file.isEmpty())
            return fail ("the plug-in made no preset of " + preset.name.quoted());

        if (!target.replaceWithData (file.getData(), file.getSize()))
            return fail ("cannot write " + target.getFullPathName().quoted());
    }

    std::cout << "wrote " << Sunderix::PresetBank::getFactoryPresets().size() << " presets to " << outputDirectory.getFullPathName() << std::endl;
    return 0;
}

int writeLv2Presets (const juce::File& lv2Folder, const juce::String& pluginUri, const juce::File& outputBundle)
{
    Sunderix::Lv2StateHost host (lv2Folder.getFullPathName(), pluginUri);

    if (host.getError().isNotEmpty())
        return fail (host.getError());

    // The wrapper's state string is the processor's state block in JUCE's base64 form; every
    // preset starts from the block of the instance as it was created.
    juce::MemoryBlock freshState;

    if (!freshState.fromBase64Encoding (host.saveStateString()) || freshState.isEmpty())
        return fail ("the LV2 plug-in saved no state");

    std::vector<Sunderix::Lv2PresetBundle::Entry> entries;
    juce::String error;

    for (const auto& preset : Sunderix::PresetBank::getFactoryPresets())
    {
        const auto block = Sunderix::PresetBank::makeStateBlock (preset, freshState, error);

        if (!block.has_value())
            return fail (error);

        if (!host.restoreStateString (block->toBase64Encoding()))
            return fail ("the LV2 plug-in did not restore " + preset.name.quoted());

        const auto saved = host.saveStateString();

        if (saved.isEmpty())
            return fail ("the LV2 plug-in saved no state for " + preset.name.quoted());

        entries.push_back ({preset.name, preset.description, saved});
    }

    if (!Sunderix::Lv2PresetBundle::write (outputBundle, pluginUri, entries, error))
        return fail (error);

    std::cout << "wrote " << entries.size() << " presets to " << outputBundle.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (const auto& problems = Sunderix::PresetBank::getFactoryProblems(); !problems.isEmpty())
        return fail (problems.joinIntoString ("; "));

    const juce::String format (argc > 1 ? argv[1] : "");

    if (format == "vst3" && argc == 4)
        return writeVstPresets (fileArgument (argv[2]), fileArgument (argv[3]));

    if (format == "lv2" && argc == 5)
        return writeLv2Presets (fileArgument (argv[2]), juce::String::fromUTF8 (argv[3]), fileArgument (argv[4]));

    return fail (usage);
}
