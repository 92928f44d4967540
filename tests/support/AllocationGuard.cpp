/*
 * Counts the heap allocations, frees and mutex locks made by the current thread while an
 * AllocationGuard is alive. In plain builds it does this by interposing the C allocator entry
 * points and pthread_mutex_lock; under a sanitizer it uses the runtime's malloc and free hooks
 * instead. All counters live in thread-locals. counts() decides whether a call is counted: the
 * guard must be active, the call must not be re-entering from a hook, and, if code ranges are set,
 * the stack must pass through one of them. A guard records the counters when it is constructed and
 * reports differences from them. Code ranges are global and must be set while no guard is alive.
 */
#include "AllocationGuard.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <execinfo.h>
#include <link.h>
#include <pthread.h>

// GCC says which sanitizer runs through these macros, Clang through __has_feature. The sanitizers
// own the allocator and the mutex functions, so there the guard counts allocations and frees
// through the runtime's hooks and cannot see locks.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define SUNDERIX_SANITIZED_BUILD 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define SUNDERIX_SANITIZED_BUILD 1
 #endif
#endif

#ifndef SUNDERIX_SANITIZED_BUILD
 #define SUNDERIX_SANITIZED_BUILD 0
#endif

#if defined(__SANITIZE_THREAD__)
 #define SUNDERIX_THREAD_SANITIZER 1
#elif defined(__has_feature)
 #if __has_feature(thread_sanitizer)
  #define SUNDERIX_THREAD_SANITIZER 1
 #endif
#endif

#ifndef SUNDERIX_THREAD_SANITIZER
 #define SUNDERIX_THREAD_SANITIZER 0
#endif

#if SUNDERIX_SANITIZED_BUILD
// Both compilers' sanitizer runtimes export this; GCC ships no header that declares it.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));
#endif

namespace
{
// Constant-initialised thread-locals: safe to touch from inside malloc itself.
thread_local bool guardActive = false;
thread_local bool insideHook = false; // the stack walk may allocate or lock itself
thread_local int allocationCount = 0;
thread_local int freeCount = 0;
thread_local int lockCount = 0;
// Distinct mutexes seen since the outermost guard began. Once the table is full, further new
// mutexes raise only lockCount.
thread_local std::array<SunderixTest::AllocationGuard::LockedMutex, SunderixTest::AllocationGuard::maxLockedMutexes> lockedMutexes{};
thread_local int numLockedMutexes = 0;
thread_local std::array<void*, 48> firstEventFrames{};
thread_local int firstEventDepth = 0;
thread_local const char* firstEventKind = nullptr;

struct CodeRange
{
    std::uintptr_t begin, end;
};

// Written while no guard is alive, read by the guarded threads.
constexpr int maxCodeRanges = 16;
// Entries are written before the release store to numCodeRanges, and readers load that count with
// acquire, so any entry a reader sees is complete.
std::array<CodeRange, maxCodeRanges> codeRanges{};
std::atomic<int> numCodeRanges{0};

bool passesThroughCodeRanges (const void* const* frames, int depth) noexcept
{
    const auto ranges = numCodeRanges.load (std::memory_order_acquire);

    // With no ranges every call counts. Otherwise the call counts only if some frame's return
    // address lies in some range, begin inclusive and end exclusive.
    if (ranges == 0)
        return true;

    for (int f = 0; f < depth; ++f)
    {
        const auto address = reinterpret_cast<std::uintptr_t> (frames[f]);

        for (int r = 0; r < ranges; ++r)
            if (address >= codeRanges[(size_t) r].begin && address < codeRanges[(size_t) r].end)
                return true;
    }

    return false;
}

/** Whether the current call counts: a guard is alive on this thread and, where code ranges are
    set, the call comes through one of them. The first call that counts keeps its stack.
*/
bool counts (const char* kind) noexcept
{
    if (!guardActive || insideHook)
        return false;

    // A stack walk is skipped only when there is no range filter and the first event is already
    // stored. This spares a backtrace on every later call.
    const auto needsStack = numCodeRanges.load (std::memory_order_acquire) > 0 || firstEventKind == nullptr;

    if (!needsStack)
        return true;

    // insideHook makes any allocation or lock made by backtrace itself return false above, rather
    // than recursing or being counted.
    insideHook = true;
    std::array<void*, 48> frames;
    const auto depth = backtrace (frames.data(), (int) frames.size());
    const auto through = passesThroughCodeRanges (frames.data(), depth);

    if (through && firstEventKind == nullptr)
    {
        firstEventKind = kind;
        firstEventFrames = frames;
        firstEventDepth = depth;
    }

    insideHook = false;
    return through;
}

inline void noteAllocation() noexcept
{
    if (counts ("allocation"))
        ++allocationCount;
}

inline void noteFree (const void* p) noexcept
{
    // free (nullptr) is not counted as a free.
    if (p != nullptr && counts ("free"))
        ++freeCount;
}

// Under sanitizers nothing calls this, because pthread_mutex_lock is not interposed there.
[[maybe_unused]] void noteLock (const void* mutex) noexcept
{
    if (!counts ("lock"))
        return;

    ++lockCount;

    // Re-locking a mutex already in the table raises its count rather than adding a second entry.
    for (int i = 0; i < numLockedMutexes; ++i)
    {
        if (lockedMutexes[(size_t) i].mutex == mutex)
        {
            ++lockedMutexes[(size_t) i].count;
            return;
        }
    }

    if (numLockedMutexes < (int) lockedMutexes.size())
        lockedMutexes[(size_t) numLockedMutexes++] = {mutex, 1};
}
} // namespace

