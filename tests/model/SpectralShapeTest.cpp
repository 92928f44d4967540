/*
 * Tests the spectral shape model. The model holds at most six nodes sorted by frequency, and their
 * summed decibel contributions become a per-bin weight table held in a double-buffered
 * ShapeWeightTable. After each edit (add, update, remove, prepare or restore) the tests check two
 * things: that the node list is clamped and sorted, and that every bin from 20 Hz up holds
 * 10^(-dB/20) of the summed shape. Helpers copy tables and frequencies into plain vectors so whole
 * snapshots can be compared. A stored ValueTree form is built by hand so restore can be fed
 * foreign children, missing properties and NaN.
 */
#include "model/SpectralShape.h"
#include "support/SharedFloats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace Sunderix
{
namespace
{
// The stored form's names are spelled out here on purpose: saved sessions depend on them.
juce::ValueTree makeStoredPoint (double frequency, double gainDb, double q, int filterType)
{
    // fromValueTree reads this child type and these four property names, and the values are set as
    // double and int to match what toValueTree writes.
    juce::ValueTree point{"Point"};
    point.setProperty ("frequency", frequency, nullptr);
    point.setProperty ("gainDb", gainDb, nullptr);
    point.setProperty ("q", q, nullptr);
    point.setProperty ("filterType", filterType, nullptr);
    return point;
}

// Copies the table that is active right now, so a snapshot can still be compared after later edits
// flip the active table.
std::vector<float> copyActiveWeights (const SpectralShape& shape)
{
    return SunderixTest::valuesOf (shape.getActiveWeights());
}

// Gathers the node frequencies in index order, which lets a test check the sorting and see that a
// refused or ignored edit left the list alone.
std::vector<float> frequenciesOf (const SpectralShape& shape)
{
    std::vector<float> frequencies;

    for (int i = 0; i < shape.getNumPoints(); ++i)
        frequencies.push_back (shape.getPoint (i).frequency);

    return frequencies;
}

// A positive shape value ducks, so the weight is 10^(-dB/20). For example, 12 dB gives about
// 0.2512 and 0 dB gives exactly 1.
float weightAt (const SpectralShape& shape, float frequency)
{
    return std::pow (10.0f, -shape.shapeDbAt (frequency) / 20.0f);
}

// These are the values getPoint returns for an index outside the list, and the values restore
// gives a child that has no properties.
void expectDefaultPoint (const ShapePoint& point)
{
    EXPECT_EQ (point.frequency, 1000.0f);
    EXPECT_EQ (point.gainDb, 0.0f);
    EXPECT_EQ (point.q, 1.0f);
    EXPECT_EQ (point.filterType, ShapeFilterType::Bell);
}

/** The weights must follow the nodes after every edit: bins from 20 Hz carry the summed
    contribution, bins below stay neutral.
*/
void expectWeightsMatchNodes (const SpectralShape& shape)
{
    // Bin k lies at k * sampleRate / shapeFftSize Hz. At 22050 Hz that is about 10.77 Hz per bin,
    // so bin 1 (10.8 Hz) stays neutral and bin 2 (21.5 Hz) is shaped.
    const float binWidth = (float) shape.getSampleRate() / (float) shapeFftSize;

    for (int bin = 0; bin < shapeNumBins; ++bin)
    {
        const float frequency = binWidth * (float) bin;
        // ASSERT_FLOAT_EQ allows a few units in the last place, so the table does not have to
        // match this recomputation bit for bit.
        const float expected = frequency < 20.0f ? 1.0f : weightAt (shape, frequency);
        ASSERT_FLOAT_EQ (shape.getWeight (bin), expected) << "bin " << bin;
    }
}
} // namespace

// Each round writes the table that is not active and then publishes it. Over rounds 1 to 4 the
// active index therefore alternates 1, 0, 1, 0. Changing written[0] every round proves that the
// published contents come from this round's copy and not from a stale table.
TEST (ShapeWeightTable, WriterFillsTheInactiveTableAndPublishFlipsToIt)
{
    ShapeWeightTable table;
    EXPECT_EQ (table.getActiveIndex(), 0);

    const auto* first = &table.getActive();
    std::vector<float> written (shapeNumBins);

    for (int i = 0; i < shapeNumBins; ++i)
        written[(size_t) i] = (float) i / (float) shapeNumBins;

    for (int round = 1; round <= 4; ++round)
    {
        const auto* before = &table.getActive();
        auto* target = &table.beginWrite();
        // If beginWrite returned the active table, a reader could see it while it is only half
        // written.
        ASSERT_NE (target, before);

        table.copyFrom (written.data());
        EXPECT_EQ (table.getActiveIndex(), round % 2);
        EXPECT_EQ (&table.getActive(), target);
        EXPECT_EQ (SunderixTest::valuesOf (*target), written);
        written[0] += 1.0f;
    }

    // resetToNeutral brings the active index back to 0 and fills both tables with ones, so the
    // next beginWrite also starts from neutral weights.
    table.resetToNeutral();
    EXPECT_EQ (table.getActiveIndex(), 0);
    EXPECT_EQ (&table.getActive(), first);

    for (size_t i = 0; i < (size_t) shapeNumBins; ++i)
    {
        ASSERT_EQ (table.getActive()[i], 1.0f);
        ASSERT_EQ (table.beginWrite()[i], 1.0f);
    }
}

// 1025 bins is 2048 / 2 + 1. A bin index below 0 or past the end reads as the neutral weight 1
// instead of failing.
TEST (SpectralShape, StartsEmptyAndNeutralAt44100)
{
    SpectralShape shape;
    EXPECT_EQ (shape.getNumPoints(), 0);
    EXPECT_EQ (shape.getSampleRate(), 44100.0);
    EXPECT_EQ (shape.getFftSize(), 2048);
    EXPECT_EQ (shape.getNumBins(), 1025);
    EXPECT_EQ (copyActiveWeights (shape), std::vector<float> (shapeNumBins, 1.0f));

    for (int bin : {-1, shapeNumBins, 100000})
        EXPECT_EQ (shape.getWeight (bin), 1.0f) << "bin " << bin;
}

TEST (SpectralShape, BellWeightsFollowTheGaussianInOctaves)
{
    // At 32 kHz the bins are 15.625 Hz apart: 500, 1000 and 2000 Hz fall on bins 32, 64, 128.
    SpectralShape shape;
    // At 32 kHz a bin is 15.625 Hz wide, so a bell's centre and octave points fall exactly on
    // bins.
    shape.prepare (32000.0);
    ASSERT_EQ (shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell), 0);

    // The centre gets the full 12 dB, and 10^(-12/20) ≈ 0.2512.
    EXPECT_NEAR (shape.getWeight (64), 0.2512f, 0.0005f);
    // One octave off at Q 1 the bell adds 12 * e^-2 ≈ 1.624 dB, which gives a weight of
    // 10^(-1.624/20) ≈ 0.8293. The value is the same an octave below and an octave above.
    EXPECT_NEAR (shape.getWeight (32), 0.8293f, 0.0005f);
    EXPECT_NEAR (shape.getWeight (128), 0.8293f, 0.0005f);
    EXPECT_NEAR (shape.shapeDbAt (2000.0f), 12.0f * std::exp (-2.0f), 0.001f);

    // Starting at bin 2 skips 0 Hz, where log2 is undefined. Beyond 1.5 octaves the bell has to be
    // under about 0.18 dB, because that is where the weight passes 0.98.
    for (int bin = 2; bin < shapeNumBins; ++bin)
    {
        const float frequency = 15.625f * (float) bin;

        if (std::abs (std::log2 (frequency / 1000.0f)) >= 1.5f)
        {
            ASSERT_GT (shape.getWeight (bin), 0.98f) << frequency << " Hz";
        }
    }

    expectWeightsMatchNodes (shape);
}

