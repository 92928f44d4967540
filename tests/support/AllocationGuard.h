#pragma once

namespace SunderixTest
{
/** Counts what the current thread does while a guard is alive: heap allocations through any
    operator new and, outside sanitizer builds, malloc/calloc/realloc and mutex locks.
    Audio-thread code under a guard must leave both counts at zero.
*/
class AllocationGuard
{
public:
    AllocationGuard() noexcept;
    ~AllocationGuard();

    int getAllocations() const noexcept;
    int getLocks() const noexcept;

    /** False when this build cannot see malloc or mutex calls (sanitizers own those symbols). */
    static bool seesMallocAndLocks() noexcept;

private:
    int allocationsAtStart, locksAtStart;
};

} // namespace SunderixTest
