#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Sunderix
{
/** The plug-in's own state block inside a VST3 plug-in hosted through JUCE. A hosted
    instance's getStateInformation wraps the component's and the controller's states in an XML
    document of its own; these read and write the component's part, which for a JUCE plug-in
    is exactly what its processor's getStateInformation writes.
*/
namespace HostedComponentState
{
/** The component's state, or an empty block when the instance has none. */
juce::MemoryBlock get (juce::AudioPluginInstance& instance);

/** Restores the component (and lets the controller follow it), as a host reopening a
    project does.
*/
void set (juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentState);

/** The .vstpreset file the plug-in makes of its current state; empty if it is no VST3. */
juce::MemoryBlock getVstPreset (juce::AudioPluginInstance& instance);

/** Loads a .vstpreset file's bytes into the instance, as a host's preset browser does. */
bool setVstPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& presetFile);

} // namespace HostedComponentState
} // namespace Sunderix
