#include "plugin/SunderixAudioProcessor.h"
#include "support/SessionFixture.h"
#include "support/SharedFloats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The committed files in tests/fixtures are the bytes earlier builds saved. They are the
// reference for the format: a build must read them as they were meant and write them again
// byte for byte. They are only ever rewritten on purpose, with SUNDERIX_REGENERATE_FIXTURES=1.

namespace Sunderix
{
TEST (SessionStateFixtures, RegenerateOnlyWhenAskedTo)
{
    const auto* regenerate = std::getenv ("SUNDERIX_REGENERATE_FIXTURES");

    if (regenerate == nullptr || std::strcmp (regenerate, "1") != 0)
        GTEST_SKIP() << "the committed fixtures are the reference; set SUNDERIX_REGENERATE_FIXTURES=1 to rewrite them";

    for (const auto& fixture : SessionFixture::all())
    {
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
        ASSERT_GT (committed.getSize(), 9u) << fixture.file().getFullPathName() << " is missing";

        SunderixAudioProcessor processor;
        processor.setStateInformation (committed.getData(), (int) committed.getSize());
        fixture.expectHeldBy (processor);

        juce::MemoryBlock saved;
        processor.getStateInformation (saved);
        EXPECT_TRUE (saved == committed) << "saved again:\n"
                                         << juce::String::fromUTF8 (static_cast<const char*> (saved.getData()) + 8, (int) saved.getSize() - 9);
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
