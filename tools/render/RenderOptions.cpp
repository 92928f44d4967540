/*
 * Turns the argument list into a RenderOptions in one pass, then checks how the options combine.
 * Each argument is split into a name and, for long options, an inline value after the first '='.
 * The takeValue and flag lambdas either take a value from that inline text or the next argument,
 * or reject a value given to a flag. Anything starting with '-' that matches no option is an
 * error, and everything else is collected as a positional file. After the loop, help and
 * list-presets skip every other check, demo mode has its own rules, and otherwise one or two
 * positional files and an output are required.
 */
#include "render/RenderOptions.h"
#include "render/ParameterText.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace Sunderix
{
namespace
{
// Accepts only a whole decimal number with nothing trailing after trimming, within
// minimum..maximum inclusive, and writes result only on success; "256 " passes as 256, while
// "256k" fails because strtol stops at 'k', so end does not reach the string's end.
bool parseInteger (const juce::String& text, int minimum, int maximum, int& result)
{
    const auto utf8 = text.trim().toStdString();

    if (utf8.empty())
        return false;

    // strtol sets errno to ERANGE on overflow but never clears it, so a stale value left by an
    // earlier call would reject a valid number.
    errno = 0;
    char* end = nullptr;
    const auto value = std::strtol (utf8.c_str(), &end, 10);

    // The range test runs on the long before the cast, so an out-of-range value such as 5000000000
    // is rejected instead of being truncated into int.
    if (errno != 0 || end != utf8.c_str() + utf8.size() || value < minimum || value > maximum)
        return false;

    result = (int) value;
    return true;
}

bool parsePositiveNumber (const juce::String& text, double maximum, double& result)
{
    // The && short-circuits, so the bound checks only look at result after parseNumber reported
    // success; zero and negatives fail "> 0.0", while the maximum itself is allowed.
    return ParameterText::parseNumber (text, result) && result > 0.0 && result <= maximum;
}
} // namespace

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    juce::StringArray positional;
    auto outputGiven = false;

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];

        // Options that take a value accept it as the next argument or after '=' ("--block=256").
        auto name = argument;
        juce::String inlineValue;
        auto hasInlineValue = false;

        // Only arguments starting with "--" are split, at the first '=': "--set=gain=3" gives the
        // name "--set" and the value "gain=3", while "-o=x" stays one name and ends up as an
        // unknown option.
        if (argument.startsWith ("--") && argument.containsChar ('='))
        {
            name = argument.upToFirstOccurrenceOf ("=", false, false);
            inlineValue = argument.fromFirstOccurrenceOf ("=", false, false);
            hasInlineValue = true;
        }

        // Taking the next argument advances i, so the loop does not see it again; that argument is
        // taken even if it starts with '-', and running out of arguments sets the error.
        auto takeValue = [&] (juce::String& value) -> bool
        {
            if (hasInlineValue)
            {
                value = inlineValue;
                return true;
            }

            if (i + 1 >= arguments.size())
            {
                error = name + " needs a value";
                return false;
            }

            value = arguments[++i];
            return true;
        };

        // Flags never consume the next argument; only an inline "=value" is rejected.
        auto flag = [&] (bool& target) -> bool
        {
            if (hasInlineValue)
            {
                error = name + " takes no value";
                return false;
            }

            target = true;
            return true;
        };

        juce::String value;

        // The options whose value is a file path, taken as given.
        const std::pair<const char*, juce::String*> pathOptions[] = {{"--state", &options.stateInPath},
                                                                     {"--save-state", &options.stateOutPath},
                                                                     {"--plot", &options.plotPath},
                                                                     {"--snapshot", &options.snapshotPath}};
        // The path options are matched first, and each writes straight into its RenderOptions
        // field; when one is repeated, the last value wins.
        const auto* pathOption = std::find_if (std::begin (pathOptions), std::end (pathOptions), [&name] (const auto& option)
                                               { return name == option.first; });

        if (pathOption != std::end (pathOptions))
        {
            if (!takeValue (*pathOption->second))
                return std::nullopt;
        }
        else if (name == "-h" || name == "--help")
        {
            if (!flag (options.help))
                return std::nullopt;
        }
        else if (name == "-o" || name == "--output")
        {
            if (!takeValue (options.outputPath))
                return std::nullopt;

            // Tracked apart from outputPath so that demo mode can reject "-o" even when it was
            // given an empty value, as with "-o=" being split...
            outputGiven = true;
        }
        else if (name == "--set")
        {
            // "--set ID=VALUE": the '=' belongs to the assignment, not to the option.
            if (hasInlineValue)
                options.assignments.add (inlineValue);
            else if (takeValue (value))
                options.assignments.add (value);
            else
                return std::nullopt;
        }
        else if (name == "--preset")
        {
            if (!takeValue (options.presetName))
                return std::nullopt;

            // Catches "--preset=" or an empty next argument, which takeValue accepts as a value.
            if (options.presetName.isEmpty())
            {
                error = "--preset needs a name (see --list-presets)";
                return std::nullopt;
            }
        }
        else if (name == "--list-presets")
        {
            if (!flag (options.listPresets))
                return std::nullopt;
        }
        else if (name == "--plot-size")
        {
            if (!takeValue (value))
                return std::nullopt;

            // Both splits ignore case, so "1920X1080" works too; with no 'x' the width is the
            // whole text and the height is empty, so the height parse fails and the whole option
            // is rejected.
            const auto width = value.upToFirstOccurrenceOf ("x", false, true);
            const auto height = value.fromFirstOccurrenceOf ("x", false, true);

            if (!parseInteger (width, 320, 8192, options.plotWidth) || !parseInteger (height, 200, 8192, options.plotHeight))
            {
                error = "--plot-size expects WIDTHxHEIGHT between 320x200 and 8192x8192, not " + value.quoted();
                return std::nullopt;
            }
        }
        else if (name == "--block")
        {
            if (!takeValue (value))
                return std::nullopt;

            // Limits the value to 1..65536 through maximumBlockSize, the same constant the message
            // quotes.
            if (!parseInteger (value, 1, maximumBlockSize, options.blockSize))
            {
                error = "--block expects a whole number from 1 to " + juce::String (maximumBlockSize) + ", not " + value.quoted();
                return std::nullopt;
            }
        }
        else if (name == "--bpm")
        {
            if (!takeValue (value))
                return std::nullopt;

            double bpm = 0.0;

            if (!parsePositiveNumber (value, 999.0, bpm))
            {
                error = "--bpm expects a tempo above 0 and up to 999, not " + value.quoted();
                return std::nullopt;
            }

            // bpm stays an empty optional unless this option is given, so the caller can tell "not
            // given" apart from any tempo.
            options.bpm = bpm;
        }
        else if (name == "--demo")
        {
            if (!takeValue (options.demoDirectory))
                return std::nullopt;

            // demo is set even when the directory is empty; that case is rejected after the loop,
            // once all arguments are seen.
            options.demo = true;
        }
        else if (name == "--keep-latency")
        {
            if (!flag (options.keepLatency))
                return std::nullopt;
        }
        else if (name == "--json")
        {
            if (!flag (options.json))
                return std::nullopt;
        }
        else if (name == "--force")
        {
            if (!flag (options.force))
                return std::nullopt;
        }
        else if (name == "--float")
        {
            if (!flag (options.floatOutput))
                return std::nullopt;
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
        {
            error = "unknown option " + argument.quoted();
            return std::nullopt;
        }
        else
        {
            positional.add (argument);
        }
    }

    // Help and the preset list return before any file checks, so "--help" or "--list-presets"
    // alone parse without MAIN or -o.
    if (options.help || options.listPresets)
        return options;

    // Checked only after the early return above, so "--help" still works when both are given.
    if (options.presetName.isNotEmpty() && options.stateInPath.isNotEmpty())
    {
        error = "--preset and --state both set the whole state; give one of them";
        return std::nullopt;
    }

    if (options.demo)
    {
        // In demo mode positional files, -o (even empty) and --preset are all refused, but --set,
        // --state and the other options pass.
        if (!positional.isEmpty() || outputGiven || options.presetName.isNotEmpty())
        {
            error = "--demo takes a directory and no input or output files or preset";
            return std::nullopt;
        }

        if (options.demoDirectory.isEmpty())
        {
            error = "--demo needs a directory";
            return std::nullopt;
        }

        return options;
    }

    if (positional.isEmpty())
    {
        error = "missing MAIN input file";
        return std::nullopt;
    }

    if (positional.size() > 2)
    {
        error = "too many input files: " + positional.joinIntoString (" ");
        return std::nullopt;
    }

    // Also catches "-o=" or an empty next argument, where outputGiven is true but there is no
    // path.
    if (!outputGiven || options.outputPath.isEmpty())
    {
        error = "missing -o OUT";
        return std::nullopt;
    }

    options.mainPath = positional[0];
    // With only MAIN given, juce::StringArray's out-of-range operator[] returns an empty string,
    // so sidechainPath stays empty.
    options.sidechainPath = positional[1];
    return options;
}

