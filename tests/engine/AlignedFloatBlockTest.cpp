#include "engine/AlignedFloatBlock.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <new>

using namespace zozavodi;

// FFTW's vector code needs the alignment its plans were made with, whatever a block's size.
TEST (AlignedFloatBlock, StartsOnACacheLineAndHoldsZeros)
{
    for (const size_t numFloats : {0, 1, 17, 4096, 100003})
    {
        const AlignedFloatBlock block (numFloats);
        ASSERT_NE (block.get(), nullptr) << numFloats;
        EXPECT_EQ (reinterpret_cast<std::uintptr_t> (block.get()) % 64, 0u) << numFloats;
        for (size_t i = 0; i < numFloats; ++i)
            ASSERT_EQ (block.get()[i], 0.0f) << numFloats << ", float " << i;
    }
}

// A count whose bytes do not fit in size_t must not wrap round to a small block (this one to 4
// bytes), which filling would overrun.
TEST (AlignedFloatBlock, ACountBeyondMemoryThrowsBadAlloc)
{
    constexpr size_t wrapsToOneFloat = std::numeric_limits<size_t>::max() / sizeof (float) + 2;
    EXPECT_THROW (AlignedFloatBlock block (wrapsToOneFloat), std::bad_alloc);
}
