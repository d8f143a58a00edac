/*
 * Tests the two sets of ambisonic-to-loudspeaker decoder matrices, computed and stored, which
 * share one lookup signature so most tests loop over both. Each view is a row-major table with one
 * row per ambisonic channel and one column per loudspeaker. The checks cover which layout ids have
 * tables, how the order limits the rows, zero low-frequency columns, the formula for computed
 * entries, and energy, symmetry and sign patterns in the stored set. The file also checks the
 * framework channel sets for ambisonic orders and configs and, when built with the design tool,
 * that the tool regenerates the committed table source exactly.
 */
#include "engine/DecoderMatrices.h"

#include "core/ChannelConfigs.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/SphericalHarmonics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace zozavodi;

namespace
{
constexpr double pi = 3.14159265358979323846;

// Row-major lookup: with 12 speakers, channel 2 and speaker 3 read element 2 * 12 + 3 = 27.
float entry (const DecoderMatrixView& view, int channel, int speaker)
{
    return view.matrix[static_cast<std::size_t> (channel) * view.numSpeakers + static_cast<std::size_t> (speaker)];
}

// Column indices, in layout order, of the speakers that the speaker table flags as low-frequency.
std::vector<int> lfeColumns (int configId)
{
    std::vector<int> columns;
    const auto& keys = channelConfigTable.at (configId).speakerIds;
    for (std::size_t s = 0; s < keys.size(); ++s)
        if (speakerTable.at (keys[s]).isLfe != 0)
            columns.push_back (static_cast<int> (s));
    return columns;
}

bool isLfeColumn (int configId, int s)
{
    const auto columns = lfeColumns (configId);
    return std::find (columns.begin(), columns.end(), s) != columns.end();
}

int degreeOf (int channel)
{
    return static_cast<int> (std::sqrt (static_cast<double> (channel)));
}

struct NamedSet
{
    const char* name;
    DecoderMatrixView (*lookUp) (int, int);
};
// Function pointers, so each test can run the same checks on the computed and the stored set.
const NamedSet bothSets[] = {{"computed", getComputedDecoderMatrix}, {"stored", getStoredDecoderMatrix}};
} // namespace

TEST (DecoderMatrices, EveryLayoutFrom8To47HasATableOfItsOwnInBothSets)
{
    for (const auto& set : bothSets)
    {
        std::set<const float*> seen;
        for (int id = 8; id <= 47; ++id)
        {
            const auto view = set.lookUp (id, 7);
            ASSERT_NE (view.matrix, nullptr) << set.name << " " << id;
            EXPECT_EQ (view.numSpeakers, static_cast<std::uint64_t> (getNumChannels (id))) << set.name << " " << id;
            EXPECT_EQ (view.numAmbisonicChannels, 64u);
            // Distinct pointers across ids 8 to 47 mean no two layouts share storage within a set.
            EXPECT_TRUE (seen.insert (view.matrix).second) << set.name << " " << id << " shares a table";
        }
        // Layout 30 is pinned to 11 columns as a spot check on the column count.
        EXPECT_EQ (set.lookUp (30, 7).numSpeakers, 11u) << set.name;
    }
}

TEST (DecoderMatrices, ViewsReportTheRowsOfTheOrderAskedFor)
{
    for (const auto& set : bothSets)
        for (int order = 0; order <= 7; ++order)
        {
            const auto view = set.lookUp (26, order);
            EXPECT_EQ (view.numAmbisonicChannels, static_cast<std::uint64_t> ((order + 1) * (order + 1)));
            // The pointer is the same for every order. Lower orders read the first (order + 1)^2
            // rows of the order-7 table, e.g. 16 rows at order 3, which works because rows are
            // channels in a row-major layout.
            EXPECT_EQ (view.matrix, set.lookUp (26, 7).matrix);
            EXPECT_EQ (view.numSpeakers, 12u);
        }
}

