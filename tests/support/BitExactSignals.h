#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

/** Signals and a comparison for tests that hold a rewritten filter to the one it replaces, bit
    for bit (signed zeros and denormals included). */
inline bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

inline std::vector<float> makeSignal (const std::function<float (int)>& sample, int length)
{
    std::vector<float> signal (static_cast<size_t> (length));
    for (int i = 0; i < length; ++i)
        signal[static_cast<size_t> (i)] = sample (i);
    return signal;
}

inline float noise (int i)
{
    // Deterministic, full scale, no library generator whose sequence might change.
    auto x = static_cast<uint32_t> (i) * 2654435761u + 12345u;
    x ^= x >> 13;
    x *= 0x5bd1e995u;
    x ^= x >> 15;
    return static_cast<float> (x) / 2147483648.0f - 1.0f;
}
