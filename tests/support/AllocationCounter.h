#pragma once

#include <cstddef>

/** Counts heap allocations made on the calling thread while a scope is armed. The test
    executable replaces the global allocation functions and exports them, so allocations inside
    the loaded plug-in are seen as well; under AddressSanitizer or ThreadSanitizer it counts
    through the sanitizer allocator's malloc hook instead. */
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    std::size_t getCount() const;

private:
    bool previouslyArmed;
    std::size_t startCount;
};