TEST (DecoderMatrices, IdsWithoutATableGiveTheEmptyView)
{
    for (const auto& set : bothSets)
        for (const auto id : {-1, 0, 1, 2, 3, 5, 6, 7, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 1000})
        {
            const auto view = set.lookUp (id, 3);
            EXPECT_TRUE (view.isEmpty()) << set.name << " " << id;
            EXPECT_EQ (view.numSpeakers, 0u);
            EXPECT_EQ (view.numAmbisonicChannels, 0u);
        }
}

TEST (DecoderMatrices, BinauralReadsTheCubeTable)
{
    for (const auto& set : bothSets)
    {
        const auto binaural = set.lookUp (ChannelConfigId::binaural, 2);
        const auto cube = set.lookUp (ChannelConfigId::cube, 2);
        // Binaural shares the cube's storage pointer and still reports 9 rows at order 2.
        EXPECT_EQ (binaural.matrix, cube.matrix) << set.name;
        EXPECT_EQ (binaural.numSpeakers, 8u);
        EXPECT_EQ (binaural.numAmbisonicChannels, 9u);
    }
}

TEST (DecoderMatrices, LowFrequencyColumnsAreZeroInEveryRowOfBothSets)
{
    int checked = 0;
    for (const auto& set : bothSets)
        for (int id = 8; id <= 47; ++id)
        {
            const auto view = set.lookUp (id, 7);
            for (const auto s : lfeColumns (id))
            {
                ++checked;
                for (int k = 0; k < 64; ++k)
                    EXPECT_EQ (entry (view, k, s), 0.0f) << set.name << " " << id << " row " << k;
            }
        }
    // Guards against the loop passing vacuously: more than 40 low-frequency columns, counted over
    // both sets, must have been found.
    EXPECT_GT (checked, 40);
}

TEST (DecoderMatrices, ComputedEntriesAreScaledHarmonicsOfTheLoudspeakers)
{
    for (int id = 8; id <= 47; ++id)
    {
        const auto view = getComputedDecoderMatrix (id, 7);
        const auto n = static_cast<double> (view.numSpeakers);
        const auto positions = getSpeakerPositions (id);
        for (std::size_t s = 0; s < positions.size(); ++s)
        {
            if (isLfeColumn (id, static_cast<int> (s)))
                continue;
            const auto& p = positions[s];
            // Each computed entry is sqrt(4 pi / n) times the engine's harmonic at the speaker
            // position, with (-y, x, z) passed as the harmonic's coordinates.
            const auto y = evaluateSphericalHarmonics7 (-p.y, p.x, p.z);
            for (int k = 0; k < 64; ++k)
                EXPECT_FLOAT_EQ (entry (view, k, static_cast<int> (s)),
                                 static_cast<float> (std::sqrt (4.0 * pi / n) * y[static_cast<std::size_t> (k)]))
                    << id << " row " << k << " speaker " << s;
            // Row 0 must come out as 1/sqrt(n) for every speaker direction, e.g. 0.35355 for eight
            // speakers.
            EXPECT_NEAR (entry (view, 0, static_cast<int> (s)), 1.0 / std::sqrt (n), 1e-7) << id;
        }
    }
}

