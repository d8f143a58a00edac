#pragma once

#include "core/Position3D.h"

#include <array>

namespace zozavodi
{
/** Sides of each "8ch Cube" corner on the x, y and z axes (1 = positive half), in channel order:
    bottom front left, bottom front right, bottom rear left, bottom rear right, then the top four. */
extern const int cubeCornerSides[8][3];

/** Half the side of the cube whose corners lie on the unit sphere: 1 / sqrt (3). */
inline constexpr double cubeHalfSide = 0.5773502691896258;

/** A position outside the cube, scaled along the ray from the listener onto its surface. */
Position3D projectOntoCube (const Position3D& position) noexcept;

/** Constant-power gain of each cube corner for a source at the position (unit distance gain):
    per axis sin and cos of the position across the cube, so the squares always sum to 1. */
std::array<float, 8> computeCubeCornerGains (const Position3D& position) noexcept;
} // namespace zozavodi
