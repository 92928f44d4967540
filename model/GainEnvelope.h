#pragma once

#include "model/EnvelopePoint.h"
#include "model/StoredNames.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <vector>

namespace Sunderix
{
/** The envelope mode's stored gain curve: points of time (ms) and linear gain, sorted by
    time once loaded, together with the curve's length in ms.

    Threads: setLength and followLength run on the audio thread in every block's parameter
    snapshot; every other operation runs on the message side (the message thread, or the host's
    thread that saves and restores the session). The points live in a fixed array, so
    nothing here allocates apart from the value trees and getPoints(), and the two threads
    hand the list over through a busy flag that the audio thread only ever tries to take
    (see the implementation), so neither side sees a half-built list and the audio thread
    never waits.
*/
class GainEnvelope
{
public:
    /** Element type of the stored form, also used by the session to find it. */
    static inline const juce::Identifier storedType{StoredNames::gainEnvelope};

    /** The most points a curve holds; a restore looks at no more children than this. */
    static constexpr int maxPoints = 16;

    /** A complete curve, copied out in one piece. */
    struct Curve
    {
        std::array<EnvelopePoint, maxPoints> points{};
        int numPoints = 0;
        float length = 0.0f;
    };

    /** Starts with the default curve. */
    GainEnvelope() noexcept;

    /** Length 200 ms and the points (0, 1), (2, 0), (20, 0), (200, 1). Message thread. */
    void resetToDefault() noexcept;

    /** Rescales every point's time to a new length in ms, keeping each point's relative
        position. Ignored for a length <= 0 or within 0.001 ms of the current one. Never
        waits: if the message thread is replacing the curve at that moment, nothing
        changes and the next call (the next block's snapshot) applies the length.
    */
    void setLength (float newLength) noexcept;

    /** Audio thread: setLength with the length read from the parameter only once the curve is
        held, so that a restore which sets the parameter before publishing its curve is never
        rescaled to a length read before the restore.
    */
    void followLength (const std::atomic<float>& lengthMs) noexcept;

    /** The stored form: a "GainEnvelope" tree with the "length" property and one "Point"
        child per point, in list order. Message thread.
    */
    juce::ValueTree toValueTree() const;

    /** The stored form the curve will have once setLength (lengthMs) has run, which is what a
        restore of it followed by that setLength reproduces. The curve itself is left alone.
        Message thread.
    */
    juce::ValueTree toValueTree (float lengthMs) const;

    /** Replaces points and length from a stored form. Only the first 16 children are looked
        at; times are clamped into [0, length], gains into [0, 1], and the points sorted by
        time. A tree of another type, or one without any point, gives the default curve.
        Message thread.
    */
    void fromValueTree (const juce::ValueTree& tree);

    /** fromValueTree followed by setLength (lengthMs), published as one change, so that the
        audio thread never sees the curve at its stored length. Message thread.
    */
    void fromValueTree (const juce::ValueTree& tree, float lengthMs);

    /** The whole curve as one consistent copy. Message thread. */
    Curve getCurve() const noexcept;

    /** Audio thread: copies the whole curve into destination if the message thread is not
        replacing it right now. Never waits.
        @returns false, leaving destination unchanged, when the curve was busy.
    */
    bool tryGetCurve (Curve& destination) const noexcept;

    /** Message-thread accessors; each takes one consistent look at the curve. */
    float getLength() const noexcept;
    int getNumPoints() const noexcept;

    /** A copy of a point, or a default point (time 0, gain 1) when the index does not exist. */
    EnvelopePoint getPoint (int index) const noexcept;

    /** A copy of the points in list order. */
    std::vector<EnvelopePoint> getPoints() const;

private:
    void acquireWaiting() const noexcept;
    bool tryAcquire() const noexcept;
    void release() const noexcept;
    void replaceCurve (const Curve& newCurve) noexcept;
    static Curve curveFrom (const juce::ValueTree& tree);
    static void rescale (Curve& curve, float newLength) noexcept;
    static juce::ValueTree treeOf (const Curve& curve);

    // Whichever side holds busy reads and writes the curve; the audio thread only tries to take
    // it, the message side waits for it (acquire on taking, release on handing back).
    Curve curve;
    mutable std::atomic<bool> busy{false};
};
} // namespace Sunderix
