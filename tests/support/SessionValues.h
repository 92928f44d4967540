#pragma once

#include <juce_core/juce_core.h>

#include <map>

namespace SunderixTest
{
/** A session document as "path -> value" pairs, for comparing two sessions exactly and
    naming what differs: "PARAM input0_duckAmount", "SpectralShapers/SpectralShape/Point 0 q",
    "SidechainLabels label0". Numbers are compared as the float the plug-in holds, so "85",
    "85.0" and a double widened from that float are the same value; other text stays text.
*/
inline std::map<juce::String, juce::String> sessionValues (const juce::XmlElement& session)
{
    std::map<juce::String, juce::String> values;

    const auto asStored = [] (const juce::String& text)
    {
        const auto trimmed = text.trim();

        if (trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789+-.eE"))
            return juce::String ((double) (float) trimmed.getDoubleValue(), 9);

        return text;
    };

    const auto addElement = [&] (auto& self, const juce::XmlElement& element, const juce::String& path) -> void
    {
        for (int a = 0; a < element.getNumAttributes(); ++a)
            values[path + " " + element.getAttributeName (a)] = asStored (element.getAttributeValue (a));

        std::map<juce::String, int> counts;

        for (const auto* child : element.getChildIterator())
        {
            const auto tag = child->getTagName();
            self (self, *child, path + "/" + tag + " " + juce::String (counts[tag]++));
        }
    };

    for (const auto* child : session.getChildIterator())
    {
        if (child->hasTagName ("PARAM"))
            values["PARAM " + child->getStringAttribute ("id")] = asStored (child->getStringAttribute ("value"));
        else
            addElement (addElement, *child, child->getTagName());
    }

    return values;
}

} // namespace SunderixTest
