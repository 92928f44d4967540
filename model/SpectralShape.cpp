/*
 * Keeps up to maxShapePoints clamped nodes sorted by frequency and turns their summed dB
 * contributions into one linear weight per bin, written into the inactive side of a
 * ShapeWeightTable and then published. Every edit (add, update, remove, load) ends in
 * recomputeWeights, after sortPoints wherever the order can change, so the active weights follow
 * the nodes. Nodes are saved as "Point" children of a ValueTree and restored with defaults and
 * clamping.
 */
#include "model/SpectralShape.h"
#include "model/StoredNames.h"

#include <cmath>

namespace Sunderix
{
namespace
{
const juce::Identifier pointType{StoredNames::point};
const juce::Identifier frequencyId{StoredNames::frequency};
const juce::Identifier gainDbId{StoredNames::gainDb};
const juce::Identifier qId{StoredNames::q};
const juce::Identifier filterTypeId{StoredNames::filterType};

constexpr float pi = 3.1415927f;
constexpr float minFrequency = 20.0f, maxFrequency = 20000.0f;
constexpr float minGainDb = 0.0f, maxGainDb = 12.0f;
constexpr float minQ = 0.1f, maxQ = 10.0f;
constexpr float maxShapeDb = 24.0f;

const ShapePoint defaultPoint{};

/** Clamps into [low, high]; a NaN, which no comparison would catch, takes the lower bound
    so that it can never reach the weights or break the sort.
*/
float clampTo (float value, float low, float high) noexcept
{
    if (!(value > low))
        return low;

    return value < high ? value : high;
}

ShapePoint makeClampedPoint (float frequency, float gainDb, float q, ShapeFilterType filterType) noexcept
{
    return {clampTo (frequency, minFrequency, maxFrequency),
            clampTo (gainDb, minGainDb, maxGainDb),
            clampTo (q, minQ, maxQ),
            filterType};
}

/** Reads a stored double property narrowed to float; a NaN counts as missing. */
float readFloat (const juce::ValueTree& tree, const juce::Identifier& id, double defaultValue)
{
    // A missing property yields the default; the value is read as double and narrowed to float.
    const auto value = (float) (double) tree.getProperty (id, defaultValue);
    return std::isnan (value) ? (float) defaultValue : value;
}

ShapeFilterType readFilterType (const juce::ValueTree& tree)
{
    const auto value = (int) tree.getProperty (filterTypeId, (int) ShapeFilterType::Bell);

    // Any stored integer outside the enum's range falls back to a bell rather than becoming an
    // unnamed enum value.
    if (value < (int) ShapeFilterType::Bell || value > (int) ShapeFilterType::HighShelf)
        return ShapeFilterType::Bell;

    return static_cast<ShapeFilterType> (value);
}
} // namespace

float pointContributionDb (const ShapePoint& point, float frequency) noexcept
{
    if (std::abs (point.gainDb) < 0.01f)
        return 0.0f;

    // x is the distance from the node in octaves and h the shelf's half-width: with a 1000 Hz node
    // and q 1, 2000 Hz gives x = 1 and h = 1.
    const float x = std::log2 (frequency / point.frequency);
    const float h = 1.0f / point.q;

    switch (point.filterType)
    {
        case ShapeFilterType::LowShelf:
        {
            if (x <= -h)
                return point.gainDb;

            if (x >= h)
                return 0.0f;

            // At x = -h the cosine is 1 and r = 1 (full gain); at x = h it is -1 and r = 0, so the
            // ramp joins both flat branches without a step. At the node itself r = 0.5.
            const float r = (std::cos (pi * (x + h) / (2.0f * h)) + 1.0f) / 2.0f;
            return r * point.gainDb;
        }

        case ShapeFilterType::HighShelf:
        {
            if (x >= h)
                return point.gainDb;

            if (x <= -h)
                return 0.0f;

            // The mirror of the low shelf: r runs from 0 at x = -h up to 1 at x = h.
            const float r = (1.0f - std::cos (pi * (x + h) / (2.0f * h))) / 2.0f;
            return r * point.gainDb;
        }

        case ShapeFilterType::Bell:
        default:
        {
            const float s = 0.5f / point.q;
            const float d = x / s;
            // Example: 12 dB, q 1, one octave above the node: s = 0.5, d = 2, 12 * exp(-2) is
            // about 1.6 dB.
            return point.gainDb * std::exp (-0.5f * d * d);
        }
    }
}

void SpectralShape::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    fftSize = shapeFftSize;
    numBins = shapeNumBins;
    numPoints = 0;
    // No nodes remain, so a neutral table is enough and no weights need computing.
    table.resetToNeutral();
}

void SpectralShape::prepareKeepingPoints (double newSampleRate)
{
    sampleRate = newSampleRate;
    fftSize = shapeFftSize;
    numBins = shapeNumBins;
    // Bin frequencies depend on the sample rate, so the kept nodes' weights must be rebuilt.
    recomputeWeights();
}

const ShapePoint& SpectralShape::getPoint (int index) const noexcept
{
    // A static default is returned so that the reference stays valid for any index.
    if (index < 0 || index >= numPoints)
        return defaultPoint;

    return points[(size_t) index];
}

