/*
 * Reads and writes the component's part of a JUCE-hosted VST3 instance's saved state, and reaches
 * the instance's preset calls through its VST3 extensions. get unpacks the base64 text of the
 * component child from the host's XML wrapper. set builds a wrapper holding only that child and
 * hands it back. The preset pair goes through visitVst3, which leaves the empty block or false in
 * place for an instance with no VST3 client.
 */
#include "presets/HostedComponentState.h"

namespace Sunderix
{
namespace
{
// The names JUCE's VST3 host gives the parts of the state it saves.
const juce::String hostStateTag{"VST3PluginState"};
const juce::String componentTag{"IComponent"};

/** Runs one call on the instance's VST3 extensions, if it has them. */
template <typename Function>
void visitVst3 (juce::AudioPluginInstance& instance, Function&& function)
{
    // The visitor keeps a reference to the caller's function, which outlives it because
    // getExtensions returns before visitVst3 does; only visitVST3Client is overridden, so other
    // formats never call the function.
    struct Visitor : juce::ExtensionsVisitor
    {
        explicit Visitor (Function& f)
            : call (f)
        {
        }
        void visitVST3Client (const VST3Client& client) override { call (client); }
        Function& call;
    };

    Visitor visitor (function);
    instance.getExtensions (visitor);
}
} // namespace

namespace HostedComponentState
{
juce::MemoryBlock get (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostState;
    instance.getStateInformation (hostState);
    juce::MemoryBlock component;

    // Each step may fail: an unreadable state, no component child, or bad base64 each leave
    // component empty, and reset discards whatever a partial decode wrote.
    if (const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize()))
        if (const auto* part = xml->getChildByName (componentTag))
            if (!component.fromBase64Encoding (part->getAllSubText()))
                component.reset();

    return component;
}

void set (juce::AudioPluginInstance& instance, const juce::MemoryBlock& componentState)
{
    // The wrapper carries only the component child, and no controller part.
    juce::XmlElement hostState (hostStateTag);
    hostState.createNewChildElement (componentTag)->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (hostState, block);
    instance.setStateInformation (block.getData(), (int) block.getSize());
}

juce::MemoryBlock getVstPreset (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock preset;
    visitVst3 (instance, [&preset] (const juce::ExtensionsVisitor::VST3Client& client)
               { preset = client.getPreset(); });
    return preset;
}

bool setVstPreset (juce::AudioPluginInstance& instance, const juce::MemoryBlock& presetFile)
{
    auto loaded = false;
    visitVst3 (instance, [&] (const juce::ExtensionsVisitor::VST3Client& client)
               { loaded = client.setPreset (presetFile); });
    return loaded;
}
} // namespace HostedComponentState
} // namespace Sunderix
