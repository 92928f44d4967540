#pragma once

#include "model/SharedFloatArray.h"
#include "model/TransformSize.h"

#include <array>
#include <atomic>

namespace Sunderix
{
/** Transform size the per-bin weights belong to. */
inline constexpr int shapeFftSize = transformSize;

/** Number of bins of a shapeFftSize-point real transform: shapeFftSize / 2 + 1. */
inline constexpr int shapeNumBins = transformNumBins;

/** The most nodes a spectral shape holds. */
inline constexpr int maxShapePoints = 6;

/** Per-bin shaper weights, double-buffered so that one thread can replace them while
    another reads them without a lock.

    The hand-over rule: a single writer fills the inactive table completely (beginWrite),
    and only then flips the active index to it (publish). A reader loads the active index
    and reads that table (getActive). The release store in publish and the acquire load in
    getActive make every weight written before the flip visible to a reader that sees the
    new index. A reader still inside the old table while the writer flips twice more sees a
    mixture of two complete tables, weight by weight (each weight is atomic); with weights
    that only change on user edits that is a one-hop blend, never a half-initialised value.

    The processor's table: the message thread writes it (the window's edits, a restore, a
    prepare), the audio thread reads it once a transform hop.

    A weight of 1.0 means no extra ducking; smaller weights mean more.
*/
class ShapeWeightTable
{
public:
    using Weights = SharedFloatArray<(size_t) shapeNumBins>;

    /** Both tables neutral (1.0), table 0 active. */
    ShapeWeightTable() noexcept { resetToNeutral(); }

    /** Reader side: the complete, current table of shapeNumBins weights. Look it up once per
        pass and read only through it; the writer never touches this table until it has
        published another one.
    */
    const Weights& getActive() const noexcept
    {
        return weights[(size_t) activeIndex.load (std::memory_order_acquire)];
    }

    /** Writer side: the inactive table, to be filled completely before publish(). Only
        one thread may write.
    */
    Weights& beginWrite() noexcept
    {
        return weights[(size_t) (1 - activeIndex.load (std::memory_order_relaxed))];
    }

    /** Writer side: makes the table handed out by beginWrite() the active one. */
    void publish() noexcept
    {
        activeIndex.store (1 - activeIndex.load (std::memory_order_relaxed), std::memory_order_release);
    }

    /** Writer side: copies shapeNumBins weights into the inactive table and publishes it. */
    void copyFrom (const Weights& newWeights) noexcept
    {
        beginWrite().copyFrom (newWeights);
        publish();
    }

    void copyFrom (const float* newWeights) noexcept
    {
        beginWrite().copyFrom (newWeights);
        publish();
    }

    /** Sets both tables to 1.0 and makes table 0 active. This writes the table a reader may
        be using, so call it only while no reader runs (when preparing).
    */
    void resetToNeutral() noexcept
    {
        for (auto& table : weights)
            table.fill (1.0f);

        activeIndex.store (0, std::memory_order_release);
    }

    /** Which of the two tables is active, 0 or 1. */
    int getActiveIndex() const noexcept { return activeIndex.load (std::memory_order_acquire); }

private:
    std::array<Weights, 2> weights;
    std::atomic<int> activeIndex{0};
};
} // namespace Sunderix