TEST (SpectralShape, LowShelfHoldsItsAmountBelowAndBlendsToNothingAnOctaveAbove)
{
    // At 20480 Hz the bins are exactly 10 Hz apart.
    SpectralShape shape;
    shape.prepare (20480.0);
    shape.addPoint (200.0f, 6.0f, 1.0f, ShapeFilterType::LowShelf);

    // Bins 0 and 1 (0 and 10 Hz) lie below 20 Hz, so the shelf does not touch them.
    EXPECT_EQ (shape.getWeight (0), 1.0f);
    EXPECT_EQ (shape.getWeight (1), 1.0f);

    // From 20 to 100 Hz, which is an octave or more below the 200 Hz corner, the shelf gives its
    // full 6 dB: 10^(-6/20) ≈ 0.5012.
    for (int bin = 2; bin <= 10; ++bin)
        EXPECT_NEAR (shape.getWeight (bin), 0.5012f, 0.0005f) << (bin * 10) << " Hz";

    // At the 200 Hz corner the shelf gives half its amount, 3 dB, which is a weight of about
    // 0.7079.
    EXPECT_NEAR (shape.getWeight (20), std::pow (10.0f, -3.0f / 20.0f), 0.0001f);

    // Between 110 and 390 Hz the blend has to rise strictly with frequency and stay below neutral.
    for (int bin = 11; bin < 40; ++bin)
    {
        EXPECT_GT (shape.getWeight (bin), shape.getWeight (bin - 1)) << (bin * 10) << " Hz";
        EXPECT_LT (shape.getWeight (bin), 1.0f) << (bin * 10) << " Hz";
    }

    // From 400 Hz on, an octave above the corner, the shelf adds exactly nothing.
    for (int bin = 40; bin < shapeNumBins; ++bin)
        ASSERT_EQ (shape.getWeight (bin), 1.0f) << (bin * 10) << " Hz";
}

