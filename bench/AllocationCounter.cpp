/*
 * Replaces the C allocation entry points with versions that add each request's size, and one to a
 * call count, to process-wide atomics while a flag is set, then forward to glibc's own __libc_
 * functions. Because operator new and aligned allocators end up here, one pair of totals covers
 * the whole process. A caller brackets the work to measure between start and stop, then reads
 * bytes and allocations. Sizes are requested sizes: a realloc counts its whole new size, and freed
 * memory is never subtracted.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
std::atomic<bool> counting{false};
std::atomic<std::size_t> countedBytes{0};
std::atomic<std::size_t> countedAllocations{0};

// It takes no lock and allocates nothing, so it can run inside malloc itself; relaxed ordering is
// enough for running totals.
void note (std::size_t size) noexcept
{
    if (counting.load (std::memory_order_relaxed))
    {
        countedBytes.fetch_add (size, std::memory_order_relaxed);
        countedAllocations.fetch_add (1, std::memory_order_relaxed);
    }
}
} // namespace

// Interposing the C allocator catches everything, operator new and FFTW's aligned buffers included.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);

    void* malloc (std::size_t size)
    {
        note (size);
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        note (count * size);
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        note (size);
        return __libc_realloc (p, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        note (size);
        *result = __libc_memalign (alignment, size);
        return *result != nullptr ? 0 : 12;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        note (size);
        return __libc_memalign (alignment, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        note (size);
        return __libc_memalign (alignment, size);
    }
}

namespace SunderixBench
{
void AllocationCounter::start() noexcept
{
    countedBytes = 0;
    countedAllocations = 0;
    // The flag rises only after both totals are zeroed, so the new window starts from zero.
    counting = true;
}

void AllocationCounter::stop() noexcept
{
    counting = false;
}
std::size_t AllocationCounter::bytes() noexcept
{
    return countedBytes.load();
}
std::size_t AllocationCounter::allocations() noexcept
{
    return countedAllocations.load();
}

} // namespace SunderixBench
