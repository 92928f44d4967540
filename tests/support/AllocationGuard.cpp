#include "AllocationGuard.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <pthread.h>

// GCC says which sanitizer runs through these macros, Clang through __has_feature. Clang links
// ThreadSanitizer's runtime statically, operator new and delete included, so they cannot be
// replaced there; the runtime's allocation hook counts instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define SUNDERIX_SANITIZED_BUILD 1
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define SUNDERIX_SANITIZED_BUILD 1
 #endif
 #if __has_feature(thread_sanitizer)
  #define SUNDERIX_SANITIZER_OWNS_NEW 1
  #include <sanitizer/allocator_interface.h>
 #endif
#endif

#ifndef SUNDERIX_SANITIZED_BUILD
 #define SUNDERIX_SANITIZED_BUILD 0
#endif

#ifndef SUNDERIX_SANITIZER_OWNS_NEW
 #define SUNDERIX_SANITIZER_OWNS_NEW 0
#endif

namespace
{
// Constant-initialised thread-locals: safe to touch from inside malloc itself.
thread_local bool guardActive = false;
thread_local int allocationCount = 0;
thread_local int lockCount = 0;

inline void noteAllocation() noexcept
{
    if (guardActive)
        ++allocationCount;
}

#if !SUNDERIX_SANITIZER_OWNS_NEW
void* allocateOrThrow (std::size_t size)
{
    noteAllocation();

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
{
    noteAllocation();
    void* p = nullptr;
    const auto align = std::max (sizeof (void*), static_cast<std::size_t> (alignment));
    return posix_memalign (&p, align, size == 0 ? 1 : size) == 0 ? p : nullptr;
}
#endif
} // namespace

#if SUNDERIX_SANITIZER_OWNS_NEW
namespace
{
void countSanitizerAllocation (const volatile void*, std::size_t)
{
    noteAllocation();
}
void ignoreSanitizerFree (const volatile void*) {}
[[maybe_unused]] const int sanitizerHooksInstalled = __sanitizer_install_malloc_and_free_hooks (countSanitizerAllocation, ignoreSanitizerFree);
} // namespace
#else
  // <new> declares the sized forms only where sized deallocation is on (Clang leaves it off).
 #ifndef __cpp_sized_deallocation
void operator delete (void*, std::size_t) noexcept;
void operator delete[] (void*, std::size_t) noexcept;
void operator delete (void*, std::size_t, std::align_val_t) noexcept;
void operator delete[] (void*, std::size_t, std::align_val_t) noexcept;
 #endif

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return std::malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* p = allocateAligned (size, alignment))
        return p;

    throw std::bad_alloc();
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
#endif

#if !SUNDERIX_SANITIZED_BUILD
// Interpose the C allocator and mutex locking too, so code that bypasses operator new
// (JUCE's HeapBlock, C libraries, CriticalSection) is caught as well.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    // glibc exports its own lock under a versioned alias only.
    int sunderixRealMutexLock (pthread_mutex_t*);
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
        noteAllocation();
        return __libc_realloc (p, size);
    }

    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        if (guardActive)
            ++lockCount;

        return sunderixRealMutexLock (mutex);
    }
}
#endif

namespace SunderixTest
{
AllocationGuard::AllocationGuard() noexcept
    : allocationsAtStart (allocationCount)
    , locksAtStart (lockCount)
{
    guardActive = true;
}

AllocationGuard::~AllocationGuard()
{
    guardActive = false;
}

int AllocationGuard::getAllocations() const noexcept
{
    return allocationCount - allocationsAtStart;
}
int AllocationGuard::getLocks() const noexcept
{
    return lockCount - locksAtStart;
}

bool AllocationGuard::seesMallocAndLocks() noexcept
{
    return !SUNDERIX_SANITIZED_BUILD;
}

} // namespace SunderixTest