TEST (SpectralShape, HighShelfMirrorsTheLowShelf)
{
    // pointContributionDb gives one node's dB with no table and no clamp. At Q 2 the blend is
    // narrower: 0 at 700 Hz, 3 dB at the 1000 Hz corner and the full 6 dB already by 1500 Hz.
    const ShapePoint shelf{1000.0f, 6.0f, 2.0f, ShapeFilterType::HighShelf};
    EXPECT_EQ (pointContributionDb (shelf, 700.0f), 0.0f);
    EXPECT_NEAR (pointContributionDb (shelf, 1000.0f), 3.0f, 0.0001f);
    EXPECT_EQ (pointContributionDb (shelf, 1500.0f), 6.0f);
    EXPECT_LT (pointContributionDb (shelf, 1200.0f), 6.0f);
    EXPECT_GT (pointContributionDb (shelf, 1200.0f), 3.0f);
}

// Two 12 dB bells on the same frequency sum to 24 dB at the centre, which is the clamp, so the
// weight there is 10^(-24/20) ≈ 0.0631.
TEST (SpectralShape, TheSumIsClampedAt24Decibels)
{
    SpectralShape shape;
    shape.prepare (32000.0);
    shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);

    EXPECT_NEAR (shape.getWeight (64), 0.0631f, 0.0001f);
    EXPECT_EQ (shape.shapeDbAt (1000.0f), 24.0f);

    const auto twoBells = copyActiveWeights (shape);
    // A third bell leaves the clamped centre unchanged. At bin 70 (1093.75 Hz) the sum is still
    // under 24 dB, so the extra bell deepens the ducking there.
    shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    EXPECT_EQ (shape.shapeDbAt (1000.0f), 24.0f);
    EXPECT_EQ (shape.getWeight (64), twoBells[64]);
    EXPECT_LT (shape.getWeight (70), twoBells[70]) << "away from the centre the third bell still adds";
}

