#pragma once

#include "core/AttenuationCurve.h"
#include "core/Position3D.h"

#include <array>

namespace zozavodi
{
/** The plain functions that turn parameter values into source positions, distance gains and
    distance shelves. The message-thread managers and the audio path both compute through them, so
    they agree to the bit; none allocates, so the audio thread may call them. */

/** 3 x 3, applied to column vectors (x right, y front, z up); rows first. */
using RotationMatrix3 = std::array<std::array<double, 3>, 3>;

/** Yaw * Pitch * Roll(-roll) in radians: roll acts first, then pitch, then yaw. A positive yaw
    turns the front to the right, a positive pitch turns it down, a positive roll turns the right
    side down. */
RotationMatrix3 computeRotation (float yaw, float pitch, float roll) noexcept;

/** Largest coordinate of a placed source: the +-3 cube. */
inline constexpr double maxSourceCoordinate = 3.0;

/** One loudspeaker's source: scaled per axis (Width, Depth, Height for x, y, z), rotated, offset
    and clamped to the cube. */
Position3D placeSource (const Position3D& speaker,
                        const Position3D& scale,
                        const RotationMatrix3& rotation,
                        const Position3D& offset) noexcept;

/** A distance attenuation from 1 (none) to 0 at the position's distance from the listener. */
float computeDistanceAttenuation (const Position3D& position, float start, float end, AttenuationCurve curve) noexcept;

/** Keeps the shelf at -60 dB at most. */
inline constexpr double minimumShelfGain = 0.001;

/** The shelf's gain factor for an EQ attenuation: the attenuation, floored. */
float computeShelfGainFactor (float eqAttenuation) noexcept;

/** The distance high shelf, normalised by a0: b0, b1, b2, a1, a2. */
using ShelfCoefficients = std::array<float, 5>;

/** The distance shelf at 4 kHz (at most 0.45 times the rate), Q 1, the gain factor above the
    corner. False, leaving `coefficients` as they were, while no rate is known. */
bool computeDistanceShelf (double sampleRate, float gainFactor, ShelfCoefficients& coefficients) noexcept;
} // namespace zozavodi
