// sunderix-vstpresets: turns the factory presets into .vstpreset files at build time. It loads
// the built VST3 bundle as a host does, restores each preset's session block and asks the
// plug-in for a preset of that state, so each file holds exactly what the plug-in restores.
//
// usage: sunderix-vstpresets BUNDLE.vst3 OUTPUT_DIRECTORY

#include "presets/HostedComponentState.h"
#include "presets/PresetBank.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "sunderix-vstpresets: error: " << message << std::endl;
    return 1;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (argc != 3)
        return fail ("usage: sunderix-vstpresets BUNDLE.vst3 OUTPUT_DIRECTORY");

    const auto bundle = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    const auto outputDirectory = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[2]));

    if (const auto& problems = Sunderix::PresetBank::getFactoryProblems(); !problems.isEmpty())
        return fail (problems.joinIntoString ("; "));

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