TEST (SpectralShape, BinsBelow20HzStayNeutralAt22050)
{
    SpectralShape shape;
    // At 22050 Hz bin 2 sits at about 21.5 Hz, just above the 20 Hz floor, while bin 1 at about
    // 10.8 Hz sits below it.
    shape.prepare (22050.0);
    shape.addPoint (200.0f, 6.0f, 1.0f, ShapeFilterType::LowShelf);

    EXPECT_EQ (shape.getWeight (0), 1.0f);
    EXPECT_EQ (shape.getWeight (1), 1.0f);
    EXPECT_NEAR (shape.getWeight (2), 0.5012f, 0.0005f) << "21.5 Hz is shaped";
}

TEST (SpectralShape, NodesBelowAHundredthOfADecibelContributeNothing)
{
    // The cut-off is on the gain: 0.0099 dB gives exactly 0 at any frequency and for every type,
    // while 0.01 dB already counts.
    for (auto type : {ShapeFilterType::Bell, ShapeFilterType::LowShelf, ShapeFilterType::HighShelf})
    {
        EXPECT_EQ (pointContributionDb ({1000.0f, 0.0099f, 1.0f, type}, 1000.0f), 0.0f);
        EXPECT_EQ (pointContributionDb ({1000.0f, 0.0099f, 1.0f, type}, 20.0f), 0.0f);
        EXPECT_EQ (pointContributionDb ({1000.0f, 0.0099f, 1.0f, type}, 20000.0f), 0.0f);
    }

    EXPECT_GT (pointContributionDb ({1000.0f, 0.01f, 1.0f, ShapeFilterType::Bell}, 1000.0f), 0.0f);

    SpectralShape shape;
    // A gain of 0.005 dB stays under the cut-off after clamping, so the whole table stays at ones.
    shape.addPoint (1000.0f, 0.005f, 1.0f, ShapeFilterType::Bell);
    EXPECT_EQ (copyActiveWeights (shape), std::vector<float> (shapeNumBins, 1.0f));
}

TEST (SpectralShape, UnknownFilterTypesActAsBells)
{
    const ShapePoint bell{1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell};
    // A value outside the enum takes the bell path. Restore treats stored types -1 and 7 the same
    // way.
    const ShapePoint odd{1000.0f, 12.0f, 1.0f, static_cast<ShapeFilterType> (5)};

    for (float frequency : {100.0f, 700.0f, 1000.0f, 1500.0f, 9000.0f})
        EXPECT_EQ (pointContributionDb (odd, frequency), pointContributionDb (bell, frequency));
}

TEST (SpectralShape, AddPointClampsEveryValue)
{
    struct Case
    {
        float frequency, gainDb, q;
        ShapePoint expected;
    };

    // The clamps are 20 to 20000 Hz for frequency, 0 to 12 dB for gain and 0.1 to 10 for q. NaN in
    // any field becomes that field's lower bound. The type passed in is kept.
    const Case cases[] = {
        {5.0f, 6.0f, 1.0f, {20.0f, 6.0f, 1.0f}},
        {30000.0f, 6.0f, 1.0f, {20000.0f, 6.0f, 1.0f}},
        {1000.0f, -3.0f, 1.0f, {1000.0f, 0.0f, 1.0f}},
        {1000.0f, 20.0f, 1.0f, {1000.0f, 12.0f, 1.0f}},
        {1000.0f, 6.0f, 50.0f, {1000.0f, 6.0f, 10.0f}},
        {1000.0f, 6.0f, 0.01f, {1000.0f, 6.0f, 0.1f}},
        {NAN, NAN, NAN, {20.0f, 0.0f, 0.1f}},
    };

    for (const auto& c : cases)
    {
        SpectralShape shape;
        ASSERT_EQ (shape.addPoint (c.frequency, c.gainDb, c.q, ShapeFilterType::HighShelf), 0);
        const auto& stored = shape.getPoint (0);
        EXPECT_EQ (stored.frequency, c.expected.frequency) << c.frequency;
        EXPECT_EQ (stored.gainDb, c.expected.gainDb) << c.gainDb;
        EXPECT_EQ (stored.q, c.expected.q) << c.q;
        EXPECT_EQ (stored.filterType, ShapeFilterType::HighShelf);
    }
}

