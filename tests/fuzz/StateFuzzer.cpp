// Feeds arbitrary blocks to setStateInformation, as a host does with a damaged or foreign
// project, and checks after every block that the restore either changed nothing at all or
// left every model within its limits.

#include "model/StoredXml.h"
#include "plugin/SunderixAudioProcessor.h"
#include "support/ObservableState.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed);
extern "C" std::size_t LLVMFuzzerMutate (std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace
{
using namespace Sunderix;

constexpr std::size_t headerSize = 8;
constexpr std::uint32_t magic = 0x21324356;

/** One processor for the whole run, so that every restore starts from what the previous
    blocks left behind, as in a long session.
*/
struct FuzzTarget
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    SunderixAudioProcessor processor;
};

FuzzTarget& fuzzTarget()
{
    static FuzzTarget target;
    return target;
}

[[noreturn]] void fail (const char* what, const std::string& details)
{
    std::fprintf (stderr, "StateFuzzer: %s\n%s\n", what, details.c_str());
    std::fflush (stderr);
    __builtin_trap();
}

/** The restore's own rule, written out independently: a block is a session only if JUCE's
    binary XML wrapper yields a document whose root is spelled exactly "Parameters".
*/
bool mustBeRejected (const std::uint8_t* data, std::size_t size)
{
    // Text JUCE's parser cannot take safely (not UTF-8, a stray processing instruction) is
    // refused before it is parsed, here as in the restore.
    if (!StoredXml::isSafeToParse (data, (int) size))
        return true;

    const auto xml = juce::AudioProcessor::getXmlFromBinary (data, (int) size);
    return xml == nullptr || xml->getTagName() != "Parameters";
}

bool within (float value, float low, float high) noexcept
{
    return value >= low && value <= high; // false for a NaN
}

std::string violationsOf (const ObservableState& state, SunderixAudioProcessor& processor)
{
    std::ostringstream out;

    if (state.parameters.size() != (size_t) Sunderix::numParameters)
        out << state.parameters.size() << " parameters\n";

    for (const auto& parameter : state.parameters)
    {
        if (!within (parameter.plainValue, parameter.rangeStart, parameter.rangeEnd))
            out << "parameter " << parameter.id << " = " << parameter.plainValue << ", outside " << parameter.rangeStart << ".." << parameter.rangeEnd << "\n";

        if (!within (parameter.normalisedValue, 0.0f, 1.0f))
            out << "parameter " << parameter.id << " normalised to " << parameter.normalisedValue << "\n";
    }

    if (state.nodes.size() > 6)
        out << state.nodes.size() << " nodes\n";

    for (size_t i = 0; i < state.nodes.size(); ++i)
    {
        const auto& node = state.nodes[i];
        const auto type = (int) node.filterType;

        if (!within (node.frequency, 20.0f, 20000.0f) || !within (node.gainDb, 0.0f, 12.0f) || !within (node.q, 0.1f, 10.0f) || type < 0 || type > 2)
            out << "node " << i << ": " << node.frequency << " Hz, " << node.gainDb << " dB, q " << node.q << ", type " << type << "\n";

        if (i > 0 && !(state.nodes[i - 1].frequency <= node.frequency))
            out << "node " << i << " out of frequency order\n";
    }

    const auto length = state.envelopeLength;

    if (!std::isfinite (length) || !(length > 0.0f))
        out << "envelope length " << length << "\n";

    if (state.envelopePoints.empty() || state.envelopePoints.size() > 16)
        out << state.envelopePoints.size() << " envelope points\n";

    for (size_t i = 0; i < state.envelopePoints.size(); ++i)
    {
        const auto& point = state.envelopePoints[i];

        if (!within (point.time, 0.0f, length) || !within (point.gain, 0.0f, 1.0f))
            out << "envelope point " << i << ": (" << point.time << ", " << point.gain << ") with length " << length << "\n";

        if (i > 0 && !(state.envelopePoints[i - 1].time <= point.time))
            out << "envelope point " << i << " out of time order\n";
    }

    // The table the engine reads: what any node list can give, 10^(-24/20) to 1.
    const auto& weights = processor.getShapeWeights().getActive();

    for (size_t bin = 0; bin < (size_t) shapeNumBins; ++bin)
    {
        if (!within (weights[bin], 0.063f, 1.0f))
        {
            out << "shape weight " << weights[bin] << " in bin " << bin << "\n";
            break;
        }
    }

    return out.str();
}

std::uint32_t readLittleEndian (const std::uint8_t* bytes) noexcept
{
    return (std::uint32_t) bytes[0] | (std::uint32_t) bytes[1] << 8 | (std::uint32_t) bytes[2] << 16 | (std::uint32_t) bytes[3] << 24;
}

void writeLittleEndian (std::uint8_t* bytes, std::uint32_t value) noexcept
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = (std::uint8_t) (value >> (8 * i));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& processor = fuzzTarget().processor;
    const auto before = ObservableState::capture (processor);

    processor.setStateInformation (data, (int) size);

    const auto after = ObservableState::capture (processor);

    if (mustBeRejected (data, size))
    {
        const auto changes = after.differencesFrom (before);

        if (!changes.empty())
            fail ("a block that is no session changed the state", changes);
    }
    else
    {
        const auto violations = violationsOf (after, processor);

        if (!violations.empty())
            fail ("a restored session broke a model's limits", violations);
    }

    return 0;
}

/*  Mutating the raw bytes almost always breaks the header's length field or the text's end,
    so most blocks would never reach the models. Most mutations therefore go to the text,
    after which the header and the terminating zero are rewritten to match; one in eight
    still works on the raw bytes so that the header checks stay exercised.
*/
extern "C" std::size_t LLVMFuzzerCustomMutator (std::uint8_t* data, std::size_t size, std::size_t maxSize, unsigned int seed)
{
    if (seed % 8 == 0 || size <= headerSize || maxSize < headerSize + 2 || readLittleEndian (data) != magic)
        return LLVMFuzzerMutate (data, size, maxSize);

    auto textSize = size - headerSize;

    if (data[size - 1] == 0)
        --textSize;

    textSize = LLVMFuzzerMutate (data + headerSize, textSize, maxSize - headerSize - 1);
    writeLittleEndian (data + 4, (std::uint32_t) textSize);
    data[headerSize + textSize] = 0;
    return headerSize + textSize + 1;
}
