/*
 * Checks that XmlNesting::isWithin bounds element nesting the way JUCE's XML parser nests it.
 * Small helpers build nested texts, find the smallest bound the scan accepts, and measure the
 * depth of the tree the parser actually builds. The cases then compare the two on tricky
 * constructs, inputs the scan must refuse at any depth, points past which nothing counts, deep
 * nesting hidden in odd places, and a very deep text.
 */
#include "model/XmlNesting.h"
#include "model/StoredXml.h"
#include "plugin/SunderixAudioProcessor.h"
#include "support/SessionFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace Sunderix
{
namespace
{
bool within (const std::string& text, int maxDepth)
{
    return XmlNesting::isWithin (text.data(), text.size(), maxDepth);
}

/** The smallest bound the scan accepts the text within, or -1 above 40. */
int scannedDepth (const std::string& text)
{
    // Linear search that relies on acceptance never being lost as the bound grows. For nested (8),
    // bounds 0 to 7 fail and 8 is returned.
    for (int depth = 0; depth <= 40; ++depth)
        if (within (text, depth))
            return depth;

    return -1;
}

/** How deep JUCE's parser actually nests the elements it reads, text elements not counted. */
int parsedDepth (const juce::XmlElement& element)
{
    // A leaf returns 1 and each element adds one to its deepest non-text child. For
    // "<r><a><b/><b/></a></r>", b gives 1, a gives 2 and r gives 3.
    int deepest = 0;

    for (auto* child : element.getChildIterator())
        if (!child->isTextElement())
            deepest = juce::jmax (deepest, parsedDepth (*child));

    return deepest + 1;
}

// Wraps inner in levels copies of "<a>" and "</a>". For example, nested (2, "x") gives
// "<a><a>x</a></a>".
std::string nested (int levels, const std::string& inner = {})
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += "<a>";

    text += inner;

    for (int i = 0; i < levels; ++i)
        text += "</a>";

    return text;
}
} // namespace

TEST (XmlNesting, CountsLevelsExactlyAsJuceParsesThem)
{
    // Each text is one JUCE parses without error; where the scan reads a construct the way a
    // plain tag counter would not, the parser's own depth shows which reading is right.
    const struct
    {
        const char* what;
        std::string text;
        int depth;
    } cases[] = {
        {"a single element", "<r/>", 1},
        {"self-closing leaves count as a level", "<r><a><b/><b/></a></r>", 3},
        {"a declaration and white space", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n <r> <a/> </r> ", 2},
        {"tags inside a comment", "<r><!-- <a><a><a> </r> --><b/></r>", 2},
        {"tags inside CDATA", "<r><![CDATA[<a><a><a></r>]]><b/></r>", 2},
        {"raw '<' and '>' in quoted values", "<r x=\"<a><a><a>\" y='>'><b/></r>", 2},
        {"escaped '<' and '>' in values", "<r x=\"&lt;a&gt;&lt;a&gt;\"><b/></r>", 2},
        {"a processing instruction before an element", "<r><?pi <a><a>?><b/></r>", 2},
        {"a gap after '<'", "<r>< a>< b/></a></r>", 3},
        {"a value without quotes ends its element", "<r><a x=1><b><c/></b></r>", 3},
        {"a reference whose name starts with '<' is read as elements", "<r>&<a><b><c/></b></a>;</r>", 4},
        {"a reference running over a comment's start", "<r>&x<!--;<a><b/></a>--></r>", 3},
        {"a hexadecimal reference stepping over the closing quote", "<r x=\"&#x\" y=\"><a><b><c/></b></a><d y=\"1\"/></r>", 4},
        {"a decimal reference stepping over thirteen characters", "<r x=\"&#1" + std::string (13, '"') + "><a><b/></a></r>", 3},
        {"eight levels", nested (8), 8},
    };

    for (const auto& c : cases)
    {
        // The parser's depth serves as the reference, so each text must parse; the assertion stops
        // a null tree from being walked.
        const auto xml = juce::parseXML (juce::String::fromUTF8 (c.text.data(), (int) c.text.size()));
        ASSERT_NE (xml, nullptr) << c.what;
        EXPECT_EQ (parsedDepth (*xml), c.depth) << c.what << " (JUCE)";
        EXPECT_EQ (scannedDepth (c.text), c.depth) << c.what;
    }
}

TEST (XmlNesting, ASavedSessionIsFourLevelsDeep)
{
    juce::MemoryBlock block;
    SunderixAudioProcessor processor;
    SessionFixture::everything().applyTo (processor);
    processor.getStateInformation (block);
    // The scan gets the block minus its first 8 bytes and its last byte, while isSafeToParse gets
    // the whole block.
    const std::string text (static_cast<const char*> (block.getData()) + 8, block.getSize() - 9);

    EXPECT_EQ (scannedDepth (text), 4);
    EXPECT_TRUE (StoredXml::isSafeToParse (block.getData(), (int) block.getSize()));
}

TEST (XmlNesting, RefusesWhatNoDepthMakesSafe)
{
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"a document type declaration", "<!DOCTYPE r [<!ENTITY e \"<a><a><a>\">]><r>&e;</r>"},
        {"a document type declaration after a comment", "<!-- x --> <!DOCTYPE r><r/>"},
        {"text ending in a hexadecimal reference", "<r x=\"&#x"},
        {"text ending in hexadecimal digits", "<r>&#x4f"},
    };

    for (const auto& c : cases)
        EXPECT_FALSE (within (c.text, 64)) << c.what;
}

