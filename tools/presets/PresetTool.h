#pragma once

#include "presets/PresetBank.h"

#include <iostream>

namespace Sunderix::PresetTool
{
/** Reports an error the way a build step should: on stderr, with the program's name. */
inline int fail (const char* program, const juce::String& message)
{
    std::cerr << program << ": error: " << message << std::endl;
    return 1;
}

/** A path given on the command line, relative to the working folder. */
inline juce::File fileArgument (const char* argument)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argument));
}

/** The factory presets' own faults, which every output of the bank would repeat; empty when
    there are none.
*/
inline juce::String factoryProblems()
{
    return PresetBank::getFactoryProblems().joinIntoString ("; ");
}

} // namespace Sunderix::PresetTool
