#pragma once

#include <cstddef>
#include <memory>

namespace zozavodi
{
/** Zeroed floats for the partitioned convolver, starting on a cache line. That is a multiple of
    every SIMD alignment FFTW's vector code asks for (16 bytes for SSE, 32 for AVX, 64 for
    AVX-512), and arrays carved from the block at whole lines from its start keep it (see
    wholeLines). Message or host thread: a block that cannot be had throws std::bad_alloc, as a
    vector does, before anything has been changed. */
class AlignedFloatBlock
{
public:
    static constexpr size_t alignmentBytes = 64;
    static constexpr int floatsPerLine = static_cast<int> (alignmentBytes / sizeof (float));

    /** `numFloats` rounded up to whole cache lines. */
    static constexpr int wholeLines (int numFloats) noexcept
    {
        return (numFloats + floatsPerLine - 1) / floatsPerLine * floatsPerLine;
    }

    AlignedFloatBlock() = default;
    explicit AlignedFloatBlock (size_t numFloats);

    float* get() const noexcept { return floats.get(); }

private:
    struct Release
    {
        void operator() (float* block) const noexcept;
    };
    std::unique_ptr<float[], Release> floats;
};
} // namespace zozavodi
