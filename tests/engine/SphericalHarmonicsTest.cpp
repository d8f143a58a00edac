/*
 * Checks the engine's real spherical-harmonic evaluators and per-order writers against closed
 * forms up to order 3, a first-order frame table, an order-7 quadrature orthonormality check,
 * prefix consistency across orders, the writer lookup's valid range, a left-right mirror symmetry
 * and the absence of normalisation. The writers and evaluators take raw (a, b, c) arguments;
 * harmonicsAt feeds them (-y, x, z) from the test's system frame. The first-order table then shows
 * channels 1, 2 and 3 following left, up and front. Random trials use fixed seeds, so every run
 * draws the same points.
 */
#include "engine/SphericalHarmonics.h"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace zozavodi;

namespace
{
constexpr double pi = 3.14159265358979323846;

struct Direction
{
    double x, y, z; // system frame: x right, y front, z up
};

/** All 64 harmonics of a system position, through the order-7 writer as the engine calls it. */
std::vector<double> harmonicsAt (const Direction& d, int order = 7)
{
    // The buffer holds exactly the order's channel count, 64 at order 7, because (7 + 1)^2 = 64.
    std::vector<double> values (static_cast<std::size_t> (getNumAmbisonicChannels (order)), 0.0);
    getSphericalHarmonicsWriter (order) (-d.y, d.x, d.z, values);
    return values;
}

/** Gauss-Legendre nodes and weights on [-1, 1]. */
std::vector<std::pair<double, double>> gaussLegendre (int n)
{
    std::vector<std::pair<double, double>> nodes;
    for (int i = 0; i < n; ++i)
    {
        // Starts Newton's method for the i-th root of the degree-n Legendre polynomial from the
        // usual cosine estimate, then refines it a fixed 100 times.
        double x = std::cos (pi * (i + 0.75) / (n + 0.5));
        double derivative = 0.0;
        for (int iteration = 0; iteration < 100; ++iteration)
        {
            double p0 = 1.0, p1 = x;
            // Three-term recurrence: on exit p1 is P_n(x) and p0 is P_(n-1)(x).
            for (int l = 2; l <= n; ++l)
            {
                const auto p2 = ((2.0 * l - 1.0) * x * p1 - (l - 1.0) * p0) / l;
                p0 = p1;
                p1 = p2;
            }
            // Uses P_n'(x) = n (x P_n - P_(n-1)) / (x^2 - 1), which needs x kept off ±1; interior
            // roots satisfy that.
            derivative = n * (x * p1 - p0) / (x * x - 1.0);
            x -= p1 / derivative;
        }
        // Standard Gauss-Legendre weight 2 / ((1 - x^2) P_n'(x)^2); the n weights sum to 2.
        nodes.emplace_back (x, 2.0 / ((1.0 - x * x) * derivative * derivative));
    }
    return nodes;
}
} // namespace

TEST (SphericalHarmonics, MatchTheClosedFormsAtATableOfDirections)
{
    // With s = 1/sqrt(3), (s, s, s) and (-s, s, -s) are unit vectors; the other rows are unit
    // length too, the last to about twelve digits.
    const double s = 1.0 / std::sqrt (3.0);
    const Direction directions[] = {{0, 1, 0},
                                    {-1, 0, 0},
                                    {1, 0, 0},
                                    {0, 0, 1},
                                    {0, 0, -1},
                                    {0, -1, 0},
                                    {s, s, s},
                                    {-s, s, -s},
                                    {0.6, 0.0, 0.8},
                                    {-0.48, 0.6, -0.64},
                                    {0.3, -0.4, 0.866025403784}};

    for (const auto& d : directions)
    {
        // Maps system coordinates to front, left and up: left is minus x, as in the reference
        // frame.
        const auto F = d.y, L = -d.x, U = d.z;
        // Orders 0 to 3 written out, in ACN order.
        const double expected[16] = {
            0.28209479177387814,
            0.4886025119029199 * L,
            0.4886025119029199 * U,
            0.4886025119029199 * F,
            1.0925484305920792 * F * L,
            1.0925484305920792 * L * U,
            0.94617469575756 * U * U - 0.31539156525252,
            1.0925484305920792 * F * U,
            0.5462742152960396 * (F * F - L * L),
            0.5900435899266435 * (3.0 * F * F * L - L * L * L),
            2.890611442640554 * F * L * U,
            0.4570457994644658 * L * (5.0 * U * U - 1.0),
            0.3731763325901154 * (5.0 * U * U * U - 3.0 * U),
            0.4570457994644658 * F * (5.0 * U * U - 1.0),
            1.445305721320277 * U * (F * F - L * L),
            0.5900435899266435 * (F * F * F - 3.0 * F * L * L),
        };

        const auto values = harmonicsAt (d);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR (values[static_cast<std::size_t> (k)], expected[k], 1e-12)
                << "channel " << k << " at (" << d.x << ", " << d.y << ", " << d.z << ")";
    }
}

