#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace Sunderix
{
/** Everything the command line asks for, checked for form but not yet against the files. */
struct RenderOptions
{
    juce::String mainPath, sidechainPath, outputPath;
    juce::StringArray assignments; // "ID=VALUE", applied in order after the state
    juce::String stateInPath, stateOutPath, plotPath, snapshotPath;
    juce::String presetName; // a factory preset, instead of a state block
    bool listPresets = false;
    int blockSize = 512;
    bool keepLatency = false;
    bool json = false;
    bool force = false;
    bool floatOutput = false;
    std::optional<double> bpm;
    int plotWidth = 1200, plotHeight = 500;
    juce::String demoDirectory;
    bool demo = false;
    bool help = false;

    static constexpr int maximumBlockSize = 65536;

    /** Parses the arguments (without the program name). On failure returns nothing and sets
        error to a one-line reason.
    */
    static std::optional<RenderOptions> parse (const juce::StringArray& arguments, juce::String& error);

    /** The usage text printed by --help and after a usage error. */
    static juce::String getUsage();
};

} // namespace Sunderix
