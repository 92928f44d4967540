#pragma once

#include <cstdint>
#include <string>

namespace SunderixTest
{
/** Counts what the current thread does while a guard is alive: every heap allocation (malloc,
    calloc, realloc, the aligned forms and operator new), every free and, outside sanitizer builds,
    every mutex lock. Audio-thread code under a guard must leave all three at zero.

    Where code ranges are set (a hosted bundle's shared object), only the calls whose stack
    passes through one of them count: the host's own work around a block is not the plug-in's.
*/
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    int getAllocations() const noexcept;
    int getFrees() const noexcept;
    int getLocks() const noexcept;

    /** The mutexes locked under this guard, each with how often, up to maxLockedMutexes of them
        (the rest count in getLocks() only).
    */
    struct LockedMutex
    {
        const void* mutex = nullptr;
        int count = 0;
    };
    static constexpr int maxLockedMutexes = 16;
    int getNumLockedMutexes() const noexcept;
    LockedMutex getLockedMutex (int index) const noexcept;

    /** The call stack of the first allocation, free or lock this guard counted, one frame a
        line (empty if none). It allocates: call it once the guarded code has finished.
    */
    std::string describeFirstEvent() const;

    /** False where this build cannot see mutex locks (the sanitizers own those symbols). */
    static bool seesLocks() noexcept;

    /** False under ThreadSanitizer, whose allocator hooks miss the aligned allocations
        (memalign and its kin) and report frees of its own.
    */
    static bool seesAlignedAllocations() noexcept;

    /** Counts only calls with a return address in one of these ranges on their stack. Set it
        while no guard is alive; clearCodeRanges() counts every call again.
    */
    static bool addCodeRange (std::uintptr_t begin, std::uintptr_t end) noexcept;
    static void clearCodeRanges() noexcept;

    /** Adds the executable segments of every loaded shared object whose path contains the given
        text; returns how many it added.
    */
    static int addCodeRangesOfLoadedObject (const char* pathContaining) noexcept;

private:
    int allocationsAtStart, freesAtStart, locksAtStart;
    bool wasActive;
};

} // namespace SunderixTest