TEST (SpectralShape, AddPointReturnsTheIndexOfTheNewNode)
{
    struct Case
    {
        std::vector<float> existing;
        float added;
        int expectedIndex;
    };

    // The returned index is the node's position after the list is re-sorted by frequency. Clamping
    // happens before the position is chosen.
    const Case cases[] = {
        {{}, 1000.0f, 0},
        {{500.0f, 2000.0f}, 1000.0f, 1},
        {{500.0f, 2000.0f}, 300.0f, 0},
        {{500.0f, 2000.0f}, 5000.0f, 2},
        {{500.0f, 2000.0f}, 5.0f, 0},      // clamped to 20 Hz
        {{500.0f, 2000.0f}, 30000.0f, 2},  // clamped to 20 kHz
        {{1000.0f, 2000.0f}, 1000.05f, 0}, // the first node within 0.1 Hz
    };

    for (const auto& c : cases)
    {
        SpectralShape shape;

        for (float frequency : c.existing)
            shape.addPoint (frequency, 6.0f, 1.0f, ShapeFilterType::Bell);

        EXPECT_EQ (shape.addPoint (c.added, 6.0f, 1.0f, ShapeFilterType::Bell), c.expectedIndex) << c.added << " Hz";
        // The list grows by one in every case, so a node within 0.1 Hz of another is added beside
        // it, not merged into it.
        EXPECT_EQ (shape.getNumPoints(), (int) c.existing.size() + 1);

        const auto frequencies = frequenciesOf (shape);
        EXPECT_TRUE (std::is_sorted (frequencies.begin(), frequencies.end()));
        expectWeightsMatchNodes (shape);
    }
}

TEST (SpectralShape, TheSeventhNodeIsRefusedAndChangesNothing)
{
    SpectralShape shape;

    // Six nodes fill the list, since getNumPoints must then equal maxShapePoints.
    for (float frequency : {100.0f, 200.0f, 400.0f, 800.0f, 1600.0f, 3200.0f})
        shape.addPoint (frequency, 3.0f, 1.0f, ShapeFilterType::Bell);

    ASSERT_EQ (shape.getNumPoints(), maxShapePoints);
    // Comparing the table's address as well as its contents catches a recompute that happened to
    // produce the same values.
    const auto* activeBefore = &shape.getActiveWeights();
    const auto weightsBefore = copyActiveWeights (shape);
    const auto frequenciesBefore = frequenciesOf (shape);

    EXPECT_EQ (shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell), -1);
    EXPECT_EQ (shape.getNumPoints(), maxShapePoints);
    EXPECT_EQ (&shape.getActiveWeights(), activeBefore) << "no recompute, no flip";
    EXPECT_EQ (copyActiveWeights (shape), weightsBefore);
    EXPECT_EQ (frequenciesOf (shape), frequenciesBefore);
}

TEST (SpectralShape, MissingIndicesGiveTheDefaultNodeAndAreIgnoredByEdits)
{
    SpectralShape shape;
    shape.addPoint (500.0f, 6.0f, 2.0f, ShapeFilterType::LowShelf);

    // Index -1 and index getNumPoints() both read as the default node.
    expectDefaultPoint (shape.getPoint (-1));
    expectDefaultPoint (shape.getPoint (shape.getNumPoints()));

    const auto* activeBefore = &shape.getActiveWeights();
    // updatePoint and removePoint with a missing index change no node and cause no recompute,
    // which the unchanged address of the active table confirms.
    shape.updatePoint (1, 800.0f, 3.0f, 1.0f);
    shape.updatePoint (-1, 800.0f, 3.0f, 1.0f);
    shape.removePoint (1);
    shape.removePoint (-1);

    EXPECT_EQ (shape.getNumPoints(), 1);
    EXPECT_EQ (shape.getPoint (0).frequency, 500.0f);
    EXPECT_EQ (shape.getPoint (0).gainDb, 6.0f);
    EXPECT_EQ (&shape.getActiveWeights(), activeBefore);
}

