/*
 * Turns a position into eight constant-power corner gains. A position outside the cube is first
 * pulled onto its surface along its ray from the listener. Each axis then gets a sine crossfade
 * between its two halves, and each corner's gain is the product of the three axis factors that its
 * cubeCornerSides row picks.
 */
#include "engine/CubeCornerGains.h"

#include <algorithm>
#include <cmath>

namespace zozavodi
{
const int cubeCornerSides[8][3] = {
    {0, 1, 0},
    {1, 1, 0},
    {0, 0, 0},
    {1, 0, 0},
    {0, 1, 1},
    {1, 1, 1},
    {0, 0, 1},
    {1, 0, 1},
};

Position3D projectOntoCube (const Position3D& position) noexcept
{
    const auto largest = std::max ({std::abs (position.x), std::abs (position.y), std::abs (position.z)});
    if (largest <= cubeHalfSide)
        return position;

    // Scales so the largest coordinate lands on the surface: (1, 0, 0) becomes (0.577, 0, 0). The
    // origin never reaches this division.
    const auto scale = cubeHalfSide / largest;
    return {position.x * scale, position.y * scale, position.z * scale};
}

std::array<float, 8> computeCubeCornerGains (const Position3D& position) noexcept
{
    constexpr double halfPi = 1.5707963267948966;
    constexpr double side = 1.1547005383792517;

    const auto p = projectOntoCube (position);
    const double coordinates[3] = {p.x, p.y, p.z};

    // Factor of the positive and of the negative half, per axis.
    float positive[3], negative[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        // t runs from 0 to 1 across the cube (side is twice cubeHalfSide). At the centre t = 0.5,
        // both factors are sin(pi/4) = 0.707, and every corner gets 0.707^3 = 0.354, whose squares
        // sum to 8 x 0.125 = 1.
        const auto t = (coordinates[axis] + cubeHalfSide) / side;
        positive[axis] = static_cast<float> (std::sin (t * halfPi));
        negative[axis] = static_cast<float> (std::sin ((1.0 - t) * halfPi));
    }

    std::array<float, 8> gains{};
    for (size_t corner = 0; corner < gains.size(); ++corner)
    {
        auto gain = 1.0f;
        for (int axis = 0; axis < 3; ++axis)
            gain *= cubeCornerSides[corner][axis] == 1 ? positive[axis] : negative[axis];
        gains[corner] = gain;
    }
    return gains;
}
} // namespace zozavodi
