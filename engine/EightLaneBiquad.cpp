#include "engine/EightLaneBiquad.h"

#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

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

    // Rows become columns; moves only, no arithmetic.
    inline void transpose (std::array<Quad, 4>& rows) noexcept
    {
#if defined(__SSE__)
        auto r0 = static_cast<__m128> (rows[0]), r1 = static_cast<__m128> (rows[1]);
        auto r2 = static_cast<__m128> (rows[2]), r3 = static_cast<__m128> (rows[3]);
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        rows = {static_cast<Quad> (r0), static_cast<Quad> (r1), static_cast<Quad> (r2), static_cast<Quad> (r3)};
#else
        const auto original = rows;
        for (size_t row = 0; row < 4; ++row)
            for (size_t column = 0; column < 4; ++column)
                rows[row][column] = original[column][row];
#endif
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
                               float* const* outputs,
                               size_t numFrames,
                               const LaneValues& outputAddends) noexcept
{
    // Named copies, not structured bindings: the lambda below captures them, which C++17 (and
    // clang) allows only for variables.
    const auto b0 = coefficients[0], b1 = coefficients[1], b2 = coefficients[2];
    const auto a1 = coefficients[3], a2 = coefficients[4];

    auto low1 = load (state1.data());
    auto high1 = load (state1.data() + 4);
    auto low2 = load (state2.data());
    auto high2 = load (state2.data() + 4);
    const auto lowAddends = load (outputAddends.data());
    const auto highAddends = load (outputAddends.data() + 4);

    // As the framework: out = in b0 + s1; s1 = in b1 - out a1 + s2; s2 = in b2 - out a2.
    const auto step = [&] (size_t i, Quad& lowOut, Quad& highOut)
    {
        const auto* gain = gains + i * gainStride;
        const auto lowIn = input[i] * load (gain);
        const auto highIn = input[i] * load (gain + 4);
        lowOut = (lowIn * b0) + low1;
        highOut = (highIn * b0) + high1;
        low1 = (lowIn * b1) - (lowOut * a1) + low2;
        high1 = (highIn * b1) - (highOut * a1) + high2;
        low2 = (lowIn * b2) - (lowOut * a2);
        high2 = (highIn * b2) - (highOut * a2);
    };

    size_t i = 0;
    // Four frames at a time, turned into four samples of each lane, so every output gets whole
    // vector stores.
    for (; i + 4 <= numFrames; i += 4)
    {
        std::array<Quad, 4> low, high;
        for (size_t frame = 0; frame < 4; ++frame)
        {
            step (i + frame, low[frame], high[frame]);
            low[frame] += lowAddends;
            high[frame] += highAddends;
        }
        transpose (low);
        transpose (high);
        for (size_t lane = 0; lane < 4; ++lane)
        {
            store (outputs[lane] + i, low[lane]);
            store (outputs[lane + 4] + i, high[lane]);
        }
    }
    for (; i < numFrames; ++i)
    {
        Quad low, high;
        step (i, low, high);
        low += lowAddends;
        high += highAddends;
        for (size_t lane = 0; lane < 4; ++lane)
        {
            outputs[lane][i] = low[lane];
            outputs[lane + 4][i] = high[lane];
        }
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