TEST (SphericalHarmonics, FrameIsFrontYLeftMinusXUpZ)
{
    struct Case
    {
        Direction d;
        int channel; // the one first-order channel that is +0.4886 there
    };
    // Front, left and up in system coordinates, each paired with the single first-order channel
    // that takes the full 0.4886.
    const Case cases[] = {{{0, 1, 0}, 3}, {{-1, 0, 0}, 1}, {{0, 0, 1}, 2}};

    for (const auto& c : cases)
    {
        const auto values = harmonicsAt (c.d, 1);
        for (int k = 1; k < 4; ++k)
            EXPECT_NEAR (values[static_cast<std::size_t> (k)], k == c.channel ? 0.4886025119029199 : 0.0, 1e-15)
                << "channel " << k;
    }

    // Azimuth grows to the left: 90 degrees left of front has no front component, a positive left one.
    const auto left = harmonicsAt ({-1, 0, 0});
    // At left = 1, front = 0: F L is 0, and F^2 - L^2 = -1 gives -0.5463.
    EXPECT_NEAR (left[4], 0.0, 1e-15);                 // F L
    EXPECT_NEAR (left[8], -0.5462742152960396, 1e-15); // F^2 - L^2
}

TEST (SphericalHarmonics, AreOrthonormalOverTheSphereAtOrder7)
{
    // Gauss-Legendre in height times uniform azimuths integrates products of degree 14 exactly.
    const auto heights = gaussLegendre (10);
    constexpr int azimuths = 20;

    double gram[64][64] = {};
    for (const auto& [z, weight] : heights)
        for (int j = 0; j < azimuths; ++j)
        {
            // Evenly spaced azimuths, offset by a quarter step: the sum of cos(k azimuth) over the
            // 20 points vanishes for every k from 1 to 19, so products up to m = 14 integrate
            // exactly.
            const auto azimuth = 2.0 * pi * (j + 0.25) / azimuths;
            // r is the horizontal radius that puts the point on the unit sphere at height z.
            const auto r = std::sqrt (1.0 - z * z);
            const auto values = evaluateSphericalHarmonics7 (r * std::cos (azimuth), r * std::sin (azimuth), z);
            // Height weight times the azimuth spacing 2π/20; all weights together add up to 4π,
            // the sphere's area.
            const auto w = weight * 2.0 * pi / azimuths;
            for (std::size_t a = 0; a < 64; ++a)
                for (std::size_t b = 0; b < 64; ++b)
                    gram[a][b] += w * values[a] * values[b];
        }

    for (int a = 0; a < 64; ++a)
        for (int b = 0; b < 64; ++b)
            EXPECT_NEAR (gram[a][b], a == b ? 1.0 : 0.0, 1e-12) << a << ", " << b;
}

TEST (SphericalHarmonics, EvaluatorsCarryTheCondonShortleyPhaseOnTheirOwnArguments)
{
    // Channel 3 is -0.4886 a and channel 5 is -1.0925 c b, as stated for the raw convention.
    const auto values = evaluateSphericalHarmonics2 (0.6, 0.0, 0.8);
    // Raw arguments a = 0.6, c = 0.8: channel 3 must be -0.4886 × 0.6 ≈ -0.2932.
    EXPECT_NEAR (values[3], -0.4886025119029199 * 0.6, 1e-15);
    const auto other = evaluateSphericalHarmonics2 (0.0, 0.6, 0.8);
    // With b = 0.6, c = 0.8: channel 5 must be -1.0925 × 0.48 ≈ -0.5244.
    EXPECT_NEAR (other[5], -1.0925484305920792 * 0.8 * 0.6, 1e-15);
}

