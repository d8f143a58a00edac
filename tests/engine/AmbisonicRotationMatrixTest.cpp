/*
 * Tests the builder that turns yaw, pitch and roll into a first-order 3x3 rotation, and from it a
 * band-diagonal matrix over all ambisonic channels up to an order. The reference harmonics are
 * first held to closed forms and to the engine's own encoder, so they can judge the matrix. The
 * matrix is then checked for orthogonality per band, exact zeros outside the bands, the identity
 * at zero angles, a known quarter turn, agreement with re-encoding the rotated direction, and
 * clamping of the order. The helpers read the matrix as rows of maxRotationChannels floats and
 * apply it in double.
 */
#include "engine/AmbisonicRotationMatrix.h"

#include "ReferenceHarmonics.h"
#include "engine/SphericalHarmonics.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
// The fast sine and cosine err by up to about 1.5e-4 near +-pi, and a band of degree l magnifies the
// error about l times: these bounds hold the worst case of the table with a little room, far below the
// errors of a wrong sign or a transposed band.
constexpr double firstOrderTolerance = 5e-4;
constexpr double bandTolerance = 3e-3;
constexpr double reencodingTolerance = 1.5e-3;

// One set of rotation angles in radians, in the order computeFirstOrderRotation takes them.
struct Angles
{
    float yaw, pitch, roll;
};

// The parameter range is [-pi, pi]; the ends and the quarter turns are where a fast sine errs most.
const Angles angleTable[] = {
    {0.0f, 0.0f, 0.0f},
    {1.5707964f, 0.0f, 0.0f},
    {0.0f, 1.5707964f, 0.0f},
    {0.0f, 0.0f, 1.5707964f},
    {0.3f, 0.5f, 0.7f},
    {-2.1f, 1.2f, -0.4f},
    {3.1415927f, -3.1415927f, 3.1415927f},
    {-3.1415927f, 0.9f, 3.0f},
    {1.7f, -2.9f, 2.2f},
    {-0.8f, -1.5f, -2.6f},
};

// Components are (front, left, up). Each direction goes through reference::normalised before use,
// so the entries that are not exactly unit length still give unit vectors.
const reference::Direction directionTable[] = {
    {1.0, 0.0, 0.0},
    {0.0, 1.0, 0.0},
    {0.0, 0.0, 1.0},
    {0.0, 0.0, -1.0},
    {0.6, -0.48, 0.64},
    {-0.36, 0.48, -0.8},
    {-0.7071, -0.7071, 0.0},
    {0.2, 0.9, -0.3873},
};

// Channels up to an order: order 1 gives 4, order 3 gives 16, order 7 gives 64.
int channelsOf (int order)
{
    return (order + 1) * (order + 1);
}

// The matrix is one flat row-major array with rows of maxRotationChannels entries, so entry (2, 5)
// is element 2 * maxRotationChannels + 5.
float entry (const AmbisonicRotationMatrix& matrix, int row, int column)
{
    return matrix[static_cast<std::size_t> (row * maxRotationChannels + column)];
}

AmbisonicRotationMatrix matrixFor (Angles a, int order)
{
    AmbisonicRotationMatrix matrix;
    matrix.fill (123.0f); // whatever was there before must not survive
    computeAmbisonicRotationMatrix (computeFirstOrderRotation (a.yaw, a.pitch, a.roll), order, matrix);
    return matrix;
}

// Multiplies the matrix into a vector of channel values in double, over every row and column, so
// the entries beyond the used order also take part.
std::array<double, 64> applied (const AmbisonicRotationMatrix& matrix, const std::array<double, 64>& input)
{
    std::array<double, 64> output{};
    for (int i = 0; i < maxRotationChannels; ++i)
        for (int j = 0; j < maxRotationChannels; ++j)
            output[static_cast<std::size_t> (i)] += entry (matrix, i, j) * input[static_cast<std::size_t> (j)];
    return output;
}