TEST (DecoderMatrices, ComputedCubeHasEqualWAndFirstOrderEntriesOfTheCornersSides)
{
    const auto view = getComputedDecoderMatrix (ChannelConfigId::cube, 1);
    const double invSqrt8 = 1.0 / std::sqrt (8.0);
    // Sides of each corner (left, up, front), in cube channel order.
    const int sides[8][3] = {
        {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {1, 1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, 1, -1}};
    for (int s = 0; s < 8; ++s)
    {
        EXPECT_NEAR (entry (view, 0, s), invSqrt8, 1e-7) << s;
        for (int axis = 0; axis < 3; ++axis)
            // The stored positions come from approximate trigonometry: close, not exact.
            EXPECT_NEAR (entry (view, axis + 1, s), sides[s][axis] * invSqrt8, 2e-4) << s << " axis " << axis;
    }
}

TEST (DecoderMatrices, MonoAndStereoMatrices)
{
    for (std::size_t k = 0; k < 64; ++k)
        EXPECT_EQ (monoDecoderMatrix[k], k == 0 ? 1.0f : 0.0f) << k;

    for (std::size_t k = 0; k < 64; ++k)
    {
        // Stereo interleaves left and right per row, with element 2k on the left and 2k + 1 on the
        // right. Both take half of row 0, and row 1 is added on the left and subtracted on the
        // right.
        const float left = k == 0 || k == 1 ? 0.5f : 0.0f;
        const float right = k == 0 ? 0.5f : (k == 1 ? -0.5f : 0.0f);
        EXPECT_EQ (stereoDecoderMatrix[2 * k], left) << k;
        EXPECT_EQ (stereoDecoderMatrix[2 * k + 1], right) << k;
    }
}

TEST (DecoderMatrices, BothSetsAreMirrorSymmetricLeftToRight)
{
    // Each loudspeaker's mirror image (x negated) is in the layout; its column is the same with the
    // negative-index (left-odd) rows negated. The positions come from approximate trigonometry, so
    // the rear centre lies a hair off the middle: hence the tolerances.
    for (const auto& set : bothSets)
        for (int id = 8; id <= 47; ++id)
        {
            const auto view = set.lookUp (id, 7);
            const auto positions = getSpeakerPositions (id);
            for (std::size_t s = 0; s < positions.size(); ++s)
            {
                if (isLfeColumn (id, static_cast<int> (s)))
                    continue;
                // positions.size() marks that no mirror was found. The last matching speaker wins,
                // and a speaker on the x = 0 plane matches itself.
                std::size_t mirror = positions.size();
                for (std::size_t t = 0; t < positions.size(); ++t)
                    if (! isLfeColumn (id, static_cast<int> (t)) && std::abs (positions[t].x + positions[s].x) < 1e-4 &&
                        std::abs (positions[t].y - positions[s].y) < 1e-4 &&
                        std::abs (positions[t].z - positions[s].z) < 1e-4)
                        mirror = t;
                ASSERT_LT (mirror, positions.size()) << id << " speaker " << s << " has no mirror image";

                for (int l = 0; l <= 7; ++l)
                    for (int m = -l; m <= l; ++m)
                    {
                        // Channel index for degree l and order m, e.g. l = 2, m = -2 gives row 4.
                        // For a speaker that is its own mirror, the rows with m < 0 are compared
                        // against their own negation, which forces them within 1.5e-4 of zero.
                        const auto k = l * (l + 1) + m;
                        const auto expected = (m < 0 ? -1.0f : 1.0f) * entry (view, k, static_cast<int> (s));
                        EXPECT_NEAR (entry (view, k, static_cast<int> (mirror)), expected, 3e-4)
                            << set.name << " " << id << " speaker " << s << " row " << k;
                    }
            }
        }
}

TEST (DecoderMatrices, StoredTablesGiveAboutUnitEnergyInTheirBestDirectionAndNeverMuchMore)
{
    // A plane wave in N3D scaling (sqrt(4 pi) times the engine's harmonics) at order 7, from a grid
    // of directions that is not the design's own grid.
    std::vector<std::array<double, 64>> waves;
    for (int i = 0; i < 60; ++i)
    {
        // 60 heights uniform in z, from about -0.983 to 0.983, times 120 azimuths offset by 0.3 of
        // a step: 7200 directions.
        const auto z = -1.0 + (i + 0.5) / 30.0;
        const auto r = std::sqrt (1.0 - z * z);
        for (int j = 0; j < 120; ++j)
        {
            const auto azimuth = 2.0 * pi * (j + 0.3) / 120.0;
            auto y = evaluateSphericalHarmonics7 (r * std::cos (azimuth), r * std::sin (azimuth), z);
            for (auto& value : y)
                value *= std::sqrt (4.0 * pi);
            waves.push_back (y);
        }
    }

    for (int id = 8; id <= 47; ++id)
    {
        const auto view = getStoredDecoderMatrix (id, 7);
        double best = 0.0;
        // Decodes each wave to every speaker and sums the squared outputs. The loudest direction
        // must lie between 0.94 and 1.12, so at its best the table neither loses nor adds much
        // power.
        for (const auto& y : waves)
        {
            double energy = 0.0;
            for (int s = 0; s < static_cast<int> (view.numSpeakers); ++s)
            {
                double out = 0.0;
                for (int k = 0; k < 64; ++k)
                    out += entry (view, k, s) * y[static_cast<std::size_t> (k)];
                energy += out * out;
            }
            best = std::max (best, energy);
        }
        EXPECT_GE (best, 0.94) << id;
        EXPECT_LE (best, 1.12) << id;
    }
}

TEST (DecoderMatrices, StoredTablesHaveSmallerNonZeroRowsAtHigherOrders)
{
    // Per loudspeaker and degree l, the root mean square over the 2l + 1 rows of that degree: for
    // any panning function it is at most the W entry, and weighting makes it smaller.
    for (int id = 8; id <= 47; ++id)
    {
        const auto view = getStoredDecoderMatrix (id, 7);
        double largestByDegree[8] = {};
        for (int s = 0; s < static_cast<int> (view.numSpeakers); ++s)
        {
            if (isLfeColumn (id, s))
                continue;
            const double w = entry (view, 0, s);
            EXPECT_GT (w, 0.0) << id << " speaker " << s;
            for (int l = 1; l <= 7; ++l)
            {
                double sum = 0.0;
                // Degree l covers rows l*l to (l+1)*(l+1) - 1, e.g. rows 4 to 8 for l = 2, so 2l +
                // 1 rows go into the mean.
                for (int k = l * l; k < (l + 1) * (l + 1); ++k)
                    sum += static_cast<double> (entry (view, k, s)) * entry (view, k, s);
                const auto rms = std::sqrt (sum / (2 * l + 1));
                EXPECT_LT (rms, w) << id << " speaker " << s << " degree " << l;
                largestByDegree[l] = std::max (largestByDegree[l], rms);
            }
        }

        // These lower bounds stop the check from passing on tables whose higher-degree rows are
        // all zero.
        EXPECT_GT (largestByDegree[1], 1e-2) << id;
        EXPECT_GT (largestByDegree[2], 1e-3) << id;
        EXPECT_GT (*std::max_element (largestByDegree + 3, largestByDegree + 8), 1e-3) << id;
    }
}

TEST (DecoderMatrices, StoredCubeRowsFollowTheCornersSides)
{
    const auto view = getStoredDecoderMatrix (ChannelConfigId::cube, 7);
    const int sides[8][3] = {
        {1, -1, 1}, {-1, -1, 1}, {1, -1, -1}, {-1, -1, -1}, {1, 1, 1}, {-1, 1, 1}, {1, 1, -1}, {-1, 1, -1}};
    // Speaker 0's W and its rows 1, 4 and 10 (one per degree up to 3) must fall strictly with the
    // degree and stay above 1e-3 at degree 3.
    const auto w = entry (view, 0, 0);
    const auto first = std::abs (entry (view, 1, 0));
    const auto second = std::abs (entry (view, 4, 0));
    const auto third = std::abs (entry (view, 10, 0));
    EXPECT_GT (w, first);
    EXPECT_GT (first, second);
    EXPECT_GT (second, third);
    EXPECT_GT (third, 1e-3f);

    for (int s = 0; s < 8; ++s)
    {
        // Every corner must share these magnitudes, with signs set by its sides. For example,
        // corner 0 (left, down, front) needs row 10 = 1 * 1 * -1 * third.
        const int left = sides[s][0], up = sides[s][1], front = sides[s][2];
        EXPECT_NEAR (entry (view, 0, s), w, 1e-4) << s;
        // Rows 1, 2, 3: the left, up and front sides.
        EXPECT_NEAR (entry (view, 1, s), left * first, 1e-4) << s;
        EXPECT_NEAR (entry (view, 2, s), up * first, 1e-4) << s;
        EXPECT_NEAR (entry (view, 3, s), front * first, 1e-4) << s;
        // Rows 4, 5, 7: front x left, left x up, front x up.
        EXPECT_NEAR (entry (view, 4, s), front * left * second, 1e-4) << s;
        EXPECT_NEAR (entry (view, 5, s), left * up * second, 1e-4) << s;
        EXPECT_NEAR (entry (view, 7, s), front * up * second, 1e-4) << s;
        // Rows 6 and 8 vanish at the corners of a cube.
        EXPECT_NEAR (entry (view, 6, s), 0.0f, 1e-4) << s;
        EXPECT_NEAR (entry (view, 8, s), 0.0f, 1e-4) << s;
        // Row 10: front x left x up.
        EXPECT_NEAR (entry (view, 10, s), front * left * up * third, 1e-4) << s;
    }
}

TEST (DecoderMatrices, StoredFivePointOneAndQuadRows)
{
    // "5.1ch": L, R, C, LFE, Ls, Rs.
    const auto surround = getStoredDecoderMatrix (11, 7);
    const auto at = [&] (int k, int s) { return entry (surround, k, s); };
    // The surround speakers get the most W and the centre the least, though still above zero.
    EXPECT_GT (at (0, 4), at (0, 0));
    EXPECT_GT (at (0, 0), at (0, 2));
    EXPECT_GT (at (0, 2), 0.0f);
    // The left/right pairs (columns 0, 1 and 4, 5) must mirror each other: rows 0 and 3 equal, row
    // 1 negated.
    for (const auto k : {0, 1, 3})
    {
        EXPECT_NEAR (at (k, 0), (k == 1 ? -1.0f : 1.0f) * at (k, 1), 1e-4) << "row " << k;
        EXPECT_NEAR (at (k, 4), (k == 1 ? -1.0f : 1.0f) * at (k, 5), 1e-4) << "row " << k;
    }
    // Row 1 is positive on the left speakers and zero on the centre. Row 3 is positive on the
    // front speakers and negative on the rear.
    EXPECT_GT (at (1, 0), 0.0f);
    EXPECT_GT (at (1, 4), 0.0f);
    EXPECT_NEAR (at (1, 2), 0.0f, 1e-6);
    EXPECT_GT (at (3, 0), 0.0f);
    EXPECT_GT (at (3, 2), 0.0f);
    EXPECT_LT (at (3, 4), 0.0f);

    // "Quad": L, R, Ls, Rs at -45, 45, -135, 135 degrees.
    const auto quad = getStoredDecoderMatrix (8, 7);
    // Signs of each quad speaker along left and front, in L, R, Ls, Rs order.
    const float left[4] = {1, -1, 1, -1};
    const float front[4] = {1, 1, -1, -1};
    const auto w = entry (quad, 0, 0);
    const auto first = entry (quad, 1, 0);
    EXPECT_GT (w, first);
    EXPECT_GT (first, entry (quad, 4, 0));
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_NEAR (entry (quad, 0, s), w, 1e-4) << s;
        EXPECT_NEAR (entry (quad, 1, s), left[s] * first, 1e-4) << s;
        EXPECT_NEAR (entry (quad, 3, s), front[s] * first, 1e-4) << s;
        // Row 4 follows left times front, and row 6 is the same positive value on all four
        // speakers.
        EXPECT_NEAR (entry (quad, 4, s), left[s] * front[s] * entry (quad, 4, 0), 1e-4) << s;
        EXPECT_GT (entry (quad, 4, 0), 0.0f);
        EXPECT_NEAR (entry (quad, 6, s), entry (quad, 6, 0), 1e-4) << s;
        EXPECT_GT (entry (quad, 6, s), 0.0f) << s;
    }
}