TEST (XmlNesting, StopsWhereTheParserStops)
{
    // Past these points the parser reads no further element, so nothing after them counts.
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty text", ""},
        {"only white space", " \n\t"},
        {"an unterminated comment", "<r><!--" + nested (100)},
        {"an unterminated CDATA section", "<r><![CDATA[" + nested (100)},
        {"a reference without a ';'", "<r>&amp" + nested (100)},
        {"a close tag running into the next tag", "<r></r" + nested (100)},
        {"a second root", "<r/>" + nested (100)},
        {"text before the root", "x" + nested (100)},
    };

    for (const auto& c : cases)
        EXPECT_TRUE (within (c.text, 2)) << c.what;
}

TEST (XmlNesting, FindsDeepNestingWhereverItHides)
{
    // deep is 40 levels: 120 characters of opening tags, then 120 of closing tags. The wrapped
    // cases reach 41 levels, for example "<r>" plus the first half of deep. This is why 41 passes
    // for every case and 30 fails.
    const auto deep = nested (40);
    const struct
    {
        const char* what;
        std::string text;
    } cases[] = {
        {"plain elements", deep},
        {"never closed", "<r>" + deep.substr (0, deep.size() / 2)},
        {"after a comment that hides close tags", "<r><!-- </r></r></r> -->" + deep + "</r>"},
        {"inside a reference's name", "<r>&" + deep + ";</r>"},
        {"after a reference that runs over a comment's start", "<r>&x<!--;" + deep + "--></r>"},
        {"after a failed child, in the parent", "<r><a>< !x" + deep + "</r>"},
        {"behind a quote a reference stepped over", "<r x=\"&#x\" y=\">" + deep + "<d y=\"1\"/></r>"},
    };

    for (const auto& c : cases)
    {
        EXPECT_FALSE (within (c.text, 30)) << c.what;
        EXPECT_TRUE (within (c.text, 41)) << c.what;
    }
}

TEST (XmlNesting, ScansAMillionLevelsInOnePass)
{
    // Seven million characters: three for each opening tag and four for each closing tag.
    const auto text = nested (1000000);
    EXPECT_FALSE (within (text, StoredXml::maxNestingDepth));
    EXPECT_TRUE (within (text, 1000000));
}
} // namespace Sunderix
