/*
 * Counts heap allocations made on the current thread while a ScopedAllocationCounter is alive.
 * Without sanitizers it replaces malloc, calloc, realloc, free and every global new and delete
 * form, forwarding each to glibc's __libc_ entry points and noting each allocation. Under
 * ThreadSanitizer or AddressSanitizer it installs a sanitizer malloc hook instead. The state is
 * thread_local, so allocations on other threads are ignored, and frees are never counted. Scopes
 * nest: each one saves the armed flag and count it found and puts the flag back when it ends.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

// glibc's internal entry points reach the real allocator directly, so the replacements below can
// forward to them without calling themselves.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void* __libc_memalign (std::size_t, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
thread_local bool armed = false;
thread_local std::size_t allocationCount = 0;

// DODARIR_TRACE_ALLOCATIONS=1 prints where each counted allocation came from.
void printCallers() noexcept
{
    // The environment is read once, on first use, and later changes are ignored.
    static const bool enabled = std::getenv ("DODARIR_TRACE_ALLOCATIONS") != nullptr;
    if (! enabled)
        return;
    // Up to 24 return addresses are written straight to stderr; backtrace_symbols_fd needs no heap
    // buffer of its own.
    void* frames[24];
    const auto count = backtrace (frames, 24);
    backtrace_symbols_fd (frames, count, STDERR_FILENO);
    static const char separator[] = "----\n";
    [[maybe_unused]] const auto written = write (STDERR_FILENO, separator, sizeof (separator) - 1);
}

inline void noteAllocation() noexcept
{
    if (armed)
    {
        // Disarming during the trace keeps any allocation made by the tracing itself from being
        // counted or traced in turn.
        armed = false;
        ++allocationCount;
        printCallers();
        armed = true;
    }
}

void* allocateOrThrow (std::size_t size)
{
    noteAllocation();
    // A zero-byte request is raised to one byte, so new still returns a distinct non-null pointer.
    if (auto* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    if (auto* p = __libc_memalign (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

// Saving the old flag and count lets a nested scope end without disarming the scope around it.
ScopedAllocationCounter::ScopedAllocationCounter()
    : previouslyArmed (armed)
    , startCount (allocationCount)
{
    armed = true;
}

ScopedAllocationCounter::~ScopedAllocationCounter()
{
    armed = previouslyArmed;
}

std::size_t ScopedAllocationCounter::getCount() const
{
    // Counts since construction, including those made inside nested scopes.
    return allocationCount - startCount;
}

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)

// ThreadSanitizer and AddressSanitizer must serve every allocation through their own malloc, so
// the functions are not replaced there: the sanitizer's allocator calls a hook for each one
// instead, the loaded plug-in's included.
// Declared here: GCC ships no <sanitizer/allocator_interface.h>.
extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*mallocHook) (const volatile void*, std::size_t),
                                                          void (*freeHook) (const volatile void*));

namespace
{
// Called by the sanitizer runtime for each allocation, the loaded plug-in's included.
void countSanitizerAllocation (const volatile void*, std::size_t)
{
    noteAllocation();
}
void ignoreSanitizerFree (const volatile void*) {}

// The runtime takes the pair only when both hooks are given.
[[maybe_unused]] const int hooksInstalled =
    __sanitizer_install_malloc_and_free_hooks (countSanitizerAllocation, ignoreSanitizerFree);
} // namespace

#else

// Every C allocation path counts; realloc counts even when it only shrinks or frees.
extern "C" void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

// Frees are forwarded without being noted.
extern "C" void free (void* p)
{
    __libc_free (p);
}

void* operator new (std::size_t size)
{
    return allocateOrThrow (size);
}
void* operator new[] (std::size_t size)
{
    return allocateOrThrow (size);
}
// The nothrow forms return null on failure instead of throwing.
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return __libc_malloc (size == 0 ? 1 : size);
}
void* operator new (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    return allocateAlignedOrThrow (size, alignment);
}
// Every delete form, aligned or sized, goes to __libc_free, the same deallocator glibc uses for
// the malloc and memalign memory handed out above.
void operator delete (void* p) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    __libc_free (p);
}
#endif
