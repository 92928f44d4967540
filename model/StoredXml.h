#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace Sunderix
{
/** Guards between a host's opaque state block and JUCE's XML and number parsers, which
    misbehave on some malformed input (reading past the end of text that is not UTF-8, looping
    for ever on a processing instruction inside an element, overflowing on an overlong exponent).
    A block that fails these checks is treated like any other block that is not a session.
*/
namespace StoredXml
{
/** The deepest nesting of elements a block may hold. A session is four levels deep
    (Parameters, SpectralShapers, SpectralShape, Point); the rest leaves room for children
    another build may add, while a thread with a small stack (hosts restore on background
    threads too) still has ample room for JUCE's parser, which recurses once per level.
*/
inline constexpr int maxNestingDepth = 64;

/** True when the text inside JUCE's binary XML wrapper can be handed to the XML parser:
    it is valid UTF-8, "<?" appears at most once, as the declaration at its start, and it
    nests no deeper than maxNestingDepth (see XmlNesting::isWithin).
    Blocks whose framing is wrong are left for getXmlFromBinary to refuse.
*/
bool isSafeToParse (const void* data, int sizeInBytes);

/** Replaces the text of every numeric property the session reads (StoredNames'
    integerAttributes and realAttributes) throughout the tree by the number the C library reads
    from it, so that no later conversion parses text.
*/
void convertNumericProperties (juce::ValueTree& tree);

} // namespace StoredXml
} // namespace Sunderix