int SpectralShape::addPoint (float frequency, float gainDb, float q, ShapeFilterType filterType)
{
    // A full shape returns before anything is written.
    if (numPoints >= maxShapePoints)
        return -1;

    const auto point = makeClampedPoint (frequency, gainDb, q, filterType);
    // The node is appended and then moved into its sorted place.
    points[(size_t) numPoints++] = point;
    sortPoints();
    recomputeWeights();

    // The search runs in ascending frequency and returns the first node within 0.1 Hz of the
    // clamped frequency.
    for (int i = 0; i < numPoints; ++i)
        if (std::abs (points[(size_t) i].frequency - point.frequency) < 0.1f)
            return i;

    return numPoints - 1;
}

void SpectralShape::updatePoint (int index, float frequency, float gainDb, float q)
{
    if (index < 0 || index >= numPoints)
        return;

    auto& point = points[(size_t) index];
    point = makeClampedPoint (frequency, gainDb, q, point.filterType);
    sortPoints();
    recomputeWeights();
}

void SpectralShape::removePoint (int index)
{
    if (index < 0 || index >= numPoints)
        return;

    // Shifting the later nodes down keeps the order sorted, so no re-sort is needed.
    for (int i = index; i < numPoints - 1; ++i)
        points[(size_t) i] = points[(size_t) (i + 1)];

    --numPoints;
    recomputeWeights();
}

void SpectralShape::recomputeWeights()
{
    auto& weights = table.beginWrite();
    // The inactive table may still hold an older curve; filling it with 1 first keeps bins below
    // 20 Hz, and every bin of an empty shape, neutral.
    weights.fill (1.0f);

    if (numPoints > 0)
    {
        // Example: at a bin width of 23.4 Hz, bin 0 is 0 Hz and skipped, and bin 1 is the first
        // that is shaped.
        const float binWidth = (float) sampleRate / (float) fftSize;

        for (int bin = 0; bin < numBins; ++bin)
        {
            const float frequency = binWidth * (float) bin;

            // Below the audible range the shape has no say, which also keeps bin 0 neutral.
            if (frequency < minFrequency)
                continue;

            // Node gains are clamped to 0..12 dB, so the sum lies in 0..24 dB and the weight in
            // about 0.063..1; 6 dB gives about 0.501.
            weights.set ((size_t) bin, std::pow (10.0f, -shapeDbAt (frequency) / 20.0f));
        }
    }

    // Only after every bin is written does the filled table become the active one.
    table.publish();
}

float SpectralShape::getWeight (int bin) const noexcept
{
    if (bin < 0 || bin >= numBins)
        return 1.0f;

    return table.getActive()[(size_t) bin];
}

float SpectralShape::shapeDbAt (float frequency) const noexcept
{
    float sumDb = 0.0f;

    for (int i = 0; i < numPoints; ++i)
        sumDb += pointContributionDb (points[(size_t) i], frequency);

    // Several overlapping nodes can add beyond 24 dB; the sum is capped at 24 dB here.
    return juce::jlimit (-maxShapeDb, maxShapeDb, sumDb);
}

juce::ValueTree SpectralShape::toValueTree() const
{
    juce::ValueTree tree{storedType};

    for (int i = 0; i < numPoints; ++i)
    {
        const auto& point = points[(size_t) i];
        juce::ValueTree child{pointType};
        child.setProperty (frequencyId, (double) point.frequency, nullptr);
        child.setProperty (gainDbId, (double) point.gainDb, nullptr);
        child.setProperty (qId, (double) point.q, nullptr);
        child.setProperty (filterTypeId, (int) point.filterType, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void SpectralShape::fromValueTree (const juce::ValueTree& tree)
{
    // The count is reset first, so a rejected tree leaves no nodes behind.
    numPoints = 0;

    if (!tree.isValid() || !tree.hasType (storedType))
    {
        table.resetToNeutral();
        return;
    }

    // Only the first maxShapePoints children are looked at, whatever their types, so a
    // foreign child uses up a place.
    const int childrenToRead = juce::jmin (tree.getNumChildren(), maxShapePoints);

    for (int i = 0; i < childrenToRead; ++i)
    {
        const auto child = tree.getChild (i);

        if (!child.hasType (pointType))
            continue;

        // Missing or NaN values take 1000 Hz, 0 dB and q 1, and are then clamped like any edit.
        points[(size_t) numPoints++] = makeClampedPoint (readFloat (child, frequencyId, 1000.0),
                                                         readFloat (child, gainDbId, 0.0),
                                                         readFloat (child, qId, 1.0),
                                                         readFilterType (child));
    }

    // Stored children may be in any order, so the nodes are sorted before the weights are built.
    sortPoints();
    recomputeWeights();
}

void SpectralShape::sortPoints() noexcept
{
    // Insertion sort: stable, so nodes on the same frequency keep their order, and it
    // needs no scratch memory for at most six nodes.
    for (int i = 1; i < numPoints; ++i)
    {
        const auto point = points[(size_t) i];
        int j = i;

        // The strict comparison stops at an equal frequency, which is what keeps the sort stable.
        for (; j > 0 && point.frequency < points[(size_t) (j - 1)].frequency; --j)
            points[(size_t) j] = points[(size_t) (j - 1)];

        points[(size_t) j] = point;
    }
}
} // namespace Sunderix
