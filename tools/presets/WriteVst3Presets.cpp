// sunderix-vst3-presets: turns the factory presets into .vstpreset files at build time. It loads
// the built VST3 bundle as a host does, restores each preset's session block and keeps the preset
// file the plug-in itself makes of that state, so each file holds exactly what the plug-in
// restores.
//
// usage: sunderix-vst3-presets BUNDLE.vst3 OUTPUT_DIRECTORY
//            writes one NAME.vstpreset per preset

#include "presets/HostedComponentState.h"
#include "presets/PresetTool.h"

namespace
{
const char* const program = "sunderix-vst3-presets";

int writeVstPresets (const juce::File& bundle, const juce::File& outputDirectory)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, bundle.getFullPathName());

    if (found.isEmpty())
        return Sunderix::PresetTool::fail (program, "no VST3 plug-in in " + bundle.getFullPathName().quoted());

    juce::String error;
    auto instance = format.createInstanceFromDescription (*found.getFirst(), 48000.0, 512, error);

    if (instance == nullptr)
        return Sunderix::PresetTool::fail (program, "cannot load " + bundle.getFullPathName().quoted() + ": " + error);

    // A preset that was renamed or removed must not linger beside the others.
    if (!outputDirectory.createDirectory().wasOk())
        return Sunderix::PresetTool::fail (program, "cannot create " + outputDirectory.getFullPathName().quoted());

    for (const auto& stale : outputDirectory.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
        stale.deleteFile();

    // Every preset starts from the session of the instance as it was created.
    const auto freshState = Sunderix::HostedComponentState::get (*instance);

    for (const auto& preset : Sunderix::PresetBank::getFactoryPresets())
    {
        const auto block = Sunderix::PresetBank::makeStateBlock (preset, freshState, error);

        if (!block.has_value())
            return Sunderix::PresetTool::fail (program, error);

        Sunderix::HostedComponentState::set (*instance, *block);
        const auto file = Sunderix::HostedComponentState::getVstPreset (*instance);
        const auto target = outputDirectory.getChildFile (preset.name + ".vstpreset");

        if (file.isEmpty())
            return Sunderix::PresetTool::fail (program, "the plug-in made no preset of " + preset.name.quoted());

        if (!target.replaceWithData (file.getData(), file.getSize()))
            return Sunderix::PresetTool::fail (program, "cannot write " + target.getFullPathName().quoted());
    }

    std::cout << "wrote " << Sunderix::PresetBank::getFactoryPresets().size() << " presets to " << outputDirectory.getFullPathName() << std::endl;
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    return Sunderix::PresetTool::run (argc, argv, program, 2, "BUNDLE.vst3 OUTPUT_DIRECTORY", [] (char** arguments)
                                      { return writeVstPresets (Sunderix::PresetTool::fileArgument (arguments[0]), Sunderix::PresetTool::fileArgument (arguments[1])); });
}
