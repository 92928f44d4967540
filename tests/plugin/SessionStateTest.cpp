/*
 * Tests the saved session block: its byte layout, what a restore takes from it, and what it leaves
 * alone. Each test builds a processor from a SessionFixture, saves it to a block, often edits that
 * block as an XML document, restores it into another processor, and then compares an
 * ObservableState capture, the envelope points, the label or the shape weights. The helpers
 * convert in both directions between blocks and documents, so a test can change one element or
 * attribute and wrap the result again. Several tests feed damaged blocks and expect nothing to
 * change, or expect every value to stay inside its range.
 */
#include "model/ParameterTable.h"
#include "plugin/SunderixAudioProcessor.h"
#include "support/ObservableState.h"
#include "support/ProcessorInspector.h"
#include "support/SessionFixture.h"
#include "support/SharedFloats.h"
#include "support/SilentBlock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Sunderix
{
namespace
{
// Element and attribute names are spelled out here on purpose: saved projects depend on them.

std::unique_ptr<SunderixAudioProcessor> makeProcessor (const SessionFixture& fixture)
{
    // Built on the heap so a test can pick either a fresh instance or a fixture-filled one behind
    // the same pointer type.
    auto processor = std::make_unique<SunderixAudioProcessor>();
    fixture.applyTo (*processor);
    return processor;
}

juce::MemoryBlock savedBlockOf (const SessionFixture& fixture)
{
    // The temporary processor lives until the end of this full expression, so the save finishes
    // before it is destroyed.
    return save (*makeProcessor (fixture));
}

std::unique_ptr<juce::XmlElement> documentOf (const juce::MemoryBlock& block)
{
    // JUCE returns nullptr here when the header or the text does not hold a document, so callers
    // that dereference the result need a valid block.
    return juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
}

juce::MemoryBlock blockOf (const juce::XmlElement& document)
{
    juce::MemoryBlock block;
    // copyXmlToBinary writes the same header, text and terminating zero that
    // WritesTheBinaryXmlWrapperAroundOneLineOfXml checks, so edited documents go back in the
    // format a real save uses.
    juce::AudioProcessor::copyXmlToBinary (document, block);
    return block;
}

/** A block with a chosen header in front of the given text (and no terminating zero). */
juce::MemoryBlock blockWithHeader (juce::uint32 magic, juce::uint32 lengthField, const juce::MemoryBlock& text)
{
    // MemoryOutputStream writes each int with its lowest byte first, which matches the header
    // layout checked below, so any magic and length can be set independently of the text that
    // follows.
    juce::MemoryOutputStream out;
    out.writeInt ((int) magic);
    out.writeInt ((int) lengthField);
    // Callers that want a terminating zero pass it as part of text; the length field stays
    // whatever they chose, so it can disagree with the bytes actually present.
    out.write (text.getData(), text.getSize());
    return out.getMemoryBlock();
}

juce::MemoryBlock textOf (const juce::String& text)
{
    // Copies the UTF-8 bytes without the string's terminating zero, so blocks built from it end
    // exactly at the last character.
    return {text.toRawUTF8(), text.getNumBytesAsUTF8()};
}

// Written through blockWithHeader, its four bytes come out lowest first, the order
// WritesTheBinaryXmlWrapperAroundOneLineOfXml expects in bytes 0 to 3.
constexpr juce::uint32 magic = 0x21324356;

juce::MemoryBlock withLengthField (juce::MemoryBlock block, juce::uint32 lengthField)
{
    // Bytes 4 to 7 hold the length lowest byte first; swapping on big-endian hosts gives that
    // layout on any machine. The block is taken by value, so the caller's copy is untouched.
    const auto bytes = juce::ByteOrder::swapIfBigEndian (lengthField);
    block.copyFrom (&bytes, 4, 4);
    return block;
}

// Sets every PARAM whose id matches; an id that is not present leaves the document as it was, with
// no error.
void setParameterValue (juce::XmlElement& document, const char* id, const juce::String& value)
{
    for (auto* param : document.getChildWithTagNameIterator ("PARAM"))
        if (param->getStringAttribute ("id") == id)
            param->setAttribute ("value", value);
}

// Gives the first SpectralShape, or nullptr when there is no SpectralShapers element or it is
// empty; the tests that use it dereference the result at once, so they rely on a saved shape being
// there.
juce::XmlElement* shapeOf (juce::XmlElement& document)
{
    auto* shapers = document.getChildByName ("SpectralShapers");
    return shapers != nullptr ? shapers->getFirstChildElement() : nullptr;
}

// Pairs come in the envelope's own point order, so comparing them with an expected list also
// checks the order.
std::vector<std::pair<float, float>> envelopeOf (SunderixAudioProcessor& processor)
{
    std::vector<std::pair<float, float>> points;

    for (const auto& point : processor.getGainEnvelope().getPoints())
        points.emplace_back (point.time, point.gain);

    return points;
}

// Flattens the weight table into a vector so that two tables can be compared with one EXPECT_EQ.
std::vector<float> activeWeights (const ShapeWeightTable::Weights& weights)
{
    return SunderixTest::valuesOf (weights);
}

// Names come in the element's stored order, so the tests that compare them to a list also fix the
// order in which a save writes attributes.
std::vector<juce::String> attributeNamesOf (const juce::XmlElement& element)
{
    std::vector<juce::String> names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.push_back (element.getAttributeName (i));

    return names;
}

/** A session that every test below can tell apart from the "everything" one: one node,
    a three-point envelope, another label, and the default parameters.
*/
SessionFixture otherSession()
{
    // One Bell node at 5000 Hz, 7 dB, q 3, and an envelope whose last point at 200 matches its
    // stored length 200, so a restore of it needs no stretching.
    return {"",
            {},
            {{5000.0f, 7.0f, 3.0f, ShapeFilterType::Bell}},
            {{0.0f, 0.5f}, {100.0f, 0.0f}, {200.0f, 0.5f}},
            200.0f,
            "Other"};
}

float plainValue (SunderixAudioProcessor& processor, const char* id)
{
    // Reads the atomic raw value, which is in the parameter's own units (for example -12 to 12 for
    // outputGain), not the normalised 0 to 1.
    return processor.getParameters().getRawParameterValue (id)->load();
}
} // namespace

TEST (SessionState, WritesTheBinaryXmlWrapperAroundOneLineOfXml)
{
    const auto& fixture = SessionFixture::everything();
    const auto block = savedBlockOf (fixture);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    const auto size = block.getSize();
    // A valid block needs at least 8 header bytes, a terminating zero and some text, so anything
    // of 9 bytes or fewer cannot hold a document.
    ASSERT_GT (size, 9u);

    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length is read lowest byte first and must equal size - 9: it counts the text only, not
    // the 8 header bytes or the final zero.
    EXPECT_EQ ((size_t) bytes[4] | (size_t) bytes[5] << 8 | (size_t) bytes[6] << 16 | (size_t) bytes[7] << 24, size - 9);
    EXPECT_EQ (bytes[size - 1], 0);

    const std::string text (reinterpret_cast<const char*> (bytes + 8), size - 9);
    // strlen stops at the first zero byte, so if it equals the text size, the only zero is the
    // terminator that was cut off above.
    EXPECT_EQ (std::strlen (text.c_str()), text.size()) << "a zero byte inside the text";
    EXPECT_EQ (text.find ('\n'), std::string::npos);
    EXPECT_EQ (text.find ('\r'), std::string::npos);
    // rfind with position 0 can only match at the start, so this checks that the text begins with
    // the declaration and the root tag separated by one space.
    EXPECT_EQ (text.rfind ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Parameters>", 0), 0u) << text.substr (0, 80);

    const auto document = juce::parseXML (juce::String::fromUTF8 (text.c_str(), (int) text.size()));
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (document->hasTagName ("Parameters"));
    EXPECT_EQ (document->getNumAttributes(), 0);
    // The root holds every parameter as PARAM first, then exactly three section elements in a
    // fixed order; the indices used below depend on that order.
    ASSERT_EQ (document->getNumChildElements(), numParameters + 3);

    std::set<juce::String> ids;

    for (int i = 0; i < numParameters; ++i)
    {
        const auto* param = document->getChildElement (i);
        ASSERT_TRUE (param->hasTagName ("PARAM")) << i;
        EXPECT_EQ (attributeNamesOf (*param), (std::vector<juce::String>{"id", "value"})) << i;
        ids.insert (param->getStringAttribute ("id"));
    }

    std::set<juce::String> expectedIds;

    for (const auto& parameter : ObservableState::capture (*makeProcessor (fixture)).parameters)
        expectedIds.insert (parameter.id);

    EXPECT_EQ (ids, expectedIds);
    // 350 is the envelopeLengthMs value everything() sets, and the GainEnvelope length below must
    // repeat it.
    EXPECT_DOUBLE_EQ (document->getChildByAttribute ("id", "envelopeLengthMs")->getDoubleAttribute ("value"), 350.0);

    const auto* shapers = document->getChildElement (numParameters);
    ASSERT_TRUE (shapers->hasTagName ("SpectralShapers"));
    EXPECT_EQ (shapers->getNumAttributes(), 0);
    ASSERT_EQ (shapers->getNumChildElements(), 1);
    const auto* shape = shapers->getFirstChildElement();
    EXPECT_TRUE (shape->hasTagName ("SpectralShape"));
    EXPECT_EQ (attributeNamesOf (*shape), std::vector<juce::String>{"inputIndex"});
    EXPECT_EQ (shape->getStringAttribute ("inputIndex"), "0");
    // everything() holds six shape nodes; each saved Point is compared with the fixture node at
    // the same index.
    ASSERT_EQ (shape->getNumChildElements(), 6);

    for (int i = 0; i < 6; ++i)
    {
        const auto* point = shape->getChildElement (i);
        const auto& node = fixture.nodes[(size_t) i];
        EXPECT_TRUE (point->hasTagName ("Point"));
        EXPECT_EQ (attributeNamesOf (*point), (std::vector<juce::String>{"frequency", "gainDb", "q", "filterType"}));
        EXPECT_EQ ((float) point->getDoubleAttribute ("frequency"), node.frequency) << i;
        EXPECT_EQ ((float) point->getDoubleAttribute ("gainDb"), node.gainDb) << i;
        EXPECT_EQ ((float) point->getDoubleAttribute ("q"), node.q) << i;
        // The type is an integer in the text, never "1.0".
        EXPECT_EQ (point->getStringAttribute ("filterType"), juce::String ((int) node.filterType)) << i;
    }

    const auto* envelope = document->getChildElement (numParameters + 1);
    ASSERT_TRUE (envelope->hasTagName ("GainEnvelope"));
    EXPECT_EQ (attributeNamesOf (*envelope), std::vector<juce::String>{"length"});
    // The envelope is saved at the length of the parameter, so both carry 350 here.
    EXPECT_DOUBLE_EQ (envelope->getDoubleAttribute ("length"), 350.0);
    ASSERT_EQ (envelope->getNumChildElements(), (int) fixture.envelopePoints.size());

    for (int i = 0; i < envelope->getNumChildElements(); ++i)
    {
        const auto* point = envelope->getChildElement (i);
        EXPECT_TRUE (point->hasTagName ("Point"));
        EXPECT_EQ (attributeNamesOf (*point), (std::vector<juce::String>{"time", "gain"}));
        EXPECT_EQ ((float) point->getDoubleAttribute ("time"), fixture.envelopePoints[(size_t) i].time) << i;
        EXPECT_EQ ((float) point->getDoubleAttribute ("gain"), fixture.envelopePoints[(size_t) i].gain) << i;
    }

    const auto* labels = document->getChildElement (numParameters + 2);
    ASSERT_TRUE (labels->hasTagName ("SidechainLabels"));
    // Only label0 is written for the single sidechain input, and the element has no children.
    EXPECT_EQ (attributeNamesOf (*labels), std::vector<juce::String>{"label0"});
    EXPECT_EQ (labels->getStringAttribute ("label0"), "Kick Bus");
    EXPECT_EQ (labels->getNumChildElements(), 0);
}

TEST (SessionState, SavingChangesNothing)
{
    auto processor = makeProcessor (SessionFixture::everything());
    // The capture is taken before the first save so that any side effect of saving on parameters,
    // nodes, envelope or label would show as a difference.
    const auto before = ObservableState::capture (*processor);
    const auto first = save (*processor);

    EXPECT_EQ (ObservableState::capture (*processor).differencesFrom (before), "");
    // Two saves in a row must give identical bytes, so a save must not depend on state it changes
    // itself.
    EXPECT_EQ (save (*processor), first);
}

TEST (SessionState, RoundTripInAFreshInstanceReproducesEverythingAndRescalesTheEnvelope)
{
    auto source = makeProcessor (SessionFixture::everything());

    // An envelope saved with another length than "envelopeLengthMs" (350) is stretched to it.
    auto storedEnvelope = SessionFixture::everything();
    storedEnvelope.envelopePoints = {{0.0f, 1.0f}, {12.0f, 0.0f}, {60.0f, 0.5f}, {120.0f, 1.0f}};
    storedEnvelope.envelopeLength = 120.0f;
    // Loaded straight into the envelope after applyTo, so the stored length of 120 differs from
    // envelopeLengthMs of 350 and the restore has to stretch it.
    source->getGainEnvelope().fromValueTree (storedEnvelope.storedEnvelope());

    const auto block = save (*source);
    SunderixAudioProcessor restored;
    restore (restored, block);

    // Parameters, nodes and label come back bit for bit; the envelope is checked below.
    auto expected = ObservableState::capture (*source);
    auto actual = ObservableState::capture (restored);
    EXPECT_EQ (actual.label, "Kick Bus");
    // The envelope fields are cleared on both sides, so differencesFrom compares only parameters,
    // nodes and label here.
    expected.envelopePoints = actual.envelopePoints = {};
    expected.envelopeLength = actual.envelopeLength = 0.0f;
    EXPECT_EQ (actual.differencesFrom (expected), "");

    // Each time scales by 350 / 120: 12 becomes 35, 60 becomes 175 and 120 becomes 350. The gains
    // stay exact, so only the times get a tolerance.
    const std::vector<std::pair<float, float>> stretched{{0.0f, 1.0f}, {35.0f, 0.0f}, {175.0f, 0.5f}, {350.0f, 1.0f}};
    const auto points = envelopeOf (restored);
    ASSERT_EQ (points.size(), stretched.size());

    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].first, stretched[i].first, 1.0e-3f) << i;
        EXPECT_EQ (points[i].second, stretched[i].second) << i;
    }

    // The restored length is the parameter's 350, not the 120 saved with the envelope.
    EXPECT_EQ (restored.getGainEnvelope().getLength(), 350.0f);
}

