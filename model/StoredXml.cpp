/*
 * Checks a host state block held in JUCE's binary XML wrapper (a four-byte marker, a four-byte
 * length, then text) before it is parsed, and afterwards converts the numeric attributes of the
 * restored tree from text to numbers. isSafeToParse judges only blocks whose marker matches and
 * returns true for all others, leaving them for getXmlFromBinary to refuse. Its text length is
 * bounded by both the declared length and the buffer, and the text must pass the UTF-8,
 * processing-instruction and nesting checks in turn.
 */
#include "model/StoredXml.h"
#include "model/StoredNames.h"
#include "model/XmlNesting.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace Sunderix
{
namespace StoredXml
{
namespace
{
constexpr std::uint32_t binaryXmlMagic = 0x21324356;

std::uint32_t readLittleEndian (const unsigned char* bytes) noexcept
{
    // Bytes 01 02 03 04 combine into 0x04030201.
    return (std::uint32_t) bytes[0] | (std::uint32_t) bytes[1] << 8 | (std::uint32_t) bytes[2] << 16 | (std::uint32_t) bytes[3] << 24;
}

bool hasStrayProcessingInstruction (const char* text, size_t length)
{
    const std::string_view view (text, length);
    // Leading white space is skipped so that a declaration after it still counts as the opening
    // one.
    auto searchFrom = view.find_first_not_of (" \t\r\n");

    // The declaration JUCE writes, and only that, may open the document.
    if (searchFrom != std::string_view::npos && view.compare (searchFrom, 2, "<?") == 0)
    {
        const auto end = view.find ("?>", searchFrom + 2);

        if (end == std::string_view::npos)
            return true;

        searchFrom = end + 2;
    }

    // A "<?" anywhere after the declaration fails the block: "<?xml?><a><?x?></a>" is refused.
    return searchFrom != std::string_view::npos && view.find ("<?", searchFrom) != std::string_view::npos;
}

template <size_t size>
std::array<juce::Identifier, size> identifiers (const std::array<const char*, size>& names)
{
    std::array<juce::Identifier, size> result;

    for (size_t i = 0; i < size; ++i)
        result[i] = names[i];

    return result;
}

// Built once, so that each conversion does not create identifiers again.
const auto integerProperties = identifiers (StoredNames::integerAttributes);
const auto realProperties = identifiers (StoredNames::realAttributes);

void convertProperty (juce::ValueTree& tree, const juce::Identifier& name, bool integer)
{
    const auto& value = tree.getProperty (name);

    // Only text values are converted; a property that is already a number is left untouched, so a
    // second pass changes nothing.
    if (!value.isString())
        return;

    const auto text = value.toString().toStdString();

    if (integer)
    {
        errno = 0;
        const auto number = std::strtol (text.c_str(), nullptr, 10);
        // Out-of-range text is clamped to the int range; text with no digits yields 0.
        tree.setProperty (name, (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, number), nullptr);
    }
    else
    {
        // Text with no number yields 0.0.
        tree.setProperty (name, std::strtod (text.c_str(), nullptr), nullptr);
    }
}
} // namespace

bool isSafeToParse (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 8)
        return true;

    const auto* bytes = static_cast<const unsigned char*> (data);

    if (readLittleEndian (bytes) != binaryXmlMagic)
        return true;

    // A declared length with the top bit set turns negative here and is left for getXmlFromBinary.
    const auto declaredLength = (int) readLittleEndian (bytes + 4);

    if (declaredLength <= 0)
        return true;

    // The same bytes getXmlFromBinary turns into a string, which ends at the first zero byte.
    const auto* text = reinterpret_cast<const char*> (bytes + 8);
    // The smaller of the declared length and the buffer is taken, so strnlen never reads past
    // either.
    const auto available = (size_t) juce::jmin (declaredLength, sizeInBytes - 8);
    const auto length = strnlen (text, available);

    return juce::CharPointer_UTF8::isValidString (text, (int) length)
           && !hasStrayProcessingInstruction (text, length)
           && XmlNesting::isWithin (text, length, maxNestingDepth);
}

void convertNumericProperties (juce::ValueTree& tree)
{
    for (const auto& name : integerProperties)
        convertProperty (tree, name, true);

    for (const auto& name : realProperties)
        convertProperty (tree, name, false);

    for (auto child : tree)
        convertNumericProperties (child);
}

} // namespace StoredXml
} // namespace Sunderix
