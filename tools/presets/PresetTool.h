#pragma once

#include "presets/PresetBank.h"

#include <juce_events/juce_events.h>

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

/** A preset writer's main: starts JUCE, refuses a factory bank with faults (every output would
    repeat them) or the wrong number of arguments, and otherwise hands the arguments to write.
*/
template <typename Writer>
int run (int argc, char** argv, const char* program, int numArguments, const char* usage, Writer&& write)
{
    juce::ScopedJuceInitialiser_GUI juce;

    if (const auto& problems = PresetBank::getFactoryProblems(); !problems.isEmpty())
        return fail (program, problems.joinIntoString ("; "));

    if (argc != numArguments + 1)
        return fail (program, juce::String ("usage: ") + program + " " + usage);

    return write (argv + 1);
}

} // namespace Sunderix::PresetTool
