#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zozavodi
{
/** A decoding table in use: 64 rows (ambisonic channels, ACN) of N loudspeaker entries, row-major,
    so the entry of channel k and loudspeaker s is matrix[k * N + s]. Only the first
    numAmbisonicChannels rows are read. The empty view (no table) decodes to silence. */
struct DecoderMatrixView
{
    const float* matrix = nullptr;
    std::uint64_t numSpeakers = 0;
    std::uint64_t numAmbisonicChannels = 0;

    bool isEmpty() const noexcept { return matrix == nullptr; }
};

/** One table of a set: the configuration it decodes to, its loudspeaker count N (the
    low-frequency loudspeaker included, its column zero) and its 64 x N entries. */
struct DecoderMatrixTable
{
    int configId;
    std::size_t numSpeakers;
    const float* entries;
};

/** Both sets hold one table for every configuration id from 8 to 47, in id order. */
constexpr int firstDecoderTableConfig = 8;
constexpr int lastDecoderTableConfig = 47;
constexpr std::size_t numDecoderTables = lastDecoderTableConfig - firstDecoderTableConfig + 1;
using DecoderMatrixSet = std::array<DecoderMatrixTable, numDecoderTables>;

/** sqrt(4 pi / N) times the orthonormal harmonics of each loudspeaker, built at load. */
extern const DecoderMatrixSet computedDecoderMatrices;
/** One designed decoder per layout, for input in N3D scaling; generated source written by
    tools/DecoderDesign.cpp. */
extern const DecoderMatrixSet storedDecoderMatrices;

/** 64 x 1: the mono output is W. */
extern const std::array<float, 64> monoDecoderMatrix;
/** 64 x 2: left = (W + Y1) / 2 and right = (W - Y1) / 2, Y1 being the left component. */
extern const std::array<float, 128> stereoDecoderMatrix;

/** Fills one computed table of 64 x N entries for a configuration of N loudspeakers. Exists for
    N = 4 to 16 and 24. Throws std::out_of_range for an id or a loudspeaker key missing from the
    channel tables. */
template <std::size_t N> void buildDecoderMatrix (float* destination, int configId);

/** The table of configId in the set with (order + 1)^2 rows in use, or the empty view. Id 4
    (binaural) reads the cube's table. Lock-free and allocation-free: safe on the audio thread. */
DecoderMatrixView getComputedDecoderMatrix (int configId, int order);
DecoderMatrixView getStoredDecoderMatrix (int configId, int order);
} // namespace zozavodi
