// Mirrors the way juce::XmlDocument reads a text, step for step, as far as it decides where
// elements open and close. Wherever the two could disagree, the scan must never see fewer
// open elements than the parser, so each branch below names the parser's behaviour it follows.

#include "model/XmlNesting.h"

#include <juce_core/juce_core.h>

#include <cstring>

namespace Sunderix
{
namespace XmlNesting
{
namespace
{
/** The parser's answer after one of its steps. */
enum class Step
{
    carryOn,
    stop,  // the parser runs out of data and reads no further element
    reject // the parser cannot read the text safely
};

/** What the parser's readNextElement returned. */
enum class Element
{
    opened,  // its children are being read
    closed,  // complete without children, or cut short by an error
    missing, // no element: the caller stops reading children
    stop,
    reject
};

struct Cursor
{
    const char* position;
    const char* end;

    bool atEnd() const noexcept { return position >= end; }

    /** The byte ahead of the position, or 0 past the end, like the text's terminator. */
    char peek (size_t ahead = 0) const noexcept
    {
        return (size_t) (end - position) > ahead ? position[ahead] : 0;
    }

    bool startsWith (const char* prefix) const noexcept
    {
        const auto length = std::strlen (prefix);
        return (size_t) (end - position) >= length && std::memcmp (position, prefix, length) == 0;
    }

    /** Bytes after the lead byte of the character at the position. */
    size_t continuationBytes() const noexcept
    {
        const auto lead = (unsigned char) peek();
        return lead >= 0xf0 ? 3 : (lead >= 0xe0 ? 2 : (lead >= 0xc0 ? 1 : 0));
    }

    /** The character at the position, decoded as the parser decodes it; never reads past the end. */
    juce::juce_wchar codePoint() const noexcept
    {
        const auto lead = (unsigned char) peek();
        const auto extra = continuationBytes();

        if (lead < 0x80 || extra == 0 || (size_t) (end - position) <= extra)
            return lead < 0x80 ? (juce::juce_wchar) lead : (juce::juce_wchar) 0xfffd;

        auto c = (juce::juce_wchar) (lead & (0x3fu >> extra));

        for (size_t i = 1; i <= extra; ++i)
            c = (c << 6) | (juce::juce_wchar) ((unsigned char) position[i] & 0x3fu);

        return c;
    }

    void advanceCodePoint() noexcept
    {
        if (!atEnd())
            position += juce::jmin (1 + continuationBytes(), (size_t) (end - position));
    }

    /** Moves past the next occurrence of a marker; false, leaving the position, when none follows. */
    bool skipPast (const char* marker) noexcept
    {
        const auto length = std::strlen (marker);

        for (auto* p = position; (size_t) (end - p) >= length; ++p)
        {
            if (std::memcmp (p, marker, length) == 0)
            {
                position = p + length;
                return true;
            }
        }

        return false;
    }

    const char* find (char c) const noexcept
    {
        return static_cast<const char*> (std::memchr (position, c, (size_t) (end - position)));
    }
};

/** The parser's own test for a character of a tag or attribute name. */
bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    if (c < 160)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == ':' || c == '.';

    return juce::CharacterFunctions::isLetterOrDigit (c);
}

class Scan
{
public:
    Scan (const char* text, size_t length, int maxDepthToAllow) noexcept
        : cursor{text, text + length}
        , maxDepth (maxDepthToAllow)
    {
    }

    bool run() noexcept
    {
        // The header and a document type declaration, as parseDocumentElement reads them.
        if (cursor.atEnd() || !skipWhitespace())
            return true;

        if (cursor.startsWith ("<!DOCTYPE"))
            return false;

        auto rootRead = false;

        for (;;)
        {
            Step step;

            if (depth == baseDepth)
            {
                if (!inEntity && rootRead)
                    return true; // the root is complete: the parser reads nothing more

                rootRead = rootRead || !inEntity;
                step = count (readElement());
            }
            else
            {
                step = readChild();
            }

            if (step == Step::reject)
                return false;

            if (step == Step::stop)
            {
                if (!inEntity)
                    return true;

                // The parser resumes after the reference, with the state it had before it.
                leaveEntity();
            }
        }
    }

private:
    /** Counts an element the parser has just read; one with children stays open. */
    Step count (Element element) noexcept
    {
        switch (element)
        {
            case Element::opened:
                ++depth;
                return depth > maxDepth ? Step::reject : Step::carryOn;
            case Element::closed:
                return depth + 1 > maxDepth ? Step::reject : Step::carryOn;
            case Element::reject:
                return Step::reject;
            case Element::missing:
            case Element::stop:
                break;
        }

        return Step::stop;
    }

    /** skipNextWhiteSpace: white space, comments and processing instructions. False when
        it runs out of data, after which the parser opens no further element. */
    bool skipWhitespace() noexcept
    {
        for (;;)
        {
            while (!cursor.atEnd() && juce::CharacterFunctions::isWhitespace (cursor.codePoint()))
                cursor.advanceCodePoint();

            if (cursor.atEnd())
                return false;

            if (cursor.startsWith ("<!--"))
            {
                cursor.position += 4;

                if (!cursor.skipPast ("-->"))
                    return false;

                continue;
            }

            if (cursor.startsWith ("<?"))
            {
                cursor.position += 2;

                if (!cursor.skipPast ("?>"))
                    return false;

                continue;
            }

            return true;
        }
    }

    void skipName() noexcept
    {
        while (!cursor.atEnd() && isIdentifierChar (cursor.codePoint()))
            cursor.advanceCodePoint();
    }

