#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Sunderix
{
/** The plug-in's host parameters, built from the parameter table. */
juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

} // namespace Sunderix
