/*
 * Checks the planned output paths against the inputs and against each other before anything is
 * written, and returns the first problem as a message. check walks the outputs in order and uses
 * isSameFile for every identity comparison, so an input reached through a link or a differently
 * spelled path still counts as the same file.
 */
#include "render/OutputFileCheck.h"

#include <sys/stat.h>

namespace Sunderix
{
bool OutputFileCheck::isSameFile (const juce::File& a, const juce::File& b)
{
    struct stat statA
    {
    }, statB{};

    // Device plus inode identifies one file however it is reached, whether through symlinks, hard
    // links or relative spellings; this needs both stat calls to succeed.
    if (stat (a.getFullPathName().toRawUTF8(), &statA) == 0 && stat (b.getFullPathName().toRawUTF8(), &statB) == 0)
        return statA.st_dev == statB.st_dev && statA.st_ino == statB.st_ino;

    // When either file cannot be stat'ed, typically an output not yet created, only the juce::File
    // paths are compared.
    return a == b;
}

juce::String OutputFileCheck::check (const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs, bool force)
{
    for (size_t i = 0; i < outputs.size(); ++i)
    {
        const auto& output = outputs[i];
        const auto path = output.file.getFullPathName().quoted();

        for (const auto& input : inputs)
            if (isSameFile (output.file, input.file))
                return output.role + " " + path + " is the same file as " + input.role + "; refusing to overwrite an input";

        // Only earlier outputs are compared, so each pair is tested once and the message names the
        // later one first: OUT followed by a clashing --plot gives "--plot and OUT name the same
        // file".
        for (size_t j = 0; j < i; ++j)
            if (isSameFile (output.file, outputs[j].file))
                return output.role + " and " + outputs[j].role + " name the same file " + path;

        if (output.file.isDirectory())
            return output.role + " " + path + " is a directory";

        if (!output.file.getParentDirectory().isDirectory())
            return output.role + " " + path + " cannot be written: its directory does not exist";

        // force relaxes only this last test; the input, duplicate and directory checks apply
        // either way.
        if (output.file.exists() && !force)
            return output.role + " " + path + " already exists; use --force to overwrite it";
    }

    return {};
}

} // namespace Sunderix
