#pragma once

#include "model/DefaultSampleRate.h"
#include "model/ShapePoint.h"
#include "model/ShapeWeightTable.h"
#include "model/StoredNames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>

namespace Sunderix
{
/** One node's contribution in dB at a frequency in Hz: a raised-cosine shelf across
    plus and minus 1/q octaves, or a Gaussian bell in log-frequency with a standard
    deviation of 0.5/q octaves. Nodes with less than 0.01 dB contribute nothing.
*/
float pointContributionDb (const ShapePoint& point, float frequency) noexcept;

/** A user-drawn curve of extra spectral ducking: up to maxShapePoints shelf and bell
    nodes, kept sorted by ascending frequency, and the per-bin weights computed from them.

    Nodes are read and written on the message side only. Every edit recomputes the
    weights before it returns, so the active weight table always matches the nodes.
*/
class SpectralShape
{
public:
    /** Element type of the stored form, also used by the session to find it. */
    static inline const juce::Identifier storedType{StoredNames::spectralShape};

    /** An empty, neutral shape for the default rate. */
    SpectralShape() = default;

    /** Sets the sample rate the bins are computed for, removes every node and makes both
        weight tables neutral with table 0 active. The editor's copy uses this before it is
        loaded from the engine's shape.
    */
    void prepare (double newSampleRate);

    /** Sets the sample rate but keeps the nodes, recomputing their weights for the new
        bin frequencies. The engine's shape is the one that is saved and the one the
        editor's copy is loaded from, and the host may prepare playback again at any time;
        emptying it there would silently drop the user's nodes from the next save.
    */
    void prepareKeepingPoints (double newSampleRate);

    int getNumPoints() const noexcept { return numPoints; }

    /** The node at a sorted position, or a default node (1000 Hz, 0 dB, q 1, bell) when
        the index does not exist.
    */
    const ShapePoint& getPoint (int index) const noexcept;

    /** Adds a node with clamped values and recomputes the weights.
        @returns the index of the first node within 0.1 Hz of the (clamped) new frequency,
                 or -1, changing nothing, when the shape is full.
    */
    int addPoint (float frequency, float gainDb, float q, ShapeFilterType filterType);

    /** Sets a node's frequency, gain and q (clamped; its type stays), re-sorts and
        recomputes. The node's index changes when it passes a neighbour. Ignored for an
        index that does not exist.
    */
    void updatePoint (int index, float frequency, float gainDb, float q);

    /** Removes a node and recomputes; later nodes move down one place. Ignored for an
        index that does not exist.
    */
    void removePoint (int index);

    /** Fills the inactive weight table from the nodes and makes it the active one. */
    void recomputeWeights();

    /** The active weight of a bin, or 1.0 for a bin that does not exist. */
    float getWeight (int bin) const noexcept;

    /** The active table of shapeNumBins weights, for copying into another table. */
    const ShapeWeightTable::Weights& getActiveWeights() const noexcept { return table.getActive(); }

    /** Sum of all node contributions at a frequency in Hz, clamped to -24..24 dB. */
    float shapeDbAt (float frequency) const noexcept;

    /** The stored form: a "SpectralShape" tree with one "Point" child per node in sorted
        order. The caller may add its own properties to it.
    */
    juce::ValueTree toValueTree() const;

    /** Replaces the nodes from a stored form. Only the first 6 children are looked at;
        missing values take the defaults, values are clamped. A tree of any other type
        leaves the shape empty with neutral weights.
    */
    void fromValueTree (const juce::ValueTree& tree);

    double getSampleRate() const noexcept { return sampleRate; }
    int getFftSize() const noexcept { return fftSize; }
    int getNumBins() const noexcept { return numBins; }

private:
    void sortPoints() noexcept;

    std::array<ShapePoint, maxShapePoints> points{};
    int numPoints = 0;
    ShapeWeightTable table;
    double sampleRate = defaultSampleRate;
    int fftSize = shapeFftSize;
    int numBins = shapeNumBins;
};
} // namespace Sunderix