TEST (SphericalHarmonics, LowerOrderEvaluatorsAndWritersArePrefixesOfOrder7)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> coordinate (-1.0, 1.0);
    for (int trial = 0; trial < 20; ++trial)
    {
        const double a = coordinate (random), b = coordinate (random), c = coordinate (random);
        // Coordinates are not normalised, which does not matter here: every lower order is
        // compared against this same order-7 result.
        const auto full = evaluateSphericalHarmonics7 (a, b, c);

        const auto expectPrefix = [&] (const auto& values)
        {
            for (std::size_t k = 0; k < values.size(); ++k)
                EXPECT_DOUBLE_EQ (values[k], full[k]) << "channel " << k << " of " << values.size();
        };
        expectPrefix (evaluateSphericalHarmonics2 (a, b, c));
        expectPrefix (evaluateSphericalHarmonics3 (a, b, c));
        expectPrefix (evaluateSphericalHarmonics4 (a, b, c));
        expectPrefix (evaluateSphericalHarmonics5 (a, b, c));
        expectPrefix (evaluateSphericalHarmonics6 (a, b, c));

        for (int order = 0; order <= 7; ++order)
        {
            // The writer fills exactly (order + 1)^2 entries and leaves the rest alone.
            std::vector<double> out (65, -7.0);
            // The buffer has 65 entries, one more than order 7 needs, so even the order-7 writer
            // is checked for leaving the entry past its 64 channels at -7.
            getSphericalHarmonicsWriter (order) (a, b, c, out);
            const auto count = static_cast<std::size_t> (getNumAmbisonicChannels (order));
            for (std::size_t k = 0; k < out.size(); ++k)
            {
                if (k < count)
                    EXPECT_NEAR (out[k], full[k], 1e-15) << "order " << order << " channel " << k;
                else
                    EXPECT_EQ (out[k], -7.0) << "order " << order << " channel " << k;
            }
        }
    }
}

TEST (SphericalHarmonics, WriterLookupCoversOrders0To7Only)
{
    for (int order = 0; order <= 7; ++order)
        EXPECT_NE (getSphericalHarmonicsWriter (order), nullptr) << order;
    // Negative orders and orders above 7 must give a null writer, not a clamped one.
    for (const auto order : {-1, 8, 100})
        EXPECT_EQ (getSphericalHarmonicsWriter (order), nullptr) << order;
}

TEST (SphericalHarmonics, FirstOrderWriterCoefficients)
{
    std::vector<double> out (4, 0.0);
    // Raw arguments, no frame change: out[1] = -0.4886 × -0.3 ≈ 0.1466 and out[3] = -0.4886 × 0.2
    // ≈ -0.0977.
    getSphericalHarmonicsWriter (1) (0.2, -0.3, 0.5, out);
    EXPECT_DOUBLE_EQ (out[0], 0.28209479177387814);
    EXPECT_DOUBLE_EQ (out[1], -0.4886025119029199 * -0.3);
    EXPECT_DOUBLE_EQ (out[2], 0.4886025119029199 * 0.5);
    EXPECT_DOUBLE_EQ (out[3], -0.4886025119029199 * 0.2);
}

TEST (SphericalHarmonics, LeftRightMirrorFlipsExactlyTheNegativeIndexChannels)
{
    std::mt19937 random (11);
    std::uniform_real_distribution<double> coordinate (-1.0, 1.0);
    for (int trial = 0; trial < 20; ++trial)
    {
        const Direction d{coordinate (random), coordinate (random), coordinate (random)};
        const auto values = harmonicsAt (d);
        // Negating x flips the left coordinate. Per the closed forms above, channels with m < 0
        // are odd in left and must change sign; m ≥ 0 channels are even and must stay put.
        const auto mirrored = harmonicsAt ({-d.x, d.y, d.z});
        for (int l = 0; l <= 7; ++l)
            for (int m = -l; m <= l; ++m)
            {
                // ACN index l(l + 1) + m, for example l = 2, m = -2 gives channel 4.
                const auto k = static_cast<std::size_t> (l * (l + 1) + m);
                EXPECT_NEAR (mirrored[k], m < 0 ? -values[k] : values[k], 1e-12) << "l " << l << " m " << m;
            }
    }
}

TEST (SphericalHarmonics, DirectionsAreNotNormalised)
{
    const auto unit = harmonicsAt ({0.0, 1.0, 0.0});
    const auto longer = harmonicsAt ({0.0, 1.0001, 0.0});
    // The order-0 channel is constant, so it is identical for both lengths.
    EXPECT_EQ (longer[0], unit[0]);
    // The first-order front channel is linear and grows by the same factor 1.0001.
    EXPECT_NEAR (longer[3], 1.0001 * unit[3], 1e-15);
    // The order-2 channel 8 is quadratic in the coordinates, so a longer vector changes it too.
    EXPECT_NE (longer[8], unit[8]);
}
