#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace Sunderix
{
/** A fixed number of floats that one thread writes while another may be reading them, as the
    payload of a double buffer whose index flip says which copy is complete.

    Every element is an atomic accessed with relaxed ordering, which costs nothing over a plain
    float on the platforms we ship for: a reader that a fast writer laps sees each value either
    old or new, never torn and never undefined. The ordering between a completed copy and the
    reader comes from the buffer's index (a release store by the writer, an acquire load by the
    reader), not from here.
*/
template <size_t numElements>
class SharedFloatArray
{
public:
    SharedFloatArray() noexcept { fill (0.0f); }

    static constexpr size_t size() noexcept { return numElements; }

    float operator[] (size_t index) const noexcept { return values[index].load (std::memory_order_relaxed); }

    void set (size_t index, float value) noexcept { values[index].store (value, std::memory_order_relaxed); }

    void fill (float value) noexcept
    {
        for (auto& v : values)
            v.store (value, std::memory_order_relaxed);
    }

    /** Copies numElements floats in. */
    void copyFrom (const float* source) noexcept
    {
        for (size_t i = 0; i < numElements; ++i)
            values[i].store (source[i], std::memory_order_relaxed);
    }

    void copyFrom (const SharedFloatArray& other) noexcept
    {
        for (size_t i = 0; i < numElements; ++i)
            values[i].store (other[i], std::memory_order_relaxed);
    }

private:
    std::array<std::atomic<float>, numElements> values;

    static_assert (std::atomic<float>::is_always_lock_free);
};

} // namespace Sunderix
