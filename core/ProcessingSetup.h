#pragma once

namespace zozavodi
{
/** The sample rates and block sizes the plug-in renders with. A host may ask for anything (no
    rate, a negative or non-finite one, a fraction of a hertz, an empty block): with those the
    plug-in stays silent instead of preparing its graph, whose resampled responses and buffers grow
    with the rate and the block size. Any thread. */
struct ProcessingSetup
{
    static constexpr double minimumSampleRate = 1.0;
    // Twice the highest rate audio interfaces offer.
    static constexpr double maximumSampleRate = 1536000.0;
    static constexpr int maximumBlockSize = 1 << 20;

    /** False for NaN as well. */
    static constexpr bool isUsable (double sampleRate, int blockSize) noexcept
    {
        return sampleRate >= minimumSampleRate && sampleRate <= maximumSampleRate && blockSize > 0 &&
               blockSize <= maximumBlockSize;
    }
};
} // namespace zozavodi