#if SUNDERIX_SANITIZED_BUILD
namespace
{
void countSanitizerAllocation (const volatile void*, std::size_t)
{
    noteAllocation();
}
void countSanitizerFree (const volatile void* p)
{
    noteFree (const_cast<const void*> (p));
}
// Running the installer in a namespace-scope initialiser puts the hooks in place during static
// initialisation, before any test constructs a guard.
[[maybe_unused]] const int sanitizerHooksInstalled = __sanitizer_install_malloc_and_free_hooks (countSanitizerAllocation, countSanitizerFree);
} // namespace
#else
// Interpose the whole C allocator and mutex locking, so that nothing gets past: operator new and
// delete (libstdc++ builds them on malloc, aligned_alloc and free), JUCE's HeapBlock, FFTW's
// aligned buffers and C libraries, and CriticalSection. Each call counts exactly once.
extern "C"
{
    // glibc's internal allocator entry points, which the wrappers below forward to once they have
    // counted the call.
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void* __libc_memalign (std::size_t, std::size_t);
    void* __libc_valloc (std::size_t);
    void* __libc_pvalloc (std::size_t);
    void __libc_free (void*);
    // glibc exports its own lock under a versioned alias only.
    int sunderixRealMutexLock (pthread_mutex_t*);
    // Binding to the versioned symbol makes the wrapper reach glibc's lock and not call itself.
    __asm__(".symver sunderixRealMutexLock, __pthread_mutex_lock@GLIBC_2.2.5");

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        // Counted as one allocation whatever the arguments, including a null pointer or a size of
        // zero.
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void* memalign (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, std::size_t alignment, std::size_t size)
    {
        // The alignment must be a power of two and a multiple of sizeof (void*). With 8-byte
        // pointers, 24 fails the first test and 4 fails the second. A rejected call returns before
        // it is counted.
        if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
            return EINVAL;

        noteAllocation();
        auto* p = __libc_memalign (alignment, size);

        // On failure, *result is left untouched.
        if (p == nullptr)
            return ENOMEM;

        *result = p;
        return 0;
    }

    void* aligned_alloc (std::size_t alignment, std::size_t size)
    {
        noteAllocation();
        // Forwarded to memalign with no alignment check, unlike posix_memalign.
        return __libc_memalign (alignment, size);
    }

    void* valloc (std::size_t size)
    {
        noteAllocation();
        return __libc_valloc (size);
    }

    void* pvalloc (std::size_t size)
    {
        noteAllocation();
        return __libc_pvalloc (size);
    }

    void free (void* p)
    {
        noteFree (p);
        __libc_free (p);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        noteLock (mutex);
        return sunderixRealMutexLock (mutex);
    }
}
#endif

