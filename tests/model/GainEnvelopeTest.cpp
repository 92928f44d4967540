/*
 * Tests GainEnvelope: its default curve, rescaling by setLength, restoring from and saving to a
 * juce::ValueTree with clamping, defaults and sorting. The stored trees are built by hand with
 * fixed type and property names, so the expectations pin down the saved form. The last test runs
 * setLength and tryGetCurve on one thread against restores, resets and getCurve on another. It
 * checks each curve observed against the three it could be.
 */
#include "model/GainEnvelope.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace Sunderix
{
namespace
{
using Points = std::vector<std::pair<float, float>>;

// Turns the points into time and gain pairs, so whole curves compare with one EXPECT_EQ and print
// on failure.
Points pointsOf (const GainEnvelope& envelope)
{
    Points result;

    for (const auto& point : envelope.getPoints())
        result.emplace_back (point.time, point.gain);

    return result;
}

// The default curve on a length of 200; its third point lies at 20, a tenth of the length, which
// the rescaling test relies on.
const Points defaultPoints{{0.0f, 1.0f}, {2.0f, 0.0f}, {20.0f, 0.0f}, {200.0f, 1.0f}};

// The stored form's names are spelled out here on purpose: saved sessions depend on them.
juce::ValueTree makeStoredEnvelope (double length, const Points& points)
{
    // Times and gains are written as doubles, the type the round-trip test expects to read back.
    juce::ValueTree stored{"GainEnvelope"};
    stored.setProperty ("length", length, nullptr);

    for (const auto& [time, gain] : points)
    {
        juce::ValueTree point{"Point"};
        point.setProperty ("time", (double) time, nullptr);
        point.setProperty ("gain", (double) gain, nullptr);
        stored.appendChild (point, nullptr);
    }

    return stored;
}

void expectDefaultCurve (const GainEnvelope& envelope)
{
    EXPECT_EQ (envelope.getLength(), 200.0f);
    EXPECT_EQ (pointsOf (envelope), defaultPoints);
}
} // namespace

TEST (GainEnvelope, StartsWithTheDefaultCurve)
{
    GainEnvelope envelope;
    expectDefaultCurve (envelope);
    EXPECT_EQ (envelope.getNumPoints(), 4);
    EXPECT_EQ (envelope.getPoint (1).time, 2.0f);

    // Indices before the first point or past the last are expected to return time 0 and gain 1.
    for (int index : {-1, 4})
    {
        EXPECT_EQ (envelope.getPoint (index).time, 0.0f);
        EXPECT_EQ (envelope.getPoint (index).gain, 1.0f);
    }
}

TEST (GainEnvelope, SetLengthRescalesTimesAndIgnoresTinyOrNonPositiveChanges)
{
    GainEnvelope envelope;
    envelope.setLength (400.0f);

    const Points stretched{{0.0f, 1.0f}, {4.0f, 0.0f}, {40.0f, 0.0f}, {400.0f, 1.0f}};
    EXPECT_EQ (envelope.getLength(), 400.0f);
    EXPECT_EQ (pointsOf (envelope), stretched);

    // Changes of about 0.0005 on 400, zero, negative lengths and NaN must all leave the length and
    // the points as they were.
    for (float ignored : {400.0005f, 399.9995f, 0.0f, -10.0f, NAN})
    {
        envelope.setLength (ignored);
        EXPECT_EQ (envelope.getLength(), 400.0f) << ignored;
        EXPECT_EQ (pointsOf (envelope), stretched) << ignored;
    }

    // Going from 400 to 50 scales every time by 0.125: 4 becomes 0.5, 40 becomes 5 and 400 becomes
    // 50.
    envelope.setLength (50.0f);
    EXPECT_EQ (pointsOf (envelope), (Points{{0.0f, 1.0f}, {0.5f, 0.0f}, {5.0f, 0.0f}, {50.0f, 1.0f}}));
}

TEST (GainEnvelope, SetLengthKeepsTheLastPointOnTheLength)
{
    GainEnvelope envelope;

    // Each length rescales the previous one, so rounding can build up. The last point must still
    // end within a millionth of the length and never past it, and the third point must stay at a
    // tenth.
    for (float length : {333.3f, 17.17f, 999.9f, 1.001f, 123.456f})
    {
        envelope.setLength (length);
        const auto points = envelope.getPoints();
        EXPECT_EQ (envelope.getLength(), length);
        EXPECT_LE (points.back().time, length);
        EXPECT_NEAR (points.back().time, length, length * 1.0e-6f);
        EXPECT_NEAR (points[2].time / length, 0.1f, 1.0e-5f);
    }
}

TEST (GainEnvelope, SetLengthAfterAZeroStoredLengthStaysFinite)
{
    GainEnvelope envelope;
    // With a stored length of 0, the point at 10 is clamped to 0.
    envelope.fromValueTree (makeStoredEnvelope (0.0, {{0.0f, 1.0f}, {10.0f, 0.5f}}));
    ASSERT_EQ (envelope.getLength(), 0.0f);

    // Scaling up from a length of 0 must give neither NaN nor infinity; the times stay at 0 while
    // the length becomes 200.
    envelope.setLength (200.0f);
    EXPECT_EQ (envelope.getLength(), 200.0f);
    EXPECT_EQ (pointsOf (envelope), (Points{{0.0f, 1.0f}, {0.0f, 0.5f}}));
}

TEST (GainEnvelope, RestoreClampsAndFillsMissingValues)
{
    struct Case
    {
        const char* name;
        juce::ValueTree point;
        float expectedTime, expectedGain;
    };

    auto makePoint = [] (std::initializer_list<std::pair<const char*, double>> properties)
    {
        juce::ValueTree point{"Point"};

        for (const auto& [name, value] : properties)
            point.setProperty (name, value, nullptr);

        return point;
    };

    // Times are clamped to [0, length] and gains to [0, 1]. A missing time reads 0, a missing gain
    // reads 1, and NaN counts as missing.
    const Case cases[] = {
        {"beyond length and unity", makePoint ({{"time", 150.0}, {"gain", 1.5}}), 100.0f, 1.0f},
        {"negative time and gain", makePoint ({{"time", -5.0}, {"gain", -0.5}}), 0.0f, 0.0f},
        {"no gain", makePoint ({{"time", 30.0}}), 30.0f, 1.0f},
        {"no time", makePoint ({{"gain", 0.25}}), 0.0f, 0.25f},
        {"nothing", makePoint ({}), 0.0f, 1.0f},
        {"NaN reads as missing", makePoint ({{"time", std::nan ("")}, {"gain", std::nan ("")}}), 0.0f, 1.0f},
        {"in range", makePoint ({{"time", 12.5}, {"gain", 0.3}}), 12.5f, 0.3f},
    };

    for (const auto& c : cases)
    {
        juce::ValueTree stored{"GainEnvelope"};
        stored.setProperty ("length", 100.0, nullptr);
        stored.appendChild (c.point.createCopy(), nullptr);

        GainEnvelope envelope;
        envelope.fromValueTree (stored);
        EXPECT_EQ (envelope.getLength(), 100.0f) << c.name;
        ASSERT_EQ (envelope.getNumPoints(), 1) << c.name;
        EXPECT_EQ (envelope.getPoint (0).time, c.expectedTime) << c.name;
        EXPECT_EQ (envelope.getPoint (0).gain, c.expectedGain) << c.name;
    }
}

TEST (GainEnvelope, RestoreWithoutALengthUses200)
{
    juce::ValueTree stored{"GainEnvelope"};
    juce::ValueTree point{"Point"};
    point.setProperty ("time", 500.0, nullptr);
    stored.appendChild (point, nullptr);

    GainEnvelope envelope;
    envelope.fromValueTree (stored);
    // Without a stored length 200 applies, so the point at 500 is clamped to 200 and its missing
    // gain reads 1.
    EXPECT_EQ (envelope.getLength(), 200.0f);
    EXPECT_EQ (pointsOf (envelope), (Points{{200.0f, 1.0f}}));
}

TEST (GainEnvelope, RestoreLooksAtTheFirstSixteenChildrenOnly)
{
    Points twenty;

    for (int i = 0; i < 20; ++i)
        twenty.emplace_back ((float) i, 0.5f);

    GainEnvelope envelope;
    envelope.fromValueTree (makeStoredEnvelope (100.0, twenty));
    // Of twenty stored points, only the first sixteen are read.
    EXPECT_EQ (pointsOf (envelope), Points (twenty.begin(), twenty.begin() + 16));

    // A foreign child uses up one of the sixteen places.
    auto withForeignFirst = makeStoredEnvelope (100.0, twenty);
    // Inserted at index 0, so the sixteen children read are the marker and points 0 to 14.
    withForeignFirst.addChild (juce::ValueTree{"Marker"}, 0, nullptr);
    envelope.fromValueTree (withForeignFirst);
    EXPECT_EQ (pointsOf (envelope), Points (twenty.begin(), twenty.begin() + 15));
}

TEST (GainEnvelope, RestoreSortsPointsByTime)
{
    GainEnvelope envelope;
    envelope.fromValueTree (makeStoredEnvelope (300.0, {{250.0f, 1.0f}, {10.0f, 0.0f}, {0.0f, 0.8f}, {10.0f, 0.2f}, {100.0f, 0.5f}}));

    // Sorted by time with ties kept in stored order, so at time 10 gain 0 still comes before gain
    // 0.2.
    EXPECT_EQ (pointsOf (envelope), (Points{{0.0f, 0.8f}, {10.0f, 0.0f}, {10.0f, 0.2f}, {100.0f, 0.5f}, {250.0f, 1.0f}}));
}

TEST (GainEnvelope, RestoringNothingUsableGivesTheDefaultCurve)
{
    auto allForeign = makeStoredEnvelope (500.0, {});
    allForeign.appendChild (juce::ValueTree{"Marker"}, nullptr);
    allForeign.appendChild (juce::ValueTree{"Label"}, nullptr);

    auto wrongType = makeStoredEnvelope (500.0, {{10.0f, 0.5f}});
    juce::ValueTree renamed{"SpectralShape"};
    renamed.copyPropertiesAndChildrenFrom (wrongType, nullptr);

    // Only foreign children, no children, the wrong root type and an invalid tree. Each is
    // restored over a different curve first, so the test shows that curve is replaced by the
    // default rather than kept.
    for (const auto& tree : {allForeign, makeStoredEnvelope (500.0, {}), renamed, juce::ValueTree{}})
    {
        GainEnvelope envelope;
        envelope.fromValueTree (makeStoredEnvelope (50.0, {{5.0f, 0.5f}}));
        envelope.fromValueTree (tree);
        expectDefaultCurve (envelope);
    }
}

TEST (GainEnvelope, ResetToDefaultRestoresTheDefaultCurve)
{
    GainEnvelope envelope;
    envelope.fromValueTree (makeStoredEnvelope (50.0, {{5.0f, 0.5f}}));
    envelope.resetToDefault();
    expectDefaultCurve (envelope);
}

TEST (GainEnvelope, StoredFormRoundTripsExactlyThroughTheSessionXml)
{
    GainEnvelope original;
    original.fromValueTree (makeStoredEnvelope (123.456, {{0.0f, 1.0f}, {1.234f, 0.1f}, {77.7f, 0.333f}, {123.456f, 0.9f}}));
    // Rescaled after restoring, so the saved times are ones produced by setLength.
    original.setLength (321.987f);

    const auto stored = original.toValueTree();
    ASSERT_TRUE (stored.hasType ("GainEnvelope"));
    // Exactly one property on the root and two per point, with time before gain.
    ASSERT_EQ (stored.getNumProperties(), 1);
    EXPECT_TRUE (stored["length"].isDouble());
    EXPECT_EQ ((double) stored["length"], (double) original.getLength());
    ASSERT_EQ (stored.getNumChildren(), 4);

    for (int i = 0; i < 4; ++i)
    {
        const auto child = stored.getChild (i);
        EXPECT_TRUE (child.hasType ("Point"));
        ASSERT_EQ (child.getNumProperties(), 2);
        EXPECT_EQ (child.getPropertyName (0).toString(), "time");
        EXPECT_EQ (child.getPropertyName (1).toString(), "gain");
        EXPECT_EQ ((double) child["time"], (double) original.getPoint (i).time);
        EXPECT_EQ ((double) child["gain"], (double) original.getPoint (i).gain);
    }

    // Going to single-line XML text and back must reproduce the same floats exactly.
    const auto xmlText = stored.createXml()->toString (juce::XmlElement::TextFormat().singleLine());

    GainEnvelope restored;
    restored.fromValueTree (juce::ValueTree::fromXml (xmlText));
    EXPECT_EQ (restored.getLength(), original.getLength());
    EXPECT_EQ (pointsOf (restored), pointsOf (original));
}

namespace
{
/** The curves the restoring thread alternates between. Each is recognisable by its point
    count, and rescaling keeps gains and relative times, so any observed mixture of an old
    and a new curve shows up as a wrong gain or a wrong relative time.
*/
struct KnownCurve
{
    juce::ValueTree stored;
    // Each point's time divided by its curve's length, and its gain as stored.
    std::vector<float> relativeTimes, gains;
};

std::vector<KnownCurve> makeKnownCurves()
{
    std::vector<KnownCurve> curves;

    auto add = [&curves] (double length, const Points& points)
    {
        KnownCurve curve{makeStoredEnvelope (length, points), {}, {}};

        for (const auto& [time, gain] : points)
        {
            curve.relativeTimes.push_back (time / (float) length);
            curve.gains.push_back (gain);
        }

        curves.push_back (std::move (curve));
    };

    // Point counts of 4, 3 and 16 tell the curves apart.
    add (200.0, defaultPoints);
    add (100.0, {{0.0f, 1.0f}, {50.0f, 0.25f}, {100.0f, 0.75f}});

    Points sixteen;

    // Sixteen points, the most a restore reads, from 0 to 900 on a length of 1000, with gains
    // rising in steps of 1/15.
    for (int i = 0; i < 16; ++i)
        sixteen.emplace_back ((float) i * 60.0f, (float) i / 15.0f);

    add (1000.0, sixteen);
    return curves;
}

/** Empty when the curve is whole, otherwise what is wrong with it. */
std::string describeFault (const GainEnvelope::Curve& curve, const std::vector<KnownCurve>& known)
{
    const KnownCurve* match = nullptr;

    // The known curve is chosen by point count alone, which is enough because the three counts
    // differ.
    for (const auto& candidate : known)
        if ((int) candidate.gains.size() == curve.numPoints)
            match = &candidate;

    if (match == nullptr)
        return "unexpected point count " + std::to_string (curve.numPoints);

    // Written as a negated comparison so that a NaN length also fails.
    if (!(curve.length > 0.0f))
        return "length " + std::to_string (curve.length);

    for (int i = 0; i < curve.numPoints; ++i)
    {
        const auto& point = curve.points[(size_t) i];

        if (point.time < 0.0f || point.time > curve.length)
            return "time outside the length at " + std::to_string (i);

        if (i > 0 && point.time < curve.points[(size_t) (i - 1)].time)
            return "unsorted at " + std::to_string (i);

        // Gains must match exactly because rescaling leaves them alone; relative times allow 1e-4
        // for rounding in setLength.
        if (point.gain != match->gains[(size_t) i])
            return "mixed gains at " + std::to_string (i);

        if (std::abs (point.time / curve.length - match->relativeTimes[(size_t) i]) > 1.0e-4f)
            return "mixed times at " + std::to_string (i);
    }

    return {};
}
} // namespace

TEST (GainEnvelope, AudioThreadRescalingAndMessageThreadRestoresNeverShowAPartialCurve)
{
    const auto known = makeKnownCurves();
    GainEnvelope envelope;
    std::atomic<bool> stop{false};
    std::atomic<int> audioObservations{0};
    std::string audioFault;

    std::thread audioThread ([&]
                             {
        // Five lengths in turn, so every pass rescales whichever curve is current to a new length.
        const float lengths[] = { 150.0f, 400.0f, 275.5f, 1000.0f, 33.3f };
        GainEnvelope::Curve curve;

        for (int block = 0; ! stop.load(); ++block)
        {
            envelope.setLength (lengths[block % 5]);

            // Only reads for which tryGetCurve returns true are checked and counted.
            if (envelope.tryGetCurve (curve))
            {
                ++audioObservations;
                auto fault = describeFault (curve, known);

                // Keeps only the first fault; audioFault is written by this thread alone and read
                // after join.
                if (! fault.empty() && audioFault.empty())
                    audioFault = fault;
            }
        } });

    int messageObservations = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (200);

    for (int round = 0; std::chrono::steady_clock::now() < end; ++round)
    {
        // Every seventh round resets to the default, and the other rounds cycle through the known
        // curves' stored forms.
        if (round % 7 == 6)
            envelope.resetToDefault();
        else
            envelope.fromValueTree (known[(size_t) round % known.size()].stored);

        const auto fault = describeFault (envelope.getCurve(), known);
        ASSERT_TRUE (fault.empty()) << fault;
        ++messageObservations;

        const auto saved = envelope.toValueTree();
        // The smallest known curve has three points, so fewer children means a partial curve was
        // saved.
        ASSERT_GE (saved.getNumChildren(), 3);
    }

    stop = true;
    audioThread.join();

    EXPECT_TRUE (audioFault.empty()) << audioFault;
    EXPECT_GT (messageObservations, 0);
    // Both threads must have observed at least one curve, or the run says nothing about their
    // interleaving.
    EXPECT_GT (audioObservations.load(), 0);
}
} // namespace Sunderix
