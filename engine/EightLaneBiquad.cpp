#include "engine/EightLaneBiquad.h"

#include <cstring>

namespace zozavodi
{
namespace
{
    // Four lanes in one register. Only plain multiplies, adds and subtracts: without fused
    // multiply-add in the target, nothing is contracted, as in the framework's scalar loop.
    using Quad = float __attribute__ ((vector_size (16)));

    inline Quad load (const float* source) noexcept
    {
        Quad value;
        std::memcpy (&value, source, sizeof (value));
        return value;
    }

    inline void store (float* destination, Quad value) noexcept
    {
        std::memcpy (destination, &value, sizeof (value));
    }

    // The framework's snap: anything not clearly beyond +-1e-8, NaN included, becomes zero.
    inline void snap (float& value) noexcept
    {
        if (! (value < -1.0e-8f || value > 1.0e-8f))
            value = 0.0f;
    }
} // namespace

void EightLaneBiquad::reset() noexcept
{
    state1.fill (0.0f);
    state2.fill (0.0f);
}

void EightLaneBiquad::process (const float* input,
                               const float* gains,
                               size_t gainStride,
                               float* frames,
                               size_t numFrames) noexcept
{
    const auto [b0, b1, b2, a1, a2] = coefficients;

    auto low1 = load (state1.data());
    auto high1 = load (state1.data() + 4);
    auto low2 = load (state2.data());
    auto high2 = load (state2.data() + 4);

    for (size_t i = 0; i < numFrames; ++i)
    {
        const auto* gain = gains + i * gainStride;
        const auto lowIn = input[i] * load (gain);
        const auto highIn = input[i] * load (gain + 4);

        // As the framework: out = in b0 + s1; s1 = in b1 - out a1 + s2; s2 = in b2 - out a2.
        const auto lowOut = (lowIn * b0) + low1;
        const auto highOut = (highIn * b0) + high1;
        low1 = (lowIn * b1) - (lowOut * a1) + low2;
        high1 = (highIn * b1) - (highOut * a1) + high2;
        low2 = (lowIn * b2) - (lowOut * a2);
        high2 = (highIn * b2) - (highOut * a2);

        store (frames + i * numLanes, lowOut);
        store (frames + i * numLanes + 4, highOut);
    }

    store (state1.data(), low1);
    store (state1.data() + 4, high1);
    store (state2.data(), low2);
    store (state2.data() + 4, high2);
}

void EightLaneBiquad::snapToZero() noexcept
{
    for (size_t lane = 0; lane < numLanes; ++lane)
    {
        snap (state1[lane]);
        snap (state2[lane]);
    }
}

void EightLaneBiquad::setLaneState (size_t lane, const std::array<float, 2>& values) noexcept
{
    state1[lane] = values[0];
    state2[lane] = values[1];
}
} // namespace zozavodi