namespace SunderixTest
{
// Nesting works by saving guardActive and restoring it. An inner guard keeps the outer guard's
// lock table and first event.
AllocationGuard::AllocationGuard() noexcept
    : allocationsAtStart (allocationCount)
    , freesAtStart (freeCount)
    , locksAtStart (lockCount)
    , wasActive (guardActive)
{
    if (!wasActive)
    {
        // The first stack walk in a process loads the unwinder, which allocates: never under a guard.
        insideHook = true;
        std::array<void*, 4> frames;
        backtrace (frames.data(), (int) frames.size());
        insideHook = false;
        // The lock table and first event are cleared only when the outermost guard starts.
        numLockedMutexes = 0;
        firstEventKind = nullptr;
    }

    guardActive = true;
}

AllocationGuard::~AllocationGuard()
{
    // Counters keep running after destruction; the only change is that calls stop counting once no
    // guard remains.
    guardActive = wasActive;
}

int AllocationGuard::getAllocations() const noexcept
{
    // For example, if the count was 10 at construction and is 13 now, the result is 3.
    return allocationCount - allocationsAtStart;
}

int AllocationGuard::getFrees() const noexcept
{
    return freeCount - freesAtStart;
}

int AllocationGuard::getLocks() const noexcept
{
    return lockCount - locksAtStart;
}

int AllocationGuard::getNumLockedMutexes() const noexcept
{
    // This number is not relative to this guard; it covers everything since the outermost guard
    // started.
    return numLockedMutexes;
}

AllocationGuard::LockedMutex AllocationGuard::getLockedMutex (int index) const noexcept
{
    // An index out of range yields {nullptr, 0}.
    return index >= 0 && index < numLockedMutexes ? lockedMutexes[(size_t) index] : LockedMutex{};
}

std::string AllocationGuard::describeFirstEvent() const
{
    if (firstEventKind == nullptr)
        return {};

    std::string text = std::string (firstEventKind) + ":\n";
    // backtrace_symbols returns one malloc'd array, released with std::free. If it returns null,
    // each frame is printed as "?".
    auto** symbols = backtrace_symbols (firstEventFrames.data(), firstEventDepth);

    for (int f = 0; f < firstEventDepth; ++f)
        text += "    " + std::string (symbols != nullptr ? symbols[f] : "?") + "\n";

    std::free (symbols);
    return text;
}

bool AllocationGuard::seesLocks() noexcept
{
    return !SUNDERIX_SANITIZED_BUILD;
}

bool AllocationGuard::seesAlignedAllocations() noexcept
{
    return !SUNDERIX_THREAD_SANITIZER;
}

bool AllocationGuard::addCodeRange (std::uintptr_t begin, std::uintptr_t end) noexcept
{
    // A plain load followed by a store, so only one caller at a time may add ranges.
    const auto n = numCodeRanges.load();

    // Empty or reversed ranges are refused, as is any range beyond the 16 slots.
    if (n >= maxCodeRanges || begin >= end)
        return false;

    codeRanges[(size_t) n] = {begin, end};
    numCodeRanges.store (n + 1, std::memory_order_release);
    return true;
}

void AllocationGuard::clearCodeRanges() noexcept
{
    // Only the count is reset; old entries stay in the array but are no longer read.
    numCodeRanges.store (0);
}

int AllocationGuard::addCodeRangesOfLoadedObject (const char* pathContaining) noexcept
{
    struct Search
    {
        const char* pathContaining;
        int added;
    } search{pathContaining, 0};

    // The callback returns 0 so the walk continues through every loaded object. More than one
    // object may therefore match the text.
    dl_iterate_phdr (
        [] (dl_phdr_info* info, std::size_t, void* data)
        {
            auto& s = *static_cast<Search*> (data);

            if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, s.pathContaining) == nullptr)
                return 0;

            for (int h = 0; h < info->dlpi_phnum; ++h)
            {
                const auto& header = info->dlpi_phdr[h];

                // Only loadable, executable segments are added. Each one's address is the object's
                // load base plus p_vaddr, and its length is p_memsz. Once the table is full,
                // further segments are silently left out of the returned count.
                if (header.p_type == PT_LOAD && (header.p_flags & PF_X) != 0)
                {
                    const auto begin = (std::uintptr_t) (info->dlpi_addr + header.p_vaddr);

                    if (addCodeRange (begin, begin + header.p_memsz))
                        ++s.added;
                }
            }

            return 0;
        },
        &search);

    return search.added;
}

} // namespace SunderixTest