TEST (AmbisonicChannelSets, OrdersAndConfigurations)
{
    // Orders 0 to 5 map to the framework's ambisonic sets, while 6 and 7 become plain discrete
    // sets of 49 and 64 channels.
    for (int order = 0; order <= 5; ++order)
        EXPECT_EQ (ambisonicChannelSet (order), juce::AudioChannelSet::ambisonic (order)) << order;
    EXPECT_EQ (ambisonicChannelSet (6), juce::AudioChannelSet::discreteChannels (49));
    EXPECT_EQ (ambisonicChannelSet (7), juce::AudioChannelSet::discreteChannels (64));

    const std::pair<int, juce::AudioChannelSet> configs[] = {
        {48, juce::AudioChannelSet::ambisonic (1)},
        {51, juce::AudioChannelSet::ambisonic (1)},
        {49, juce::AudioChannelSet::ambisonic (2)},
        {52, juce::AudioChannelSet::ambisonic (2)},
        {50, juce::AudioChannelSet::ambisonic (3)},
        {53, juce::AudioChannelSet::ambisonic (3)},
        {54, juce::AudioChannelSet::ambisonic (4)},
        {55, juce::AudioChannelSet::ambisonic (5)},
        {56, juce::AudioChannelSet::discreteChannels (49)},
        {57, juce::AudioChannelSet::discreteChannels (64)},
        {1, juce::AudioChannelSet::disabled()},
        {3, juce::AudioChannelSet::disabled()},
        {22, juce::AudioChannelSet::disabled()},
        {-1, juce::AudioChannelSet::disabled()},
    };
    // Config ids 48 to 57 map to ambisonic sets of orders 1 to 7, and the other ids listed map to
    // a disabled set.
    for (const auto& [id, expected] : configs)
        EXPECT_EQ (channelSetForConfig (id), expected) << id;

    const std::pair<juce::AudioChannelSet, int> orders[] = {
        {juce::AudioChannelSet::discreteChannels (64), 7},
        {juce::AudioChannelSet::discreteChannels (49), 6},
        {juce::AudioChannelSet::ambisonic (3), 3},
        {juce::AudioChannelSet::ambisonic (0), 0},
        {juce::AudioChannelSet::stereo(), -1},
        {juce::AudioChannelSet::discreteChannels (4), -1},
    };
    // Discrete sets of 49 and 64 channels read back as orders 6 and 7, while stereo and four
    // discrete channels give -1.
    for (const auto& [set, expected] : orders)
        EXPECT_EQ (getChannelSetAmbisonicOrder (set), expected) << set.getDescription();

    // Only the first set holds 53. The second holds 48, 49 and 50, which map to orders 1 to 3
    // above, yet it must not count as a match.
    const std::set<int> withThird{1, 3, 53, 57}, withoutAny{1, 3, 48, 49, 50, 54, 57};
    EXPECT_TRUE (containsFirstToThirdOrderAmbisonicConfig (withThird.begin(), withThird.end()));
    EXPECT_FALSE (containsFirstToThirdOrderAmbisonicConfig (withoutAny.begin(), withoutAny.end()));
}

#ifdef DODARIR_DECODER_DESIGN_TOOL
// Runs the decoder design tool with a temporary file as its output and requires that file's text
// to equal the committed stored tables exactly. This test is compiled only when the build defines
// the tool's path.
TEST (DecoderDesignTool, ReproducesTheCommittedTables)
{
    const juce::TemporaryFile generated (".cpp");
    juce::ChildProcess tool;
    ASSERT_TRUE (tool.start (juce::StringArray{DODARIR_DECODER_DESIGN_TOOL, generated.getFile().getFullPathName()}));
    // All of the tool's output is read first and printed if the exit code is not 0; the tool then
    // has two minutes to finish.
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (120000));
    ASSERT_EQ (tool.getExitCode(), 0u) << output;

    const juce::File committed (DODARIR_STORED_DECODER_TABLES);
    ASSERT_TRUE (committed.existsAsFile()) << committed.getFullPathName();
    EXPECT_TRUE (generated.getFile().loadFileAsString() == committed.loadFileAsString());
}
#endif
