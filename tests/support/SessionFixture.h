#pragma once

#include "plugin/SunderixAudioProcessor.h"

#include <utility>
#include <vector>

namespace Sunderix
{
/** One saved session the tests know by heart: what it holds, how to build it in a fresh
    processor, and the committed file with the bytes a build once saved for it.
*/
struct SessionFixture
{
    const char* fileName;
    std::vector<std::pair<const char*, float>> parameterValues; /**< plain values by ID; any other parameter keeps its default */
    std::vector<ShapePoint> nodes;                              /**< in ascending frequency, as the shape keeps them */
    std::vector<EnvelopePoint> envelopePoints;                  /**< in ascending time */
    float envelopeLength;                                       /**< equal to "envelopeLengthMs", so a restore rescales nothing */
    juce::String label;

    /** Puts a fresh processor into this session through its public operations. */
    void applyTo (SunderixAudioProcessor& processor) const;

    /** Checks every parameter, node, envelope point, the envelope's length and the label. A
        session saved before some parameters existed holds only those in savedIds (when given):
        the others must be at their defaults.
    */
    void expectHeldBy (SunderixAudioProcessor& processor, const juce::StringArray* savedIds = nullptr) const;

    /** The envelope in its stored form, with the element and attribute names spelled out. */
    juce::ValueTree storedEnvelope() const;

    /** The committed file this session was saved to by a build with the given number of
        parameters. The first release's files (28 parameters) have the plain name; a build with
        another parameter set adds files of its own beside them, so that the older ones keep
        proving that old projects restore.
    */
    juce::File fileFor (int parameterCount) const;

    /** The file saved with today's parameter set. */
    juce::File file() const { return fileFor (numParameters); }

    /** The committed files saved with earlier parameter sets, oldest first. */
    juce::Array<juce::File> olderFiles() const;

    /** The committed sessions: "default", "everything" and "limits". */
    static const std::vector<SessionFixture>& all();

    /** The one that moves every parameter off its default. */
    static const SessionFixture& everything();
};

/** The block the processor saves for the host. */
juce::MemoryBlock save (SunderixAudioProcessor& processor);

/** Hands a saved block to the processor, as a host does when it opens a project. */
void restore (SunderixAudioProcessor& processor, const juce::MemoryBlock& block);

/** The bytes of a file, or an empty block when it cannot be read. */
juce::MemoryBlock readBlock (const juce::File& file);

/** The parameter IDs a saved block holds. */
juce::StringArray savedParameterIds (const juce::MemoryBlock& block);
} // namespace Sunderix