    /** readNextElement up to the point where it would read the children. */
    Element readElement() noexcept
    {
        if (!skipWhitespace())
            return Element::stop;

        if (cursor.peek() != '<')
            return Element::missing;

        ++cursor.position;
        auto* nameStart = cursor.position;
        skipName();

        if (cursor.position == nameStart)
        {
            // The parser allows a gap after the '<' before it gives up.
            if (!skipWhitespace())
                return Element::stop;

            nameStart = cursor.position;
            skipName();

            if (cursor.position == nameStart)
                return Element::missing;
        }

        for (;;)
        {
            if (!skipWhitespace())
                return Element::stop;

            if (cursor.startsWith ("/>"))
            {
                cursor.position += 2;
                return Element::closed;
            }

            if (cursor.peek() == '>')
            {
                ++cursor.position;
                return Element::opened;
            }

            // Any other character ends the element, left in place for the parent to read.
            if (!isIdentifierChar (cursor.codePoint()))
                return Element::closed;

            skipName();

            if (!skipWhitespace())
                return Element::stop;

            const auto next = cursor.peek();
            cursor.advanceCodePoint();

            if (next != '=' || !skipWhitespace())
                return next != '=' ? Element::closed : Element::stop;

            const auto quote = cursor.peek();

            // A value without quotes ends the element after the '='.
            if (quote != '"' && quote != '\'')
                return Element::closed;

            if (const auto step = readQuoted (quote); step != Step::carryOn)
                return step == Step::stop ? Element::stop : Element::reject;
        }
    }

    /** readQuotedString: up to the closing quote, with character references, which can
        carry the parser over a quote. */
    Step readQuoted (char quote) noexcept
    {
        ++cursor.position;

        for (;;)
        {
            const auto c = cursor.peek();

            if (cursor.atEnd())
                return Step::stop;

            if (c == quote)
            {
                ++cursor.position;
                return Step::carryOn;
            }

            if (c == '&')
            {
                if (const auto step = readReference (false); step != Step::carryOn)
                    return step;
            }
            else
            {
                ++cursor.position;
            }
        }
    }

    /** One turn of readChildElements' loop for the innermost open element. */
    Step readChild() noexcept
    {
        if (!skipWhitespace())
            return Step::stop;

        if (cursor.peek() == '<')
        {
            if (cursor.peek (1) == '/')
            {
                // The parser takes any close tag as the end of the element it is in; without
                // a '>' it stays there and every open element ends.
                if (!cursor.skipPast (">"))
                    return Step::stop;

                --depth;
                return Step::carryOn;
            }

            if (cursor.startsWith ("<![CDATA["))
            {
                cursor.position += 9;
                return cursor.skipPast ("]]>") ? Step::carryOn : Step::stop;
            }

            const auto element = readElement();

            if (element != Element::missing)
                return count (element);

            // Without a child the parser ends this element and goes on in its parent.
            --depth;
            return Step::carryOn;
        }

        // Text, up to the next markup that is not a comment.
        for (;;)
        {
            const auto c = cursor.peek();

            if (cursor.atEnd())
                return Step::stop;

            if (c == '<')
            {
                if (!cursor.startsWith ("<!--"))
                    return Step::carryOn;

                cursor.position += 4;

                if (!cursor.skipPast ("-->"))
                    return Step::stop;
            }
            else if (c == '&')
            {
                if (const auto step = readReference (true); step != Step::carryOn || inEntity)
                    return step;
            }
            else
            {
                ++cursor.position;
            }
        }
    }

    /** readEntity, with the cursor on the '&'. In text, a reference whose name starts with
        '<' is parsed as elements in place; the scan then reads that name as its own text. */
    Step readReference (bool inText) noexcept
    {
        ++cursor.position;

        if (cursor.peek() == '#')
        {
            ++cursor.position;

            if (cursor.peek() == 'x' || cursor.peek() == 'X')
            {
                ++cursor.position;

                for (int digits = 0; cursor.peek() != ';'; ++cursor.position)
                    if (juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) cursor.peek()) < 0 || ++digits > 8)
                        break;

                // The parser steps over the character that ended the digits, even the end.
                if (cursor.atEnd())
                    return Step::reject;

                cursor.advanceCodePoint();
                return Step::carryOn;
            }

            if (cursor.peek() >= '0' && cursor.peek() <= '9')
            {
                for (int digits = 0;; cursor.advanceCodePoint())
                {
                    if (cursor.atEnd())
                        return Step::carryOn;

                    if (cursor.peek() == ';' || ++digits > 12)
                        break;
                }

                cursor.advanceCodePoint();
            }

            return Step::carryOn;
        }

        // Every named reference, known or not, ends at the next ';'.
        const auto* nameStart = cursor.position;
        const auto* semicolon = cursor.find (';');

        if (semicolon == nullptr)
            return Step::stop;

        cursor.position = semicolon + 1;

        if (inText && semicolon - nameStart >= 2 && *nameStart == '<')
            enterEntity (nameStart, semicolon);

        return Step::carryOn;
    }

    /** The name holds no ';', so no reference inside it opens another: one level to keep. */
    void enterEntity (const char* start, const char* end) noexcept
    {
        if (inEntity)
            return;

        outer = cursor;
        cursor = {start, end};
        baseDepth = depth;
        inEntity = true;
    }

    void leaveEntity() noexcept
    {
        cursor = outer;
        depth = baseDepth;
        baseDepth = 0;
        inEntity = false;
    }

    Cursor cursor;
    Cursor outer{nullptr, nullptr};
    const int maxDepth;
    int depth = 0;
    int baseDepth = 0;
    bool inEntity = false;
};
} // namespace

bool isWithin (const char* text, size_t length, int maxDepth) noexcept
{
    if (text == nullptr)
        return true;

    return Scan (text, length, maxDepth).run();
}

} // namespace XmlNesting
} // namespace Sunderix
