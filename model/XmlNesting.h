#pragma once

#include <cstddef>

namespace Sunderix
{
/** How deep JUCE's XML parser would go into a text, found without parsing it.

    JUCE's parser descends one level of recursion per open element, so a text nested deeply
    enough overflows the stack of whichever thread parses it. This scan follows the parser's
    own reading of the text (comments, CDATA, processing instructions, quoted attribute
    values, character references, and a reference whose name starts with '<', which the parser
    reads as elements) in one pass, without recursion and without allocating, and counts how
    deep the elements it would read are nested.
*/
namespace XmlNesting
{
/** True when JUCE's parser, given this text, reads no element deeper than maxDepth levels,
    the root element being level 1 (element levels, not counting text). False also for a text the parser cannot read safely however shallow it is: one
    with a document type declaration, whose entities the parser expands into further
    elements, or one ending inside a hexadecimal character reference, which carries the
    parser past the end of the text.
    The text is valid UTF-8 and ends after length bytes, as if followed by a zero byte.
*/
bool isWithin (const char* text, size_t length, int maxDepth) noexcept;
} // namespace XmlNesting
} // namespace Sunderix