TEST (SpectralShape, UpdatePointReSortsAndKeepsTheType)
{
    SpectralShape shape;
    shape.addPoint (500.0f, 6.0f, 1.0f, ShapeFilterType::LowShelf);
    shape.addPoint (1000.0f, 6.0f, 1.0f, ShapeFilterType::Bell);
    shape.addPoint (2000.0f, 6.0f, 1.0f, ShapeFilterType::HighShelf);

    // updatePoint takes no type, so the moved node stays a low shelf. It is re-sorted from index 0
    // to index 2, and gain 20 and q 0 are clamped to 12 and 0.1 just as addPoint would clamp them.
    shape.updatePoint (0, 3000.0f, 20.0f, 0.0f);

    EXPECT_EQ (frequenciesOf (shape), (std::vector<float>{1000.0f, 2000.0f, 3000.0f}));
    const auto& moved = shape.getPoint (2);
    EXPECT_EQ (moved.filterType, ShapeFilterType::LowShelf);
    EXPECT_EQ (moved.gainDb, 12.0f);
    EXPECT_EQ (moved.q, 0.1f);
    expectWeightsMatchNodes (shape);
}

TEST (SpectralShape, RemovePointShiftsLaterNodesDownAndRecomputes)
{
    SpectralShape shape;

    for (float frequency : {100.0f, 1000.0f, 5000.0f})
        shape.addPoint (frequency, 9.0f, 1.0f, ShapeFilterType::Bell);

    // Removing index 1 moves the 5000 Hz node down into index 1.
    shape.removePoint (1);
    EXPECT_EQ (frequenciesOf (shape), (std::vector<float>{100.0f, 5000.0f}));
    expectWeightsMatchNodes (shape);

    shape.removePoint (0);
    shape.removePoint (0);
    EXPECT_EQ (shape.getNumPoints(), 0);
    // With no nodes left, every bin is back at the neutral weight.
    EXPECT_EQ (copyActiveWeights (shape), std::vector<float> (shapeNumBins, 1.0f));
}

TEST (SpectralShape, RecomputeFillsTheOtherTableAndLeavesTheActiveOneAlone)
{
    SpectralShape shape;
    const auto* table0 = &shape.getActiveWeights();

    // Each recompute fills the inactive table and flips, so the active table swaps from table0 to
    // table1.
    shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    const auto* table1 = &shape.getActiveWeights();
    ASSERT_NE (table1, table0);
    const auto oneBell = copyActiveWeights (shape);

    shape.addPoint (4000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    EXPECT_EQ (&shape.getActiveWeights(), table0);
    EXPECT_EQ (SunderixTest::valuesOf (*table1), oneBell)
        << "a reader still holding the previous table keeps complete weights";

    // A recompute with no change to the nodes still flips the tables.
    shape.recomputeWeights();
    EXPECT_EQ (&shape.getActiveWeights(), table1);
}

TEST (SpectralShape, PrepareEmptiesAndNeutralises)
{
    SpectralShape shape;
    const auto* table0 = &shape.getActiveWeights();
    shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);

    // prepare clears the nodes, keeps the new rate and returns to table 0 with every weight at 1.
    shape.prepare (48000.0);
    EXPECT_EQ (shape.getNumPoints(), 0);
    EXPECT_EQ (shape.getSampleRate(), 48000.0);
    EXPECT_EQ (&shape.getActiveWeights(), table0);
    EXPECT_EQ (copyActiveWeights (shape), std::vector<float> (shapeNumBins, 1.0f));
}

TEST (SpectralShape, PrepareKeepingPointsRecomputesForTheNewRate)
{
    SpectralShape shape;
    shape.prepare (44100.0);
    shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);
    shape.addPoint (8000.0f, 6.0f, 2.0f, ShapeFilterType::HighShelf);
    const auto at44100 = copyActiveWeights (shape);

    // prepareKeepingPoints keeps the nodes and rebuilds the table for the new bin spacing. That is
    // why the 1000 Hz bell gives 0.2512 at bin 64 and the table differs from the one at 44.1 kHz.
    shape.prepareKeepingPoints (32000.0);
    EXPECT_EQ (shape.getSampleRate(), 32000.0);
    EXPECT_EQ (frequenciesOf (shape), (std::vector<float>{1000.0f, 8000.0f}));
    EXPECT_NEAR (shape.getWeight (64), 0.2512f, 0.0005f) << "bin 64 is 1000 Hz at 32 kHz";
    EXPECT_NE (copyActiveWeights (shape), at44100);
    expectWeightsMatchNodes (shape);
}

