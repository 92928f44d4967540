#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Sunderix
{
/** The plug-in's host parameters, in the order the host shows them. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

/** Choice lists, shared by the layout and anything that shows or parses them. */
const juce::StringArray& releaseShapeChoices();
const juce::StringArray& bandModeChoices();
const juce::StringArray& releaseSyncDivisionChoices();
const juce::StringArray& filterSlopeChoices();

} // namespace Sunderix
