#include "plugin/SunderixAudioProcessor.h"
#include "support/SessionFixture.h"
#include "support/SharedFloats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The committed files in tests/fixtures are the bytes earlier builds saved. They are the
// reference for the format: a build must read them as they were meant and, when it has the same
// parameters, write them again byte for byte. They are never rewritten: a build with a new
// parameter set adds its own files beside them (SUNDERIX_REGENERATE_FIXTURES=1 writes the ones
// missing), and the older files go on proving that old projects restore.

namespace Sunderix
{
TEST (SessionStateFixtures, RegenerateOnlyWhenAskedTo)
{
    const auto* regenerate = std::getenv ("SUNDERIX_REGENERATE_FIXTURES");

    if (regenerate == nullptr || std::strcmp (regenerate, "1") != 0)
        GTEST_SKIP() << "the committed fixtures are the reference; SUNDERIX_REGENERATE_FIXTURES=1 adds those missing for today's parameters";

    for (const auto& fixture : SessionFixture::all())
    {
        if (fixture.file().existsAsFile())
            continue;

        // Built in a processor that was never prepared, as a host saves a project it has
        // not played yet.
        SunderixAudioProcessor processor;
        fixture.applyTo (processor);

        juce::MemoryBlock block;
        processor.getStateInformation (block);

        ASSERT_TRUE (fixture.file().getParentDirectory().createDirectory());
        ASSERT_TRUE (fixture.file().replaceWithData (block.getData(), block.getSize())) << fixture.file().getFullPathName();
    }
}

TEST (SessionStateFixtures, RestoreAsSavedAndSaveAgainByteForByte)
{
    for (const auto& fixture : SessionFixture::all())
    {
        SCOPED_TRACE (fixture.fileName);
        const auto committed = readBlock (fixture.file());
        ASSERT_GT (committed.getSize(), 9u) << fixture.file().getFullPathName() << " is missing: no session is saved yet with today's "
                                            << numParameters << " parameters. Run this test with SUNDERIX_REGENERATE_FIXTURES=1, which "
                                            << "adds it beside the older sessions, and commit it.";

        SunderixAudioProcessor processor;
        processor.setStateInformation (committed.getData(), (int) committed.getSize());
        fixture.expectHeldBy (processor);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_TRUE (saved == committed) << "saved again:\n"
                                         << juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
    }
}

TEST (SessionStateFixtures, SessionsSavedWithEarlierParameterSetsRestoreWithNewParametersAtTheirDefaults)
{
    for (const auto& fixture : SessionFixture::all())
    {
        for (const auto& file : fixture.olderFiles())
        {
            SCOPED_TRACE (file.getFileName());
            const auto committed = readBlock (file);
            const auto savedIds = savedParameterIds (committed);
            ASSERT_FALSE (savedIds.isEmpty());

            SunderixAudioProcessor processor;
            restore (processor, committed);
            fixture.expectHeldBy (processor, &savedIds);
        }
    }

    // Today's sessions as a build before one of the parameters would have saved them: without it.
    for (const auto& fixture : SessionFixture::all())
    {
        SCOPED_TRACE (fixture.fileName);
        SunderixAudioProcessor source;
        fixture.applyTo (source);
        auto xml = juce::AudioProcessor::getXmlFromBinary (save (source).getData(), (int) save (source).getSize());
        ASSERT_NE (xml, nullptr);
        auto* last = xml->getChildByAttribute ("id", parameterTable().back().parameterID());
        ASSERT_NE (last, nullptr);
        xml->removeChildElement (last, true);
        juce::MemoryBlock older;
        juce::AudioProcessor::copyXmlToBinary (*xml, older);

        const auto savedIds = savedParameterIds (older);
        ASSERT_EQ (savedIds.size(), numParameters - 1);
        SunderixAudioProcessor processor;
        fixture.applyTo (processor); // the parameter the session lacks must not keep a value from before
        restore (processor, older);
        fixture.expectHeldBy (processor, &savedIds);
    }
}

TEST (SessionStateFixtures, TheEverythingSessionMovesEveryParameterOffItsDefault)
{
    // A parameter it leaves at its default would restore the same from a session that lost it.
    const auto& values = SessionFixture::everything().parameterValues;

    for (const auto& row : parameterTable())
    {
        const auto id = row.parameterID();
        const auto it = std::find_if (values.begin(), values.end(), [&] (const auto& value)
                                      { return id == value.first; });
        ASSERT_TRUE (it != values.end()) << id << ": add it to makeEverything() in tests/support/SessionFixture.cpp";
        EXPECT_NE (it->second, row.defaultValue) << id << " is at its default in makeEverything()";
    }
}

TEST (SessionStateFixtures, RestoreIntoAPreparedInstanceAsWell)
{
    // A host that loads a project into a running plug-in: the models must come out the same,
    // and the shape's weights the engine reads must follow at the running rate.
    for (const auto& fixture : SessionFixture::all())
    {
        SCOPED_TRACE (fixture.fileName);
        const auto committed = readBlock (fixture.file());
        ASSERT_GT (committed.getSize(), 9u);

        SunderixAudioProcessor processor;
        processor.prepareToPlay (96000.0, 256);
        processor.setStateInformation (committed.getData(), (int) committed.getSize());
        fixture.expectHeldBy (processor);

        EXPECT_EQ (SunderixTest::valuesOf (processor.getShapeWeights().getActive()),
                   SunderixTest::valuesOf (processor.getSpectralShape().getActiveWeights()));
        processor.releaseResources();
    }
}
} // namespace Sunderix