TEST (SpectralShape, RestoreLooksAtTheFirstSixChildrenOnly)
{
    struct Case
    {
        const char* name;
        int foreignChild;
        std::vector<float> expected;
    };

    // Eight points yield only the first six. A foreign child among the first six is skipped but
    // still uses up one of the six places, so 700 and 800 Hz are never read and only five nodes
    // result.
    const Case cases[] = {
        {"eight points", -1, {100.0f, 200.0f, 300.0f, 400.0f, 500.0f, 600.0f}},
        {"third child foreign", 2, {100.0f, 200.0f, 400.0f, 500.0f, 600.0f}},
    };

    for (const auto& c : cases)
    {
        juce::ValueTree stored{"SpectralShape"};

        for (int i = 0; i < 8; ++i)
        {
            if (i == c.foreignChild)
                stored.appendChild (juce::ValueTree{"Curve"}, nullptr);
            else
                stored.appendChild (makeStoredPoint (100.0 * (i + 1), 3.0, 1.0, 0), nullptr);
        }

        SpectralShape shape;
        shape.fromValueTree (stored);
        EXPECT_EQ (frequenciesOf (shape), c.expected) << c.name;
        expectWeightsMatchNodes (shape);
    }
}

TEST (SpectralShape, RestoreReadsDefaultsClampsAndSorts)
{
    juce::ValueTree stored{"SpectralShape"};
    // Filter types 0, 1 and 2 read as Bell, LowShelf and HighShelf. The values -1 and 7 lie
    // outside those and read as Bell.
    stored.appendChild (makeStoredPoint (8000.0, 6.0, 2.0, 7), nullptr);
    stored.appendChild (makeStoredPoint (5.0, -3.0, 50.0, 2), nullptr);
    stored.appendChild (juce::ValueTree{"Point"}, nullptr);
    stored.appendChild (makeStoredPoint (300.0, 6.0, 1.0, -1), nullptr);
    stored.appendChild (makeStoredPoint (std::nan (""), 6.0, 1.0, 1), nullptr);

    SpectralShape shape;
    shape.fromValueTree (stored);
    ASSERT_EQ (shape.getNumPoints(), 5);

    // The 5 Hz child is clamped to 20 Hz. The propertyless child and the NaN-frequency child both
    // read 1000 Hz, and they keep their stored order after sorting.
    EXPECT_EQ (frequenciesOf (shape), (std::vector<float>{20.0f, 300.0f, 1000.0f, 1000.0f, 8000.0f}));

    const auto& clamped = shape.getPoint (0);
    EXPECT_EQ (clamped.gainDb, 0.0f);
    // A stored q of 50 is clamped to 10, and a gain of -3 dB is clamped to 0, just as addPoint
    // clamps them.
    EXPECT_EQ (clamped.q, 10.0f);
    EXPECT_EQ (clamped.filterType, ShapeFilterType::HighShelf);

    EXPECT_EQ (shape.getPoint (1).filterType, ShapeFilterType::Bell) << "filterType -1";

    expectDefaultPoint (shape.getPoint (2));
    EXPECT_EQ (shape.getPoint (3).filterType, ShapeFilterType::LowShelf) << "a NaN frequency reads as missing";

    EXPECT_EQ (shape.getPoint (4).filterType, ShapeFilterType::Bell) << "filterType 7";
    EXPECT_EQ (shape.getPoint (4).q, 2.0f);
    expectWeightsMatchNodes (shape);
}

