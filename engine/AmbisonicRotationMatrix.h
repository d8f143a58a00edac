#pragma once

#include "engine/SphericalHarmonics.h"

#include <array>

namespace zozavodi
{
/** The rotation covers every order of the engine. */
constexpr int maxRotationOrder = maxAmbisonicOrder;
constexpr int maxRotationChannels = maxAmbisonicChannels;

/** Row-major 3 x 3 rotation of the first-order channels 1, 2, 3 (left, up, front components):
    out[r] = sum over c of T[r * 3 + c] * in[c]. */
using FirstOrderRotation = std::array<double, 9>;

/** Row-major 64 x 64 matrix over ACN channels: row = output channel, column = input channel. It is
    block-diagonal: a band only ever mixes channels of the same order. */
using AmbisonicRotationMatrix = std::array<float, maxRotationChannels * maxRotationChannels>;

/** The scene rotation from yaw, pitch and roll in radians (each within [-pi, pi]). Computed with the
    framework's fast sine and cosine, so it is orthogonal only to about 1e-4. Thread-agnostic. */
FirstOrderRotation computeFirstOrderRotation (float yawRadians, float pitchRadians, float rollRadians) noexcept;

/** Clears the matrix, sets W to 1 and fills the bands 1 to order (limited to 1 to 7) from the first-order
    rotation with the real spherical-harmonic recursion of Ivanic and Ruedenberg. No allocation:
    thread-agnostic, fit for the audio thread. */
void computeAmbisonicRotationMatrix (const FirstOrderRotation& rotation,
                                     int order,
                                     AmbisonicRotationMatrix& matrix) noexcept;
} // namespace zozavodi