// The engine's own encoding of a direction: system (x, y, z) = (-left, front, up), handed over as (-y, x, z).
std::array<double, 64> engineHarmonics (reference::Direction d)
{
    // The writer for the maximum order fills all 64 values. They are copied into a fixed array so
    // they can be compared element by element with reference::harmonics.
    std::vector<double> values (64);
    getSphericalHarmonicsWriter (maxRotationOrder) (-d.front, -d.left, d.up, values);
    std::array<double, 64> result{};
    std::copy (values.begin(), values.end(), result.begin());
    return result;
}

std::string describe (Angles a)
{
    return "yaw " + std::to_string (a.yaw) + ", pitch " + std::to_string (a.pitch) + ", roll " +
           std::to_string (a.roll);
}
} // namespace

// Channel 0 is a constant, channels 1 to 3 are linear in left, up and front, and channels 4 to 8
// are the quadratic terms in ACN order.
TEST (ReferenceHarmonics, MatchTheFirstNineChannelsOfTheConvention)
{
    const auto d = reference::normalised ({0.3, -0.5, 0.8});
    const auto y = reference::harmonics (d);
    const double expected[] = {0.28209479177387814,
                               0.4886025119029199 * d.left,
                               0.4886025119029199 * d.up,
                               0.4886025119029199 * d.front,
                               1.0925484305920792 * d.front * d.left,
                               1.0925484305920792 * d.left * d.up,
                               0.94617469575756 * d.up * d.up - 0.31539156525252,
                               1.0925484305920792 * d.front * d.up,
                               0.5462742152960396 * (d.front * d.front - d.left * d.left)};
    // A bound of 1e-12 leaves room only for rounding, so a wrong constant or a swapped axis fails
    // here.
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_NEAR (y[k], expected[k], 1e-12) << "channel " << k;
}

// Ties the reference to the engine at all 64 channels; the later tests judge the matrix by
// reference::harmonics and rely on this match.
TEST (ReferenceHarmonics, AgreeWithTheEngineHarmonicsAtEveryOrder)
{
    for (const auto& direction : directionTable)
    {
        const auto d = reference::normalised (direction);
        const auto ours = reference::harmonics (d);
        const auto engine = engineHarmonics (d);
        for (std::size_t k = 0; k < 64; ++k)
            ASSERT_NEAR (ours[k], engine[k], 1e-9) << d.front << " " << d.left << " " << d.up << ", channel " << k;
    }
}

// T is row-major 3x3, so summing t[i*3+k] * t[j*3+k] over k gives the dot product of rows i and j.
// That must be 1 on the diagonal and 0 elsewhere.
TEST (AmbisonicRotationMatrix, FirstOrderRotationTimesItsTransposeIsTheIdentity)
{
    for (const auto& a : angleTable)
    {
        const auto t = computeFirstOrderRotation (a.yaw, a.pitch, a.roll);
        for (std::size_t i = 0; i < 3; ++i)
            for (std::size_t j = 0; j < 3; ++j)
            {
                double product = 0.0;
                for (std::size_t k = 0; k < 3; ++k)
                    product += t[i * 3 + k] * t[j * 3 + k];
                EXPECT_NEAR (product, i == j ? 1.0 : 0.0, firstOrderTolerance)
                    << describe (a) << ", " << i << ", " << j;
            }
    }
}

TEST (AmbisonicRotationMatrix, EveryOrderIsOrthogonalAndMixesOnlyWithinABand)
{
    for (const auto& a : angleTable)
        for (int order = 1; order <= maxRotationOrder; ++order)
        {
            const auto matrix = matrixFor (a, order);
            const int used = channelsOf (order);
            // W has no direction, so its entry must be exactly 1 for every angle.
            EXPECT_EQ (entry (matrix, 0, 0), 1.0f);

            for (int i = 0; i < maxRotationChannels; ++i)
                for (int j = 0; j < maxRotationChannels; ++j)
                {
                    // floor(sqrt(i)) is the band of channel i: channels 1 to 3 are band 1, 4 to 8
                    // band 2 and 9 to 15 band 3. Any entry linking two bands, or in a row past the
                    // order, must be exactly zero.
                    const int bandI = static_cast<int> (std::sqrt (i)), bandJ = static_cast<int> (std::sqrt (j));
                    if (bandI != bandJ || i >= used)
                        ASSERT_EQ (entry (matrix, i, j), 0.0f)
                            << describe (a) << ", order " << order << ", " << i << ", " << j;
                }

            // M times its transpose, and the transpose times M, over the channels in use.
            for (int i = 0; i < used; ++i)
                for (int j = 0; j < used; ++j)
                {
                    // Summing over k along rows gives M M^T, and along columns M^T M. Only the
                    // used channels count, since the rest were already required to be zero.
                    double rows = 0.0, columns = 0.0;
                    for (int k = 0; k < used; ++k)
                    {
                        rows += double (entry (matrix, i, k)) * entry (matrix, j, k);
                        columns += double (entry (matrix, k, i)) * entry (matrix, k, j);
                    }
                    const double identity = i == j ? 1.0 : 0.0;
                    const auto where = describe (a) + ", order " + std::to_string (order) + ", " + std::to_string (i) +
                                       ", " + std::to_string (j);
                    ASSERT_NEAR (rows, identity, bandTolerance) << where;
                    ASSERT_NEAR (columns, identity, bandTolerance) << where;
                }
        }
}

