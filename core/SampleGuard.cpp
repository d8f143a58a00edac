/*
 * Scrubs float buffers in place: samples whose exponent bits are all set become positive zero, and
 * clip also bounds the rest.
 */
#include "core/SampleGuard.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zozavodi
{
namespace
{
    // All exponent bits set: infinity or NaN.
    inline float finiteOrZero (float sample) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &sample, sizeof (bits));
        constexpr std::uint32_t exponent = 0x7f800000u;
        // The whole pattern is zeroed, so NaN and either infinity become +0.0, while every finite
        // float passes unchanged.
        bits = (bits & exponent) == exponent ? 0u : bits;
        std::memcpy (&sample, &bits, sizeof (bits));
        return sample;
    }
} // namespace

void SampleGuard::silenceNonFinite (float* samples, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        samples[i] = finiteOrZero (samples[i]);
}

void SampleGuard::clip (float* samples, int numSamples, float limit) noexcept
{
    // Zeroing first keeps NaN out of std::clamp, whose comparisons would pass it through; limit
    // must not be negative.
    for (int i = 0; i < numSamples; ++i)
        samples[i] = std::clamp (finiteOrZero (samples[i]), -limit, limit);
}
} // namespace zozavodi