juce::String RenderOptions::getUsage()
{
    return "usage: sunderix-render MAIN [SIDECHAIN] -o OUT [--set ID=VALUE ...] [--state FILE | --preset NAME]\n"
           "                       [--save-state FILE] [--block N] [--keep-latency] [--plot PNG] [--plot-size WxH]\n"
           "                       [--snapshot PNG] [--json] [--force] [--float] [--bpm BPM]\n"
           "       sunderix-render --demo DIR\n"
           "       sunderix-render --list-presets\n"
           "\n"
           "Renders MAIN ducked by SIDECHAIN through the Sunderix processor and writes OUT (.wav or .flac).\n"
           "\n"
           "  -o, --output OUT     output file: .wav (24-bit, or 32-bit float with --float) or .flac (24-bit)\n"
           "  --set ID=VALUE       set a parameter by ID to a plain value (120, -3dB, on/off, Spectral, ...)\n"
           "  --state FILE         load a saved state block before applying --set\n"
           "  --preset NAME        start from a factory preset instead (--set still applies on top)\n"
           "  --list-presets       list the factory presets with their descriptions\n"
           "  --save-state FILE    write the state that was used\n"
           "  --block N            block size, 1 to 65536 (default 512)\n"
           "  --keep-latency       keep the processor's latency at the start instead of removing it\n"
           "  --plot PNG           draw levels and gain reduction over time (default size 1200x500)\n"
           "  --plot-size WxH      size of the plot in pixels\n"
           "  --snapshot PNG       paint the plug-in window as it looks at the end of the render (780x740)\n"
           "  --json               print a summary as JSON on stdout\n"
           "  --force              overwrite existing output files\n"
           "  --float              write 32-bit float WAV\n"
           "  --bpm BPM            report this tempo to the processor (for the synchronised release)\n"
           "  --demo DIR           synthesise a music bed and a kick, render both engines with plots and window snapshots into DIR\n"
           "  -h, --help           show this text\n";
}

} // namespace Sunderix
