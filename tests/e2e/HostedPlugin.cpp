/*
 * Hosts the built plug-in for end-to-end tests. bundleOf picks the VST3 or LV2 bundle path, which
 * an environment variable can override, and HostedPlugin scans it with the matching JUCE plug-in
 * format, keeps the first description found and creates an instance; on failure, instance stays
 * null and error says why. findParameter and setParameterText reach parameters by display name.
 * waitUntil alternates a caller's step with drainMessages, which runs the message loop until
 * everything posted before it has been handled, so asynchronous host notifications can land; both
 * give up after ten seconds.
 */
#include "HostedPlugin.h"

#include <atomic>

namespace SunderixHostTest
{
juce::File bundleOf (Format format)
{
    // The environment can name another bundle than the built one, such as one unpacked from
    // the Debian package.
    if (format == Format::vst3)
        return juce::File (juce::SystemStats::getEnvironmentVariable ("SUNDERIX_VST3_BUNDLE", SUNDERIX_VST3_BUNDLE));

    return juce::File (juce::SystemStats::getEnvironmentVariable ("SUNDERIX_LV2_BUNDLE", SUNDERIX_LV2_BUNDLE));
}

juce::String formatName (Format format)
{
    return format == Format::vst3 ? "VST3" : "LV2";
}

HostedPlugin::HostedPlugin (Format format, double sampleRate, int blockSize)
{
    juce::OwnedArray<juce::PluginDescription> found;

    if (format == Format::vst3)
    {
        pluginFormat = std::make_unique<juce::VST3PluginFormat>();
        pluginFormat->findAllTypesForFile (found, bundleOf (format).getFullPathName());
    }
    else
    {
        pluginFormat = std::make_unique<juce::LV2PluginFormat>();
        const auto bundle = bundleOf (format);
        // An LV2 host finds plug-ins by searching the bundle's parent directory; only URIs that
        // contain the plug-in's name, in any case, are scanned.
        const auto uris = pluginFormat->searchPathsForPlugins (juce::FileSearchPath (bundle.getParentDirectory().getFullPathName()), false, false);

        for (const auto& uri : uris)
            if (uri.containsIgnoreCase ("sunderix"))
                pluginFormat->findAllTypesForFile (found, uri);
    }

    if (found.isEmpty())
    {
        error = "no plug-in found in the " + formatName (format) + " bundle";
        return;
    }

    description = *found.getFirst();
    // A failed creation leaves instance null and fills error, which the tests print beside their
    // null check.
    instance = pluginFormat->createInstanceFromDescription (description, sampleRate, blockSize, error);
}

HostedPlugin::~HostedPlugin()
{
    // Releases the instance before the format that loaded it, whatever order the members are
    // declared in.
    instance.reset();
    pluginFormat.reset();
}

juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    // No match, compared on names cut to 100 characters, gives nullptr.
    return nullptr;
}

void setParameterText (juce::AudioProcessorParameter& parameter, const juce::String& text)
{
    parameter.setValueNotifyingHost (parameter.getValueForText (text));
}

bool drainMessages()
{
    // Messages are handled in the order they were posted: once this one has run, so have all
    // those before it.
    auto handled = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([handled]
                                     { handled->store (true); });
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

    // Runs the loop in 1 ms slices until the marker has run or ten seconds pass; false means it
    // timed out.
    while (!handled->load() && juce::Time::getMillisecondCounterHiRes() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return handled->load();
}

bool waitUntil (const std::function<bool()>& condition, const std::function<void()>& step)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + 10000.0;

    // The condition is tested before any step, so one that already holds returns at once; a null
    // step only drains messages.
    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        if (step)
            step();

        drainMessages();
    }

    return true;
}

} // namespace SunderixHostTest
