#pragma once

#include <cstddef>

namespace SunderixBench
{
/** Counts the bytes the process allocates through operator new and the C allocator while counting is on. */
struct AllocationCounter
{
    static void start() noexcept;
    static void stop() noexcept;
    static std::size_t bytes() noexcept;
    static std::size_t allocations() noexcept;
};

} // namespace SunderixBench