TEST (SpectralShape, RestoringAnythingButAShapeLeavesItEmptyAndNeutral)
{
    juce::ValueTree wrongType{"GainEnvelope"};
    wrongType.appendChild (makeStoredPoint (1000.0, 12.0, 1.0, 0), nullptr);

    // The cases are a tree of another type, an invalid tree and a SpectralShape tree with no
    // children. All three clear the nodes and leave neutral weights.
    for (const auto& tree : {wrongType, juce::ValueTree{}, juce::ValueTree{"SpectralShape"}})
    {
        SpectralShape shape;
        const auto* table0 = &shape.getActiveWeights();
        shape.addPoint (1000.0f, 12.0f, 1.0f, ShapeFilterType::Bell);

        shape.fromValueTree (tree);
        EXPECT_EQ (shape.getNumPoints(), 0) << tree.getType().toString();
        EXPECT_EQ (copyActiveWeights (shape), std::vector<float> (shapeNumBins, 1.0f));

        // Only the first two cases are required to be back on table 0. For the empty SpectralShape
        // tree the test checks the contents alone.
        if (!tree.hasType ("SpectralShape"))
        {
            EXPECT_EQ (&shape.getActiveWeights(), table0) << "back to table 0";
        }
    }
}

TEST (SpectralShape, StoredFormRoundTripsExactlyThroughTheSessionXml)
{
    SpectralShape original;
    // The nodes are added out of order, so getPoint(i) and stored child i are compared in sorted
    // order.
    original.addPoint (1234.567f, 7.25f, 0.707f, ShapeFilterType::HighShelf);
    original.addPoint (61.3f, 11.9f, 3.3f, ShapeFilterType::LowShelf);
    original.addPoint (4567.89f, 0.123f, 9.99f, ShapeFilterType::Bell);

    // Each node becomes one Point child with its four properties in a fixed order. Frequency is
    // written as a double and filterType as an int.
    const auto stored = original.toValueTree();
    ASSERT_TRUE (stored.hasType ("SpectralShape"));
    ASSERT_EQ (stored.getNumChildren(), 3);

    for (int i = 0; i < 3; ++i)
    {
        const auto child = stored.getChild (i);
        const auto& point = original.getPoint (i);
        EXPECT_TRUE (child.hasType ("Point"));
        ASSERT_EQ (child.getNumProperties(), 4);
        EXPECT_EQ (child.getPropertyName (0).toString(), "frequency");
        EXPECT_EQ (child.getPropertyName (1).toString(), "gainDb");
        EXPECT_EQ (child.getPropertyName (2).toString(), "q");
        EXPECT_EQ (child.getPropertyName (3).toString(), "filterType");
        EXPECT_TRUE (child["frequency"].isDouble());
        EXPECT_TRUE (child["filterType"].isInt());
        // Each float is widened to double when stored, and these checks need it to come back
        // unchanged.
        EXPECT_EQ ((double) child["frequency"], (double) point.frequency);
        EXPECT_EQ ((double) child["gainDb"], (double) point.gainDb);
        EXPECT_EQ ((double) child["q"], (double) point.q);
        EXPECT_EQ ((int) child["filterType"], (int) point.filterType);
    }

    // The tree goes to single-line XML text and is parsed back, so the floats survive a trip
    // through text without changing.
    const auto xmlText = stored.createXml()->toString (juce::XmlElement::TextFormat().singleLine());
    const auto reparsed = juce::ValueTree::fromXml (xmlText);

    SpectralShape restored;
    restored.fromValueTree (reparsed);
    ASSERT_EQ (restored.getNumPoints(), 3);

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (restored.getPoint (i).frequency, original.getPoint (i).frequency);
        EXPECT_EQ (restored.getPoint (i).gainDb, original.getPoint (i).gainDb);
        EXPECT_EQ (restored.getPoint (i).q, original.getPoint (i).q);
        EXPECT_EQ (restored.getPoint (i).filterType, original.getPoint (i).filterType);
    }

    // Identical nodes at the same default rate must give identical weights in every bin.
    EXPECT_EQ (copyActiveWeights (restored), copyActiveWeights (original));
}
} // namespace Sunderix
