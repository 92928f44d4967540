#include "model/GainEnvelope.h"
#include "model/StoredNames.h"

#include <cmath>
#include <thread>

namespace Sunderix
{
namespace
{
const juce::Identifier pointType{StoredNames::point};
const juce::Identifier lengthId{StoredNames::length};
const juce::Identifier timeId{StoredNames::time};
const juce::Identifier gainId{StoredNames::gain};

constexpr float defaultLength = 200.0f;

static_assert (std::atomic<bool>::is_always_lock_free, "the audio thread must not lock");

GainEnvelope::Curve makeDefaultCurve() noexcept
{
    GainEnvelope::Curve curve;
    curve.length = defaultLength;
    curve.numPoints = 4;
    curve.points[0] = {0.0f, 1.0f};
    curve.points[1] = {2.0f, 0.0f};
    curve.points[2] = {20.0f, 0.0f};
    curve.points[3] = {defaultLength, 1.0f};
    return curve;
}

/** Reads a stored double property narrowed to float; a NaN counts as missing. */
float readFloat (const juce::ValueTree& tree, const juce::Identifier& id, double defaultValue)
{
    const auto value = (float) (double) tree.getProperty (id, defaultValue);
    return std::isnan (value) ? (float) defaultValue : value;
}

void sortByTime (GainEnvelope::Curve& curve) noexcept
{
    // Insertion sort: stable and without scratch memory for at most 16 points.
    for (int i = 1; i < curve.numPoints; ++i)
    {
        const auto point = curve.points[(size_t) i];
        int j = i;

        for (; j > 0 && point.time < curve.points[(size_t) (j - 1)].time; --j)
            curve.points[(size_t) j] = curve.points[(size_t) (j - 1)];

        curve.points[(size_t) j] = point;
    }
}
} // namespace

GainEnvelope::GainEnvelope() noexcept
{
    resetToDefault();
}

/*  The busy flag.

    setLength rewrites the point times in place on the audio thread, while a restore
    replaces the whole list on the message thread. The audio thread must neither lock nor
    wait, and no thread may see a list that is half old and half new. So the curve is
    guarded by one atomic flag:

    - The audio thread only tries to take it (tryAcquire). If the message thread holds it,
      setLength leaves the curve alone; the length parameter still differs from the
      curve's length, so the next block's snapshot rescales it.
    - The message thread builds every new curve in a local copy first, then takes the flag
      (acquireWaiting), copies the finished curve in and releases it. It reads the curve the
      same way. While the audio thread holds the flag it is only scaling at most 16 floats,
      so the message thread yields for those few instructions instead of blocking.

    The acquire on taking and the release on giving back order every access to the curve
    between the two threads.
*/
void GainEnvelope::acquireWaiting() const noexcept
{
    bool expected = false;

    while (!busy.compare_exchange_weak (expected, true, std::memory_order_acquire, std::memory_order_relaxed))
    {
        expected = false;
        std::this_thread::yield();
    }
}

bool GainEnvelope::tryAcquire() const noexcept
{
    bool expected = false;
    return busy.compare_exchange_strong (expected, true, std::memory_order_acquire, std::memory_order_relaxed);
}

void GainEnvelope::release() const noexcept
{
    busy.store (false, std::memory_order_release);
}

void GainEnvelope::replaceCurve (const Curve& newCurve) noexcept
{
    acquireWaiting();
    curve = newCurve;
    release();
}

void GainEnvelope::resetToDefault() noexcept
{
    replaceCurve (makeDefaultCurve());
}

void GainEnvelope::rescale (Curve& target, float newLength) noexcept
{
    if (!(newLength > 0.0f))
        return;

    const float oldLength = target.length;

    if (std::abs (newLength - oldLength) < 0.001f)
        return;

    const float ratio = oldLength > 0.0f ? newLength / oldLength : 0.0f;

    if (oldLength > 0.0f && std::isfinite (ratio))
    {
        // The product can overshoot the new length by a rounding step; the curve
        // must still end within it.
        for (int i = 0; i < target.numPoints; ++i)
        {
            auto& time = target.points[(size_t) i].time;
            time = juce::jmin (time * ratio, newLength);
        }
    }
    else
    {
        // A stored length of zero, below zero, infinite or so tiny that the ratio overflows
        // gives no ratio to scale by;
        // keep the times' order and pull them into the new length.
        for (int i = 0; i < target.numPoints; ++i)
        {
            auto& time = target.points[(size_t) i].time;
            time = juce::jlimit (0.0f, newLength, time);
        }
    }

    target.length = newLength;
}

void GainEnvelope::setLength (float newLength) noexcept
{
    if (!(newLength > 0.0f))
        return;

    // Audio thread: never wait for the message thread (see the busy flag above).
    if (!tryAcquire())
        return;

    rescale (curve, newLength);
    release();
}

void GainEnvelope::followLength (const std::atomic<float>& lengthMs) noexcept
{
    if (!tryAcquire())
        return;

    rescale (curve, lengthMs.load());
    release();
}

juce::ValueTree GainEnvelope::treeOf (const Curve& source)
{
    juce::ValueTree tree{storedType};
    tree.setProperty (lengthId, (double) source.length, nullptr);

    for (int i = 0; i < source.numPoints; ++i)
    {
        const auto& point = source.points[(size_t) i];
        juce::ValueTree child{pointType};
        child.setProperty (timeId, (double) point.time, nullptr);
        child.setProperty (gainId, (double) point.gain, nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

juce::ValueTree GainEnvelope::toValueTree() const
{
    return treeOf (getCurve());
}

juce::ValueTree GainEnvelope::toValueTree (float lengthMs) const
{
    auto copy = getCurve();
    rescale (copy, lengthMs);
    return treeOf (copy);
}

GainEnvelope::Curve GainEnvelope::curveFrom (const juce::ValueTree& tree)
{
    if (!tree.isValid() || !tree.hasType (storedType))
        return makeDefaultCurve();

    Curve loaded;
    loaded.length = readFloat (tree, lengthId, (double) defaultLength);

    // Only the first maxPoints children are looked at, whatever their types, so a
    // foreign child uses up a place.
    const int childrenToRead = juce::jmin (tree.getNumChildren(), maxPoints);

    for (int i = 0; i < childrenToRead; ++i)
    {
        const auto child = tree.getChild (i);

        if (!child.hasType (pointType))
            continue;

        const float t = readFloat (child, timeId, 0.0);
        const float g = readFloat (child, gainId, 1.0);

        auto& point = loaded.points[(size_t) loaded.numPoints++];
        point.time = t > loaded.length ? loaded.length : (t < 0.0f ? 0.0f : t);
        point.gain = g > 1.0f ? 1.0f : (g < 0.0f ? 0.0f : g);
    }

    if (loaded.numPoints == 0)
        return makeDefaultCurve();

    sortByTime (loaded);
    return loaded;
}

void GainEnvelope::fromValueTree (const juce::ValueTree& tree)
{
    // The new curve is built completely before the shared one is touched.
    replaceCurve (curveFrom (tree));
}

void GainEnvelope::fromValueTree (const juce::ValueTree& tree, float lengthMs)
{
    auto loaded = curveFrom (tree);
    rescale (loaded, lengthMs);
    replaceCurve (loaded);
}

GainEnvelope::Curve GainEnvelope::getCurve() const noexcept
{
    acquireWaiting();
    const auto copy = curve;
    release();
    return copy;
}

bool GainEnvelope::tryGetCurve (Curve& destination) const noexcept
{
    if (!tryAcquire())
        return false;

    destination = curve;
    release();
    return true;
}

float GainEnvelope::getLength() const noexcept
{
    return getCurve().length;
}

int GainEnvelope::getNumPoints() const noexcept
{
    return getCurve().numPoints;
}

EnvelopePoint GainEnvelope::getPoint (int index) const noexcept
{
    const auto copy = getCurve();

    if (index < 0 || index >= copy.numPoints)
        return {};

    return copy.points[(size_t) index];
}

std::vector<EnvelopePoint> GainEnvelope::getPoints() const
{
    const auto copy = getCurve();
    return {copy.points.begin(), copy.points.begin() + copy.numPoints};
}
} // namespace Sunderix
