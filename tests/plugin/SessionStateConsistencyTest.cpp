#include "model/StoredNames.h"
#include "model/StoredXml.h"
#include "plugin/SunderixAudioProcessor.h"
#include "support/ObservableState.h"
#include "support/SessionFixture.h"
#include "support/SilentBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace Sunderix
{
namespace
{
using SunderixTest::processSilentBlock;

void setFromHost (SunderixAudioProcessor& processor, const char* id, float plainValue)
{
    auto* parameter = processor.getParameters().getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** The saved envelope's length and point times. */
std::vector<double> savedEnvelopeOf (const juce::MemoryBlock& block)
{
    std::vector<double> values;
    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());

    if (auto* envelope = xml != nullptr ? xml->getChildByName ("GainEnvelope") : nullptr)
    {
        values.push_back (envelope->getDoubleAttribute ("length"));

        for (auto* point : envelope->getChildWithTagNameIterator ("Point"))
            values.push_back (point->getDoubleAttribute ("time"));
    }

    return values;
}

/** A block holding the "everything" session with an element nested inside its root so that
    the document is the given number of levels deep, and the output gain changed to 7 dB.
*/
juce::MemoryBlock sessionNested (int levels)
{
    SunderixAudioProcessor source;
    SessionFixture::everything().applyTo (source);
    setFromHost (source, "outputGain", 7.0f);
    const auto block = save (source);

    auto text = juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9).toStdString();
    std::string foreign;

    for (int i = 1; i < levels; ++i)
        foreign += "<Foreign>";

    for (int i = 1; i < levels; ++i)
        foreign += "</Foreign>";

    text.insert (text.find ("<PARAM"), foreign);

    juce::MemoryOutputStream nested;
    nested.writeInt (0x21324356);
    nested.writeInt ((int) text.size());
    nested.write (text.data(), text.size());
    nested.writeByte (0);
    return nested.getMemoryBlock();
}

/** Runs a job on a thread with a 256 KB stack, as some hosts restore on background threads. */
void runOnSmallStack (std::function<void()> job)
{
    struct SmallStackThread : juce::Thread
    {
        explicit SmallStackThread (std::function<void()> j)
            : juce::Thread ("restore", 256 * 1024)
            , work (std::move (j))
        {
        }
        void run() override { work(); }
        std::function<void()> work;
    };

    SmallStackThread thread (std::move (job));
    ASSERT_TRUE (thread.startThread());
    ASSERT_TRUE (thread.waitForThreadToExit (60000));
}
} // namespace

TEST (SessionStateConsistency, SavesTheEnvelopeAtTheLengthItsParameterGivesIt)
{
    // The host moves "envelopeLengthMs" while no block runs; the envelope takes it only with
    // the next block, so the save must anticipate that, without changing what the block uses.
    for (const auto prepared : {false, true})
    {
        const auto what = prepared ? "prepared and processed before" : "never prepared";
        SunderixAudioProcessor processor;

        if (prepared)
        {
            processor.prepareToPlay (48000.0, 512);
            processSilentBlock (processor);
        }

        setFromHost (processor, "envelopeLengthMs", 500.0f);
        const auto saved = save (processor);

        EXPECT_EQ (savedEnvelopeOf (saved), (std::vector<double>{500.0, 0.0, 5.0, 50.0, 500.0})) << what;
        EXPECT_EQ (processor.getGainEnvelope().getLength(), 200.0f) << what << ": the save changed the envelope";

        SunderixAudioProcessor reopened;
        restore (reopened, saved);
        EXPECT_TRUE (save (reopened) == saved) << what << ": reopened and saved again";

        if (prepared)
        {
            // The next block does what the save anticipated.
            processSilentBlock (processor);
            EXPECT_EQ (processor.getGainEnvelope().getLength(), 500.0f);
            EXPECT_TRUE (save (processor) == saved) << "saved again after the block";
            processor.releaseResources();
        }
    }
}

TEST (SessionStateConsistency, ABlockNestedDeeperThanASessionCanBeChangesNothingOnASmallStack)
{
    const struct
    {
        const char* what;
        int levels;
        bool restores;
    } cases[] = {
        {"a million levels", 1000000, false},
        {"one level over the bound", StoredXml::maxNestingDepth + 1, false},
        {"at the bound", StoredXml::maxNestingDepth, true},
    };

    for (const auto& c : cases)
    {
        const auto block = sessionNested (c.levels);
        SunderixAudioProcessor target;
        const auto before = ObservableState::capture (target);

        runOnSmallStack ([&]
                         { restore (target, block); });

        const auto differences = ObservableState::capture (target).differencesFrom (before);

        if (c.restores)
            EXPECT_EQ (target.getParameters().getRawParameterValue ("outputGain")->load(), 7.0f) << c.what;
        else
            EXPECT_EQ (differences, "") << c.what;
    }
}
} // namespace Sunderix

namespace Sunderix
{
namespace
{
bool isListed (const juce::String& name)
{
    const auto listed = [&name] (const auto& names)
    { return std::any_of (names.begin(), names.end(), [&name] (const char* n)
                          { return name == n; }); };

    return listed (StoredNames::integerAttributes) || listed (StoredNames::realAttributes);
}

void expectNumbersListed (const juce::XmlElement& element)
{
    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        const auto name = element.getAttributeName (i);
        const auto text = element.getAttributeValue (i);

        if (text.isNotEmpty() && text.containsOnly ("0123456789.-+eE") && text.containsAnyOf ("0123456789"))
        {
            EXPECT_TRUE (isListed (name)) << "<" << element.getTagName() << " " << name << "=\"" << text << "\"> is a number the restore never converts";
        }
    }

    for (auto* child : element.getChildIterator())
        expectNumbersListed (*child);
}
} // namespace

// A numeric attribute missing from the conversion lists would be parsed later from unchecked
// text, so every number a session holds must be on them.
TEST (SessionStateConsistency, EveryNumberASessionHoldsIsConvertedOnRestore)
{
    for (const auto& fixture : SessionFixture::all())
    {
        SCOPED_TRACE (fixture.fileName);
        SunderixAudioProcessor processor;
        fixture.applyTo (processor);
        const auto block = save (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        expectNumbersListed (*xml);
    }
}
} // namespace Sunderix
