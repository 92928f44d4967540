#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace SunderixHostTest
{
enum class Format
{
    vst3,
    lv2
};

juce::String formatName (Format format);

/** The bundle the tests load: the built one, or the one SUNDERIX_VST3_BUNDLE or
    SUNDERIX_LV2_BUNDLE names in the environment.
*/
juce::File bundleOf (Format format);

/** Loads the built bundle of one format the way a host does, and keeps the format alive as long as the instance. */
struct HostedPlugin
{
    HostedPlugin (Format format, double sampleRate, int blockSize);
    ~HostedPlugin();

    juce::AudioPluginInstance& operator*() const { return *instance; }
    juce::AudioPluginInstance* operator->() const { return instance.get(); }

    std::unique_ptr<juce::AudioPluginFormat> pluginFormat;
    juce::PluginDescription description;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::String error;
};

/** The hosted parameter whose name is the given one, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Sets a hosted parameter to a plain value, converting through the text the plug-in accepts. */
void setParameterText (juce::AudioProcessorParameter& parameter, const juce::String& text);

/** Plays the message loop until every message posted before the call has been handled: a host
    delivers a parameter change to a VST3 controller, and a plug-in its news to the host, that way.
    False if they were not handled within ten seconds.
*/
bool drainMessages();

/** Runs step, then drains the message loop, until the condition holds; gives up after ten
    seconds and says whether it held.
*/
bool waitUntil (const std::function<bool()>& condition, const std::function<void()>& step = {});

} // namespace SunderixHostTest
