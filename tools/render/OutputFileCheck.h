#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Sunderix
{
/** The checks made before anything is rendered, so that no input is ever overwritten and no
    existing file is replaced without --force.
*/
class OutputFileCheck
{
public:
    struct NamedFile
    {
        juce::String role; // how messages name it: "MAIN", "OUT", "--plot" ...
        juce::File file;
    };

    /** Returns a one-line reason why the outputs cannot be written, or an empty string. An
        output may not be one of the inputs (however the path is spelled, links included), may
        not repeat another output, must live in an existing directory and may only exist when
        force is set.
    */
    static juce::String check (const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs, bool force);

    /** True when both name the same file: the same inode when both exist, the same absolute
        path otherwise.
    */
    static bool isSameFile (const juce::File& a, const juce::File& b);
};

} // namespace Sunderix
