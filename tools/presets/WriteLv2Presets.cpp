// sunderix-lv2-presets: turns the factory presets into an LV2 preset bundle at build time. It
// loads the built LV2 bundle through the system's lilv as an LV2 host does, restores each preset's
// session block and keeps the state the plug-in itself saves of it, so each preset holds exactly
// what the plug-in restores.
//
// usage: sunderix-lv2-presets LV2_FOLDER PLUGIN_URI OUTPUT_BUNDLE.lv2
//            writes an LV2 preset bundle for the plug-in found in LV2_FOLDER

#include "presets/Lv2PresetBundle.h"
#include "presets/Lv2StateHost.h"
#include "presets/PresetTool.h"

namespace
{
const char* const program = "sunderix-lv2-presets";

int writeLv2Presets (const juce::File& lv2Folder, const juce::String& pluginUri, const juce::File& outputBundle)
{
    Sunderix::Lv2StateHost host (lv2Folder.getFullPathName(), pluginUri);

    if (host.getError().isNotEmpty())
        return Sunderix::PresetTool::fail (program, host.getError());

    // The wrapper's state string is the processor's state block in JUCE's base64 form; every
    // preset starts from the block of the instance as it was created.
    juce::MemoryBlock freshState;

    if (!freshState.fromBase64Encoding (host.saveStateString()) || freshState.isEmpty())
        return Sunderix::PresetTool::fail (program, "the LV2 plug-in saved no state");

    std::vector<Sunderix::Lv2PresetBundle::Entry> entries;
    juce::String error;

    for (const auto& preset : Sunderix::PresetBank::getFactoryPresets())
    {
        const auto block = Sunderix::PresetBank::makeStateBlock (preset, freshState, error);

        if (!block.has_value())
            return Sunderix::PresetTool::fail (program, error);

        if (!host.restoreStateString (block->toBase64Encoding()))
            return Sunderix::PresetTool::fail (program, "the LV2 plug-in did not restore " + preset.name.quoted());

        const auto saved = host.saveStateString();

        if (saved.isEmpty())
            return Sunderix::PresetTool::fail (program, "the LV2 plug-in saved no state for " + preset.name.quoted());

        entries.push_back ({preset.name, preset.description, saved});
    }

    if (!Sunderix::Lv2PresetBundle::write (outputBundle, pluginUri, entries, error))
        return Sunderix::PresetTool::fail (program, error);

    std::cout << "wrote " << entries.size() << " presets to " << outputBundle.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    return Sunderix::PresetTool::run (argc, argv, program, 3, "LV2_FOLDER PLUGIN_URI OUTPUT_BUNDLE.lv2", [] (char** arguments)
                                      { return writeLv2Presets (Sunderix::PresetTool::fileArgument (arguments[0]), juce::String::fromUTF8 (arguments[1]), Sunderix::PresetTool::fileArgument (arguments[2])); });
}
