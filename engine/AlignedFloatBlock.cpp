/*
 * Allocates the zeroed, cache-line-aligned float block and frees it with the matching aligned
 * delete.
 */
#include "engine/AlignedFloatBlock.h"

#include <algorithm>
#include <limits>
#include <new>

namespace zozavodi
{
AlignedFloatBlock::AlignedFloatBlock (size_t numFloats)
{
    // A request for zero floats still allocates one, so get() is non-null after this constructor.
    const auto count = std::max<size_t> (numFloats, 1);
    // Checked before multiplying, so count * sizeof (float) cannot wrap to a small size.
    if (count > std::numeric_limits<size_t>::max() / sizeof (float))
        throw std::bad_alloc();
    auto* block = static_cast<float*> (::operator new (count * sizeof (float), std::align_val_t{alignmentBytes}));
    std::fill (block, block + count, 0.0f);
    floats.reset (block);
}

void AlignedFloatBlock::Release::operator() (float* block) const noexcept
{
    ::operator delete (block, std::align_val_t{alignmentBytes});
}
} // namespace zozavodi
