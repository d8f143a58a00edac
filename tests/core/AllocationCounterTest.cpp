#include "support/AllocationCounter.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

// The audio-thread checks are only as good as the counter: it must see both kinds of allocation
// in every build, the sanitizer builds included.
TEST (ScopedAllocationCounter, CountsNewAndMallocInEveryBuild)
{
    const ScopedAllocationCounter counter;
    auto object = std::make_unique<int> (1);
    void* volatile raw = std::malloc (64);
    std::free (raw);
    EXPECT_EQ (counter.getCount(), 2u);

    const ScopedAllocationCounter quiet;
    EXPECT_EQ (quiet.getCount(), 0u);
}