TEST (AmbisonicRotationMatrix, ZeroAnglesGiveTheIdentity)
{
    // At zero angles every band up to maxRotationOrder must be the identity.
    const auto matrix = matrixFor ({0.0f, 0.0f, 0.0f}, maxRotationOrder);
    for (int i = 0; i < maxRotationChannels; ++i)
        for (int j = 0; j < maxRotationChannels; ++j)
            ASSERT_NEAR (entry (matrix, i, j), i == j ? 1.0f : 0.0f, 1e-6f) << i << ", " << j;
}

TEST (AmbisonicRotationMatrix, QuarterYawTurnsTheFrontToTheRight)
{
    const auto t = computeFirstOrderRotation (1.5707964f, 0.0f, 0.0f);
    // Row-major: row 0 is (0, 0, -1), row 1 is (0, 1, 0) and row 2 is (1, 0, 0). The bound of 1e-4
    // allows for the fast sine's error at pi/2.
    const double expected[] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (std::size_t k = 0; k < 9; ++k)
        EXPECT_NEAR (t[k], expected[k], 1e-4) << k;

    // Channel 1 takes -channel 3: a plane wave from the front arrives from the right (left = -1).
    const auto rotated =
        applied (matrixFor ({1.5707964f, 0.0f, 0.0f}, maxRotationOrder), reference::harmonics ({1.0, 0.0, 0.0}));
    // Every band up to the maximum order must land on the right-hand wave, not only the
    // first-order channels.
    const auto right = reference::harmonics ({0.0, -1.0, 0.0});
    for (std::size_t k = 0; k < 64; ++k)
        EXPECT_NEAR (rotated[k], right[k], 1e-3) << "channel " << k;
}

TEST (AmbisonicRotationMatrix, EveryBandAgreesWithReencodingTheRotatedDirection)
{
    for (const auto& a : angleTable)
    {
        const auto matrix = matrixFor (a, maxRotationOrder);
        for (const auto& direction : directionTable)
        {
            const auto d = reference::normalised (direction);
            const auto rotated = applied (matrix, engineHarmonics (d));
            // reference::rotate turns the direction itself by the same angles, so rotating the
            // encoded harmonics must equal encoding the rotated direction, at all 64 channels.
            const auto expected = engineHarmonics (reference::rotate (d, a.yaw, a.pitch, a.roll));
            for (std::size_t k = 0; k < 64; ++k)
                ASSERT_NEAR (rotated[k], expected[k], reencodingTolerance)
                    << describe (a) << ", direction " << d.front << " " << d.left << " " << d.up << ", channel " << k;
        }
    }
}

TEST (AmbisonicRotationMatrix, OrdersOutsideOneToSevenAreLimited)
{
    const Angles a{0.3f, 0.5f, 0.7f};
    // Orders of 0 and below are raised to 1, and orders above maxRotationOrder are lowered to it.
    // The matrices must match entry for entry, including the zeros beyond the used channels.
    EXPECT_EQ (matrixFor (a, 0), matrixFor (a, 1));
    EXPECT_EQ (matrixFor (a, -3), matrixFor (a, 1));
    EXPECT_EQ (matrixFor (a, 99), matrixFor (a, maxRotationOrder));
}