TEST (SessionState, IgnoresAMalformedBlockWithoutChangingAnything)
{
    // Every bad block is derived from a valid block of another session, so accepting any part
    // of one would show.
    const auto valid = savedBlockOf (otherSession());
    // The text sits between the 8 header bytes and the final zero, so it starts at offset 8 and is
    // size - 9 bytes long.
    const auto validText = juce::String::fromUTF8 (static_cast<const char*> (valid.getData()) + 8, (int) valid.getSize() - 9);
    const auto textLength = (juce::uint32) valid.getSize() - 9;

    std::vector<std::pair<std::string, juce::MemoryBlock>> cases;
    cases.emplace_back ("no bytes at all", juce::MemoryBlock());

    // Sizes 1 to 8 cut the block anywhere inside the header, before any text.
    for (size_t size = 1; size <= 8; ++size)
        cases.emplace_back (std::to_string (size) + " bytes", juce::MemoryBlock (valid.getData(), size));

    for (size_t i = 0; i < 4; ++i)
    {
        auto block = valid;
        // Flipping one bit in one magic byte keeps the rest of the block valid, so only the magic
        // check can reject it.
        block[i] = (char) (block[i] ^ 0x20);
        cases.emplace_back ("magic byte " + std::to_string (i) + " changed", block);
    }

    cases.emplace_back ("magic byte-swapped", blockWithHeader (juce::ByteOrder::swap (magic), textLength, textOf (validText)));
    cases.emplace_back ("length field 0", withLengthField (valid, 0));
    // Read as a signed 32-bit number this field is negative, while its low bits still give the
    // true length.
    cases.emplace_back ("length field with the top bit set", withLengthField (valid, 0x80000000u | textLength));
    cases.emplace_back ("length field all ones", withLengthField (valid, 0xffffffffu));
    cases.emplace_back ("text that is not XML", blockWithHeader (magic, 15, textOf ("not XML at all!")));
    cases.emplace_back ("only an XML declaration", blockWithHeader (magic, 38, textOf ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")));
    // Half the block loses the closing tags and the terminating zero, while the length field still
    // claims the full text.
    cases.emplace_back ("text cut off in the middle", juce::MemoryBlock (valid.getData(), valid.getSize() / 2));
    // The field now covers only the first half of a text that is otherwise whole, so the text is
    // cut off by the length alone.
    cases.emplace_back ("length field cutting the text short", withLengthField (valid, textLength / 2));

    // Each name differs from Parameters only by case, by a suffix or entirely, while the PARAM
    // children stay valid, so the root name must match exactly.
    for (const auto* root : {"State", "parameters", "PARAMETERS", "Parameters2"})
    {
        auto document = documentOf (valid);
        document->setTagName (root);
        cases.emplace_back (std::string ("root element ") + root + " holding valid PARAM children", blockOf (*document));
    }

    for (const auto& [what, block] : cases)
    {
        // The target is filled from everything(), which differs from otherSession in every part,
        // so taking any piece of the bad block would show up in the capture.
        auto target = makeProcessor (SessionFixture::everything());
        const auto before = ObservableState::capture (*target);

        restore (*target, block);

        EXPECT_EQ (ObservableState::capture (*target).differencesFrom (before), "") << what;
    }
}

/** Restores each text, wrapped with its length and a terminating zero and nothing after them,
    into a session and expects nothing to change.
*/
template <size_t numTexts>
void expectEachTextChangesNothing (const char* const (&texts)[numTexts])
{
    // Each text gets a fresh everything() target, so one text cannot affect the result of another.
    for (size_t i = 0; i < numTexts; ++i)
    {
        const auto* text = texts[i];
        const auto length = std::strlen (text);
        auto target = makeProcessor (SessionFixture::everything());
        const auto before = ObservableState::capture (*target);

        // The length field leaves out the zero, but the block holds length + 1 bytes, taking the
        // literal's terminator, just as a real save ends.
        restore (*target, blockWithHeader (magic, (juce::uint32) length, juce::MemoryBlock (text, length + 1)));

        EXPECT_EQ (ObservableState::capture (*target).differencesFrom (before), "") << "text " << i;
    }
}

TEST (SessionState, IgnoresTextThatIsNotUtf8WithoutReadingPastTheBlock)
{
    // A damaged project can hold any bytes. A lead byte of a long sequence near the end must
    // not carry the XML parser past the text; run under AddressSanitizer to see a stray read.
    const char* const texts[] = {
        "<P>\xff",
        "<Parameters>\xf8",
        "<Parameters>\xe2\x80",
        "<Parameters label0=\"\xfe",
        "<Parameters>&\xff",
    };

    // Every text stops right after the awkward bytes, so a parser that trusted a lead byte would
    // have to read beyond the block.
    expectEachTextChangesNothing (texts);
}

TEST (SessionState, RefusesAProcessingInstructionInsideTheDocument)
{
    // JUCE's parser loops for ever, growing, on an instruction followed by text inside an
    // element; a session never holds one, so such a block is refused before it is parsed.
    const char* const texts[] = {
        "<Parameters><?x?>a</Parameters>",
        "<?xml version=\"1.0\"?> <Parameters><PARAM id=\"outputGain\" value=\"3\"/><?pi?>text</Parameters>",
        "<?xml version=\"1.0\"",
    };

    // The last text is a declaration that never closes, with no root element after it.
    expectEachTextChangesNothing (texts);
}

TEST (SessionState, KeepsTheShapeWhenTheBlockHasNoneForInputZero)
{
    const auto valid = savedBlockOf (otherSession());

    // Each lambda is called at once, so the three blocks are built once and shared by the cases
    // below.
    const auto withoutShapers = [&]
    {
        auto document = documentOf (valid);
        document->removeChildElement (document->getChildByName ("SpectralShapers"), true);
        return blockOf (*document);
    }();

    const auto forInputOne = [&]
    {
        auto document = documentOf (valid);
        // The only shape is moved to input 1, so no shape is left for input 0.
        shapeOf (*document)->setAttribute ("inputIndex", 1);
        return blockOf (*document);
    }();

    // Only the first shape is looked at, even when a later one is for input 0.
    const auto inputOneFirst = [&]
    {
        auto document = documentOf (valid);
        auto* shapers = document->getChildByName ("SpectralShapers");
        // The copy is taken before the first shape is changed, so it keeps inputIndex 0 and is
        // added after a shape for input 1.
        auto* second = new juce::XmlElement (*shapers->getFirstChildElement());
        shapers->getFirstChildElement()->setAttribute ("inputIndex", 1);
        shapers->addChildElement (second);
        return blockOf (*document);
    }();

    const std::pair<const char*, const juce::MemoryBlock*> cases[] = {
        {"no SpectralShapers", &withoutShapers},
        {"a shape for input 1", &forInputOne},
        {"a shape for input 1 before one for input 0", &inputOneFirst},
    };

    for (const auto& [what, block] : cases)
    {
        auto target = makeProcessor (SessionFixture::everything());
        const auto before = ObservableState::capture (*target);
        const auto weightsBefore = activeWeights (target->getShapeWeights().getActive());

        restore (*target, *block);

        // Differences in parameters, envelope and label are expected, since the block comes from
        // otherSession; only a difference that mentions a node would mean the shape changed.
        EXPECT_EQ (ObservableState::capture (*target).differencesFrom (before).find ("node"), std::string::npos) << what;
        EXPECT_EQ (activeWeights (target->getShapeWeights().getActive()), weightsBefore) << what;
        // The rest of the block was applied.
        EXPECT_EQ (target->getSidechainLabel(), "Other") << what;
        // otherSession sets no parameters, so outputGain returns to 0 from the value everything()
        // had given it, which shows that the parameters of the block were applied.
        EXPECT_EQ (plainValue (*target, "outputGain"), 0.0f) << what;
    }
}

TEST (SessionState, RestoresOnlyTheFirstOfTwoShapes)
{
    auto document = documentOf (savedBlockOf (otherSession()));
    auto* shapers = document->getChildByName ("SpectralShapers");
    auto secondShape = documentOf (savedBlockOf (SessionFixture::everything()));
    // The second shape is everything()'s six-node shape, with inputIndex 0 like the first, so only
    // its position decides whether it is ignored.
    shapers->addChildElement (new juce::XmlElement (*shapeOf (*secondShape)));
    ASSERT_EQ (shapers->getNumChildElements(), 2);

    auto target = makeProcessor (SessionFixture::everything());
    restore (*target, blockOf (*document));

    const auto nodes = ObservableState::capture (*target).nodes;
    // A single node with otherSession's values means the first shape was taken and the six-node
    // one was skipped.
    ASSERT_EQ (nodes.size(), 1u);
    EXPECT_EQ (nodes[0].frequency, 5000.0f);
    EXPECT_EQ (nodes[0].gainDb, 7.0f);
    EXPECT_EQ (nodes[0].q, 3.0f);
    EXPECT_EQ (nodes[0].filterType, ShapeFilterType::Bell);
}

TEST (SessionState, WithoutAnEnvelopeRestoresTheDefaultCurveStretchedToTheLengthParameter)
{
    const struct
    {
        const SessionFixture& source;
        std::vector<std::pair<float, float>> expectedPoints;
        float expectedLength;
    } cases[] = {
        {SessionFixture::all()[0], {{0.0f, 1.0f}, {2.0f, 0.0f}, {20.0f, 0.0f}, {200.0f, 1.0f}}, 200.0f},
        {SessionFixture::everything(), {{0.0f, 1.0f}, {3.5f, 0.0f}, {35.0f, 0.0f}, {350.0f, 1.0f}}, 350.0f},
    };

    for (const auto& c : cases)
    {
        auto document = documentOf (savedBlockOf (c.source));
        // The GainEnvelope element is removed, so the curve must come from the default and the
        // length from the block's envelopeLengthMs.
        document->removeChildElement (document->getChildByName ("GainEnvelope"), true);

        // The target starts with otherSession's three-point envelope, so keeping it instead of
        // rebuilding the default would fail the point count.
        auto target = makeProcessor (otherSession());
        restore (*target, blockOf (*document));

        const auto points = envelopeOf (*target);
        ASSERT_EQ (points.size(), c.expectedPoints.size()) << c.source.fileName;

        for (size_t i = 0; i < points.size(); ++i)
        {
            EXPECT_NEAR (points[i].first, c.expectedPoints[i].first, 1.0e-4f) << c.source.fileName << " " << i;
            EXPECT_EQ (points[i].second, c.expectedPoints[i].second) << c.source.fileName << " " << i;
        }

        EXPECT_EQ (target->getGainEnvelope().getLength(), c.expectedLength) << c.source.fileName;
    }
}

TEST (SessionState, TheLabelFollowsSidechainLabels)
{
    const auto valid = savedBlockOf (otherSession());

    // Each call parses a new copy of valid, so the edits made by one case never leak into another.
    const auto withLabels = [&] (std::function<void (juce::XmlElement&)> change)
    {
        auto document = documentOf (valid);
        change (*document->getChildByName ("SidechainLabels"));
        return blockOf (*document);
    };

    const auto withoutLabels = [&]
    {
        auto document = documentOf (valid);
        document->removeChildElement (document->getChildByName ("SidechainLabels"), true);
        return blockOf (*document);
    }();

    const struct
    {
        const char* what;
        juce::MemoryBlock block;
        bool freshTarget;
        const char* expected;
    } cases[] = {
        {"label0 present", valid, false, "Other"},
        {"label0 empty", withLabels ([] (auto& e)
                                     { e.setAttribute ("label0", ""); }),
         false,
         ""},
        {"no label0", withLabels ([] (auto& e)
                                  { e.removeAttribute ("label0"); }),
         false,
         "1"},
        {"only label1", withLabels ([] (auto& e)
                                    { e.removeAttribute ("label0"); e.setAttribute ("label1", "Snare"); }),
         false,
         "1"},
        {"no SidechainLabels", withoutLabels, false, "Kick Bus"},
        {"no SidechainLabels, fresh instance", withoutLabels, true, "SC"},
    };

    for (const auto& c : cases)
    {
        auto target = c.freshTarget ? std::make_unique<SunderixAudioProcessor>() : makeProcessor (SessionFixture::everything());
        restore (*target, c.block);
        EXPECT_EQ (target->getSidechainLabel(), c.expected) << c.what;
        // Every case still restores otherSession's single node, so the label rules do not block
        // the rest of the block.
        EXPECT_EQ (target->getSpectralShape().getNumPoints(), 1) << c.what;
    }
}

TEST (SessionState, ALengthFieldBeyondTheBlockParsesTheBytesPresent)
{
    const auto valid = savedBlockOf (SessionFixture::everything());
    const auto textLength = (juce::uint32) valid.getSize() - 9;

    // Each field is larger than the text present; 0x7fffffff is the largest positive signed 32-bit
    // value.
    for (const auto lengthField : {textLength + 1, textLength + 1000, 0x7fffffffu})
    {
        // The block is allocated to its exact size, so a read past it is a sanitizer error.
        const auto block = withLengthField (valid, lengthField);
        SunderixAudioProcessor target;
        restore (target, block);
        // Every field beyond the block still yields the whole everything() session, so only the
        // bytes present are read.
        SessionFixture::everything().expectHeldBy (target);
    }

    // Without the terminating zero the text present is still the whole document.
    SunderixAudioProcessor target;
    // The last byte, the zero, is dropped and the field points one past the end, so the text runs
    // exactly to the end of the block.
    const auto unterminated = withLengthField (juce::MemoryBlock (valid.getData(), valid.getSize() - 1), textLength + 1);
    restore (target, unterminated);
    SessionFixture::everything().expectHeldBy (target);
}

TEST (SessionState, ClampsAStoredParameterValueIntoItsRange)
{
    const struct
    {
        const char* id;
        const char* stored;
        float expectedPlain, expectedNormalised;
    } cases[] = {
        {"outputGain", "20", 12.0f, 1.0f},
        {"outputGain", "-40", -12.0f, 0.0f},
        {"envelopeLengthMs", "5000", 1000.0f, 1.0f},
        {"input0_releaseShape", "9", 5.0f, 1.0f},
        {"input0_lpFreq", "3", 20.0f, 0.0f},
    };

    for (const auto& c : cases)
    {
        // all()[0] gives the base document; only the one PARAM under test is changed each time.
        auto document = documentOf (savedBlockOf (SessionFixture::all()[0]));
        setParameterValue (*document, c.id, c.stored);

        SunderixAudioProcessor target;
        restore (target, blockOf (*document));

        EXPECT_EQ (plainValue (target, c.id), c.expectedPlain) << c.id << " = " << c.stored;
        // getValue is the normalised 0 to 1 value, so this checks the clamp also reached the
        // parameter object and not just the raw atomic.
        EXPECT_EQ (target.getParameters().getParameter (c.id)->getValue(), c.expectedNormalised) << c.id << " = " << c.stored;
    }
}

TEST (SessionState, KeepsNonFiniteAndExtremeStoredNumbersOutOfTheModels)
{
    // JUCE reads "nan", "inf" and overflowing exponents as such; a damaged project must still
    // leave every value usable by the engines.
    const struct
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
    } cases[] = {
        {"outputGain nan", [] (auto& d)
         { setParameterValue (d, "outputGain", "nan"); }},
        {"envelopeTriggerDb -nan", [] (auto& d)
         { setParameterValue (d, "envelopeTriggerDb", "-nan"); }},
        {"pumpEnabled nan", [] (auto& d)
         { setParameterValue (d, "pumpEnabled", "nan"); }},
        {"input0_releaseShape nan", [] (auto& d)
         { setParameterValue (d, "input0_releaseShape", "nan"); }},
        {"envelopeLengthMs inf", [] (auto& d)
         { setParameterValue (d, "envelopeLengthMs", "inf"); }},
        {"input0_lookahead 1e400", [] (auto& d)
         { setParameterValue (d, "input0_lookahead", "1e400"); }},
        {"node values nan, inf, -inf", [] (auto& d)
         {
             auto* point = shapeOf (d)->getFirstChildElement();
             point->setAttribute ("frequency", "nan");
             point->setAttribute ("q", "inf");
             point->setAttribute ("gainDb", "-inf");
         }},
        {"envelope length inf", [] (auto& d)
         { d.getChildByName ("GainEnvelope")->setAttribute ("length", "inf"); }},
        {"envelope length nan", [] (auto& d)
         { d.getChildByName ("GainEnvelope")->setAttribute ("length", "nan"); }},
        {"envelope length 1e-40", [] (auto& d)
         { d.getChildByName ("GainEnvelope")->setAttribute ("length", "1e-40"); }},
        {"envelope length 1e-37", [] (auto& d)
         { d.getChildByName ("GainEnvelope")->setAttribute ("length", "1e-37"); }},
        {"envelope length -0", [] (auto& d)
         { d.getChildByName ("GainEnvelope")->setAttribute ("length", "-0"); }},
    };

    for (const auto& c : cases)
    {
        // Each case edits a fresh document from everything(), so every case changes only its own
        // value.
        auto document = documentOf (savedBlockOf (SessionFixture::everything()));
        c.change (*document);

        SunderixAudioProcessor target;
        restore (target, blockOf (*document));
        const auto state = ObservableState::capture (target);

        for (const auto& parameter : state.parameters)
        {
            // The check is written so that a NaN, which fails every comparison, also fails it.
            EXPECT_TRUE (parameter.plainValue >= parameter.rangeStart && parameter.plainValue <= parameter.rangeEnd)
                << c.what << ": " << parameter.id << " = " << parameter.plainValue;
            EXPECT_TRUE (parameter.normalisedValue >= 0.0f && parameter.normalisedValue <= 1.0f)
                << c.what << ": " << parameter.id << " normalised to " << parameter.normalisedValue;
        }

        for (const auto& node : state.nodes)
            EXPECT_TRUE (node.frequency >= 20.0f && node.frequency <= 20000.0f && node.gainDb >= 0.0f && node.gainDb <= 12.0f && node.q >= 0.1f && node.q <= 10.0f)
                << c.what << ": node " << node.frequency << " Hz, " << node.gainDb << " dB, q " << node.q;

        EXPECT_TRUE (std::isfinite (state.envelopeLength) && state.envelopeLength > 0.0f) << c.what << ": length " << state.envelopeLength;

        for (const auto& point : state.envelopePoints)
            EXPECT_TRUE (point.time >= 0.0f && point.time <= state.envelopeLength && point.gain >= 0.0f && point.gain <= 1.0f)
                << c.what << ": envelope point (" << point.time << ", " << point.gain << ") with length " << state.envelopeLength;
    }
}

TEST (SessionState, ReadsNumbersWithOverlongExponents)
{
    // Reading "1e9999999999" must neither overflow an integer (run under
    // UndefinedBehaviorSanitizer to see it) nor leave a value outside its range.
    auto document = documentOf (savedBlockOf (SessionFixture::everything()));
    setParameterValue (*document, "outputGain", "1e9999999999");
    document->getChildByName ("GainEnvelope")->setAttribute ("length", "1e-9999999999");
    // 4294967296 is 2^32, one past the largest 32-bit unsigned value.
    shapeOf (*document)->getFirstChildElement()->setAttribute ("frequency", "2e4294967296");

    SunderixAudioProcessor target;
    restore (target, blockOf (*document));

    const auto outputGain = plainValue (target, "outputGain");
    EXPECT_TRUE (outputGain >= -12.0f && outputGain <= 12.0f) << outputGain;
    EXPECT_TRUE (std::isfinite (target.getGainEnvelope().getLength()));
    // The node frequency must stay within 20 to 20000 Hz even though the stored number overflows a
    // float.
    const auto frequency = target.getSpectralShape().getPoint (0).frequency;
    EXPECT_TRUE (frequency >= 20.0f && frequency <= 20000.0f) << frequency;
}

TEST (SessionState, HandsAnUnknownChildOfTheRootToTheParameterTree)
{
    auto document = documentOf (savedBlockOf (SessionFixture::everything()));
    auto* extra = new juce::XmlElement ("Extra");
    extra->setAttribute ("foo", "bar");
    extra->addChildElement (new juce::XmlElement ("Point"));
    // Index 3 places the unknown element among the PARAM children, not after them; a stray
    // SpectralShape is also added at the very end of the root.
    document->insertChildElement (extra, 3);
    document->addChildElement (new juce::XmlElement ("SpectralShape"));

    auto target = makeProcessor (otherSession());
    restore (*target, blockOf (*document));

    // The unknown elements do not stop the known sections from being restored in full.
    SessionFixture::everything().expectHeldBy (*target);
    const auto& tree = target->getParameters().state;
    EXPECT_EQ (tree.getChildWithName ("Extra").getProperty ("foo"), "bar");
    EXPECT_EQ (tree.getChildWithName ("Extra").getNumChildren(), 1);
    EXPECT_TRUE (tree.getChildWithName ("SpectralShape").isValid());
    // The three known sections are read into the models and are not kept in the parameter tree,
    // while unknown children are kept there.
    EXPECT_FALSE (tree.getChildWithName ("SpectralShapers").isValid());
    EXPECT_FALSE (tree.getChildWithName ("GainEnvelope").isValid());
    EXPECT_FALSE (tree.getChildWithName ("SidechainLabels").isValid());

    // It travels with the parameters into the next save, which still restores.
    const auto again = save (*target);
    const auto resaved = documentOf (again);
    ASSERT_NE (resaved, nullptr);
    EXPECT_NE (resaved->getChildByName ("Extra"), nullptr);
    // A save writes the three known sections as the last three children, after the parameter tree
    // and any unknown elements it holds, so SpectralShapers sits at count - 3.
    EXPECT_EQ (resaved->getChildElement (resaved->getNumChildElements() - 3)->getTagName(), "SpectralShapers");

    SunderixAudioProcessor another;
    restore (another, again);
    SessionFixture::everything().expectHeldBy (another);
}

TEST (SessionState, RestoreRefreshesTheShapeWeightsTheEngineReads)
{
    SunderixAudioProcessor processor;
    // One 1.0 per bin is the neutral weight of a processor with no shape applied.
    const std::vector<float> neutral ((size_t) shapeNumBins, 1.0f);
    ASSERT_EQ (activeWeights (processor.getShapeWeights().getActive()), neutral);

    restore (processor, savedBlockOf (SessionFixture::everything()));
    const auto restoredWeights = activeWeights (processor.getShapeWeights().getActive());
    // The table the engine reads must equal the weights the shape model computes.
    EXPECT_EQ (restoredWeights, activeWeights (processor.getSpectralShape().getActiveWeights()));
    // The 12 dB bell at 1000 Hz: bin 46 at 44.1 kHz lies 6 Hz below it.
    EXPECT_NEAR (restoredWeights[46], 0.251f, 0.01f);

    // A block whose shape is not applied leaves the table alone.
    auto forInputOne = documentOf (savedBlockOf (otherSession()));
    shapeOf (*forInputOne)->setAttribute ("inputIndex", 1);
    // The shape is for input 1, so it is not applied and the table must keep the weights from the
    // previous restore.
    restore (processor, blockOf (*forInputOne));
    EXPECT_EQ (activeWeights (processor.getShapeWeights().getActive()), restoredWeights);

    // An empty shape makes the table neutral again.
    restore (processor, savedBlockOf (SessionFixture::all()[0]));
    EXPECT_EQ (activeWeights (processor.getShapeWeights().getActive()), neutral);
}

TEST (SessionState, RestoreWhilePreparedRefreshesTheShapeWeightsForTheCurrentRate)
{
    SunderixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    restore (processor, savedBlockOf (SessionFixture::everything()));

    // The restore uses the rate set by prepareToPlay, 48 kHz, not the 44.1 kHz the unprepared test
    // above uses.
    EXPECT_EQ (processor.getSpectralShape().getSampleRate(), 48000.0);
    const auto weights = activeWeights (processor.getShapeWeights().getActive());
    EXPECT_EQ (weights, activeWeights (processor.getSpectralShape().getActiveWeights()));
    // At 48 kHz the bell's centre falls between bins 42 (984 Hz) and 43 (1008 Hz).
    EXPECT_NEAR (weights[43], 0.251f, 0.01f);
    processor.releaseResources();
}

namespace
{
/** A block switching to envelope mode with a 10 ms lookahead, "envelopeLengthMs" 300 and an
    envelope stored with length 100.
*/
juce::MemoryBlock envelopeModeBlock()
{
    auto session = otherSession();
    // 10 ms of lookahead is 480 samples at 48 kHz, the latency the tests below expect once
    // envelope mode is active.
    session.parameterValues = {{"envelopeMode", 1.0f}, {"input0_lookahead", 10.0f}, {"envelopeLengthMs", 300.0f}};
    session.envelopePoints = {{0.0f, 1.0f}, {50.0f, 0.0f}, {100.0f, 1.0f}};
    session.envelopeLength = 100.0f;
    return savedBlockOf (session);
}

void expectEnvelopeStretchedTo300 (SunderixAudioProcessor& processor, const char* what)
{
    // Every time scales by 300 / 100: 50 becomes 150 and 100 becomes 300.
    const std::vector<std::pair<float, float>> stretched{{0.0f, 1.0f}, {150.0f, 0.0f}, {300.0f, 1.0f}};
    const auto points = envelopeOf (processor);
    ASSERT_EQ (points.size(), stretched.size()) << what;

    for (size_t i = 0; i < points.size(); ++i)
    {
        EXPECT_NEAR (points[i].first, stretched[i].first, 1.0e-3f) << what << " " << i;
        EXPECT_EQ (points[i].second, stretched[i].second) << what << " " << i;
    }

    EXPECT_EQ (processor.getGainEnvelope().getLength(), 300.0f) << what;
}

using SunderixTest::processSilentBlock;
} // namespace

TEST (SessionState, RestoreWhileNotPreparedAppliesTheParametersToTheEnginesAtOnce)
{
    // Before the first prepare the lookahead line holds no samples, so envelope mode has no
    // latency; after a release the line keeps its prepared size and the lookahead counts.
    const struct
    {
        const char* what;
        bool preparedBefore;
        int expectedLatency;
    } cases[] = {
        {"never prepared", false, 0},
        {"prepared and released", true, 480},
    };

    for (const auto& c : cases)
    {
        SunderixAudioProcessor processor;

        if (c.preparedBefore)
        {
            // Preparing and processing one block sizes the lookahead line; the release then leaves
            // that size in place.
            processor.prepareToPlay (48000.0, 512);
            processSilentBlock (processor, 512);
            processor.releaseResources();
        }

        // Before the restore both cases still report the spectral engine's latency.
        ASSERT_EQ (processor.getLatencySamples(), SunderixAudioProcessor::spectralLatencySamples) << c.what;

        restore (processor, envelopeModeBlock());

        expectEnvelopeStretchedTo300 (processor, c.what);
        EXPECT_FALSE (Sunderix::ProcessorInspector::isSpectralActive (processor)) << c.what;
        // 0 when the lookahead line was never sized, 480 when it keeps the size it got at 48 kHz.
        EXPECT_EQ (processor.getLatencySamples(), c.expectedLatency) << c.what;
    }
}

TEST (SessionState, RestoreWhilePreparedLeavesTheEnginesToTheNextBlock)
{
    SunderixAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    // One processed block lets the engine settle into spectral mode before the restore.
    processSilentBlock (processor, 512);
    ASSERT_EQ (processor.getLatencySamples(), SunderixAudioProcessor::spectralLatencySamples);

    restore (processor, envelopeModeBlock());

    // The envelope's length is safe to set from here and is applied at once...
    expectEnvelopeStretchedTo300 (processor, "right after the restore");
    // ...but the engine switch and the lookahead belong to the audio thread's snapshot.
    EXPECT_TRUE (Sunderix::ProcessorInspector::isSpectralActive (processor));
    // Right after the restore the latency stays at the spectral value, because the switch to
    // envelope mode waits for the next processed block.
    EXPECT_EQ (processor.getLatencySamples(), SunderixAudioProcessor::spectralLatencySamples);

    // The next audio block takes up the restored parameters and switches the engine.
    processSilentBlock (processor, 512);

    EXPECT_FALSE (Sunderix::ProcessorInspector::isSpectralActive (processor));
    // With envelope mode active the latency becomes the 10 ms lookahead, 480 samples at 48 kHz.
    EXPECT_EQ (processor.getLatencySamples(), 480);
    expectEnvelopeStretchedTo300 (processor, "after the next block");
    processor.releaseResources();
}
} // namespace Sunderix
