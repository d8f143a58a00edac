/*
 * Provides the decoding tables: fixed mono and stereo matrices, and a computed set with one table
 * per loudspeaker configuration, filled during static initialisation by evaluating the spherical
 * harmonics at each loudspeaker's position. The computed set and the stored set are both read
 * through lookUp, which turns a configuration id and an ambisonic order into a view over one table
 * without allocating.
 */
#include "engine/DecoderMatrices.h"

#include "core/ChannelConfigs.h"
#include "engine/SphericalHarmonics.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace zozavodi
{
namespace
{
    // One row per ambisonic channel up to the highest order; every table has this many rows
    // whatever order is later asked for.
    constexpr auto tableRows = static_cast<std::size_t> (maxAmbisonicChannels);

    constexpr std::array<float, 64> makeMonoMatrix()
    {
        std::array<float, 64> matrix{};
        matrix[0] = 1.0f;
        return matrix;
    }

    constexpr std::array<float, 128> makeStereoMatrix()
    {
        std::array<float, 128> matrix{};
        matrix[0] = 0.5f;
        matrix[1] = 0.5f;
        matrix[2] = 0.5f;
        matrix[3] = -0.5f;
        return matrix;
    }

    template <int ConfigId, std::size_t N> DecoderMatrixTable computedTable()
    {
        // Each ConfigId and N pair is its own instantiation with its own static array, so ids 9
        // and 10, both five loudspeakers, get separate storage, and the returned view stays valid
        // for the program's lifetime.
        static float entries[tableRows * N]{};
        buildDecoderMatrix<N> (entries, ConfigId);
        return {ConfigId, N, entries};
    }

    DecoderMatrixView lookUp (const DecoderMatrixSet& set, int configId, int order)
    {
        // Binaural decodes through the cube layout's table.
        if (configId == ChannelConfigId::binaural)
            configId = ChannelConfigId::cube;
        // Ids outside 8 to 47 yield the empty view, which decodes to silence.
        if (configId < firstDecoderTableConfig || configId > lastDecoderTableConfig)
            return {};

        // The set is in id order from 8, so id 19 is at index 11; the assertion checks that
        // ordering.
        const auto& table = set[static_cast<std::size_t> (configId - firstDecoderTableConfig)];
        jassert (table.configId == configId);
        // The tables have 64 rows: an order above 7 must not read past them.
        const auto rows = getNumAmbisonicChannels (juce::jlimit (0, maxAmbisonicOrder, order));
        return {table.entries, table.numSpeakers, static_cast<std::uint64_t> (rows)};
    }
} // namespace

template <std::size_t N> void buildDecoderMatrix (float* destination, int configId)
{
    const auto& speakerIds = getChannelConfigTable().at (configId).speakerIds;
    const auto& speakers = getSpeakerTable();
    jassert (speakerIds.size() == N);

    // With N = 4 the scale is sqrt(pi), about 1.772.
    const auto scale = std::sqrt (4.0 * juce::MathConstants<double>::pi / static_cast<double> (N));
    // Zero-initialised, so any column the loop skips, a low-frequency one or one beyond the listed
    // loudspeakers, stays zero in the copy.
    std::array<float, tableRows * N> table{};

    // The minimum keeps the loop inside speakerIds when the configuration lists fewer loudspeakers
    // than N; the assertion only fires in debug builds.
    for (std::size_t s = 0; s < std::min (N, speakerIds.size()); ++s)
    {
        const auto& speaker = speakers.at (speakerIds[s]);
        if (speaker.isLfe == 1)
            continue;

        const auto& p = speaker.position;
        // The position is passed as (-y, x, z), and every column of the table is built in that
        // frame.
        const auto harmonics = evaluateSphericalHarmonics7 (-p.y, p.x, p.z);
        for (std::size_t k = 0; k < tableRows; ++k)
            table[k * N + s] = static_cast<float> (harmonics[k] * scale);
    }

    std::copy (table.begin(), table.end(), destination);
}

// Only these N are instantiated here, matching the sizes the computed set below uses; any other N
// has no definition to link against.
template void buildDecoderMatrix<4> (float*, int);
template void buildDecoderMatrix<5> (float*, int);
template void buildDecoderMatrix<6> (float*, int);
template void buildDecoderMatrix<7> (float*, int);
template void buildDecoderMatrix<8> (float*, int);
template void buildDecoderMatrix<9> (float*, int);
template void buildDecoderMatrix<10> (float*, int);
template void buildDecoderMatrix<11> (float*, int);
template void buildDecoderMatrix<12> (float*, int);
template void buildDecoderMatrix<13> (float*, int);
template void buildDecoderMatrix<14> (float*, int);
template void buildDecoderMatrix<15> (float*, int);
template void buildDecoderMatrix<16> (float*, int);
template void buildDecoderMatrix<24> (float*, int);

const std::array<float, 64> monoDecoderMatrix = makeMonoMatrix();
const std::array<float, 128> stereoDecoderMatrix = makeStereoMatrix();

// Built during static initialisation; the channel tables are reached through their accessors,
// which build them on first use whatever the order of initialisation.
const DecoderMatrixSet computedDecoderMatrices{
    {computedTable<8, 4>(),   computedTable<9, 5>(),   computedTable<10, 5>(),  computedTable<11, 6>(),
     computedTable<12, 6>(),  computedTable<13, 6>(),  computedTable<14, 6>(),  computedTable<15, 7>(),
     computedTable<16, 7>(),  computedTable<17, 7>(),  computedTable<18, 7>(),  computedTable<19, 8>(),
     computedTable<20, 8>(),  computedTable<21, 8>(),  computedTable<22, 8>(),  computedTable<23, 9>(),
     computedTable<24, 10>(), computedTable<25, 11>(), computedTable<26, 12>(), computedTable<27, 9>(),
     computedTable<28, 10>(), computedTable<29, 10>(), computedTable<30, 11>(), computedTable<31, 12>(),
     computedTable<32, 13>(), computedTable<33, 13>(), computedTable<34, 14>(), computedTable<35, 9>(),
     computedTable<36, 10>(), computedTable<37, 13>(), computedTable<38, 14>(), computedTable<39, 15>(),
     computedTable<40, 16>(), computedTable<41, 10>(), computedTable<42, 11>(), computedTable<43, 12>(),
     computedTable<44, 12>(), computedTable<45, 13>(), computedTable<46, 14>(), computedTable<47, 24>()}};

// Reads the set built above.
DecoderMatrixView getComputedDecoderMatrix (int configId, int order)
{
    return lookUp (computedDecoderMatrices, configId, order);
}

DecoderMatrixView getStoredDecoderMatrix (int configId, int order)
{
    return lookUp (storedDecoderMatrices, configId, order);
}
} // namespace zozavodi
