/*
 * Tests computeCubeCornerGains, which turns a position into eight corner gains, and
 * projectOntoCube. A table pins the gains at the centre, at face centres, at corners and at an
 * edge. A random sweep checks that the squared gains sum to one, a mirror test checks left-right
 * symmetry, and the projection test checks that outside points keep their direction while inside
 * points come back unchanged.
 */
#include "engine/CubeCornerGains.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>
#include <numeric>

using namespace zozavodi;

namespace
{
// Its square is 1/8, so eight equal corners at the centre sum to unit power.
constexpr float rootHalfCubed = 0.35355339f; // (sqrt (2) / 2)^3
constexpr double h = cubeHalfSide;

float sumOfSquares (const std::array<float, 8>& gains)
{
    // Sums in float, the type the power check compares against.
    return std::accumulate (gains.begin(), gains.end(), 0.0f, [] (float sum, float g) { return sum + g * g; });
}
} // namespace

TEST (CubeCornerGains, TableOfPositions)
{
    struct Case
    {
        Position3D position;
        std::array<float, 8> gains;
    };

    // Their squares are about 0.75883 and 0.24116, summing to one. Each is halved across four
    // corners, so the eight squares still total one.
    const float x02Right = 0.87111f, x02Left = 0.49108f; // x = 0.2 inside the cube
    const float r2 = 0.70710678f;
    const float c = rootHalfCubed;

    // Read from these rows: even corners lie on the negative-x side, corners 2, 3, 6 and 7 on the
    // negative-y side, and corners 4 to 7 on the positive-z side. For example, (3, 3, 3) picks
    // corner 5 alone.
    const Case cases[] = {
        {{0, 0, 0}, {c, c, c, c, c, c, c, c}},
        // Face centres: projected onto the face, half power on each of its four corners.
        {{0, 3, 0}, {0.5f, 0.5f, 0, 0, 0.5f, 0.5f, 0, 0}},
        {{0, -1, 0}, {0, 0, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f}},
        {{-2, 0, 0}, {0.5f, 0, 0.5f, 0, 0.5f, 0, 0.5f, 0}},
        {{0, 0, 0.9}, {0, 0, 0, 0, 0.5f, 0.5f, 0.5f, 0.5f}},
        {{0, 0, -h}, {0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0, 0}},
        // Corners, also from outside the cube.
        {{3, 3, 3}, {0, 0, 0, 0, 0, 1, 0, 0}},
        {{-h, h, -h}, {1, 0, 0, 0, 0, 0, 0, 0}},
        {{-1.5, -1.5, 1.5}, {0, 0, 0, 0, 0, 0, 1, 0}},
        {{0.2, 0, 0},
         {x02Left * 0.5f,
          x02Right * 0.5f,
          x02Left * 0.5f,
          x02Right * 0.5f,
          x02Left * 0.5f,
          x02Right * 0.5f,
          x02Left * 0.5f,
          x02Right * 0.5f}},
        // An edge from outside: the two corners of that edge share the power.
        {{0, 2, 2}, {0, 0, 0, 0, r2, r2, 0, 0}},
    };

    for (const auto& testCase : cases)
    {
        const auto gains = computeCubeCornerGains (testCase.position);
        for (size_t k = 0; k < 8; ++k)
            EXPECT_NEAR (gains[k], testCase.gains[k], 2e-5f)
                << "corner " << k << " at (" << testCase.position.x << ", " << testCase.position.y << ", "
                << testCase.position.z << ")";
    }
}

TEST (CubeCornerGains, PowerIsPreservedEverywhere)
{
    juce::Random random (7);
    for (int i = 0; i < 2000; ++i)
    {
        // Positions spread over [-4, 4) on each axis from a fixed seed, covering inside and
        // outside points the same way on every run.
        const Position3D p{
            random.nextDouble() * 8.0 - 4.0, random.nextDouble() * 8.0 - 4.0, random.nextDouble() * 8.0 - 4.0};
        EXPECT_NEAR (sumOfSquares (computeCubeCornerGains (p)), 1.0f, 1e-5f);
    }
}

TEST (CubeCornerGains, LeftRightMirror)
{
    const auto right = computeCubeCornerGains ({0.4, 0.1, -0.2});
    const auto left = computeCubeCornerGains ({-0.4, 0.1, -0.2});
    // Mirroring x swaps each left corner with its right neighbour.
    for (size_t k = 0; k < 8; k += 2)
    {
        EXPECT_FLOAT_EQ (right[k], left[k + 1]);
        EXPECT_FLOAT_EQ (right[k + 1], left[k]);
    }
}

TEST (CubeCornerGains, ProjectionKeepsTheDirection)
{
    // (1, -3, 0.5) has its largest component on y, so it lands on the y = -h face with the x/y and
    // z/y ratios unchanged.
    const auto p = projectOntoCube ({1.0, -3.0, 0.5});
    EXPECT_NEAR (p.y, -h, 1e-12);
    EXPECT_NEAR (p.x / p.y, 1.0 / -3.0, 1e-12);
    EXPECT_NEAR (p.z / p.y, 0.5 / -3.0, 1e-12);

    const Position3D inside{0.1, -0.2, 0.3};
    EXPECT_EQ (projectOntoCube (inside), inside);
}
