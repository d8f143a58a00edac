/*
 * Free functions for the spatial path: a yaw-pitch-roll rotation, placing one loudspeaker's
 * source, distance attenuation, and the distance high shelf's gain floor and coefficients. All are
 * noexcept, and the shelf is designed in the framework's array form so that no heap allocation
 * occurs.
 */
#include "core/SpatialMath.h"

#include <algorithm>
#include <cmath>
#include <juce_dsp/juce_dsp.h>

namespace zozavodi
{
namespace
{
    constexpr float shelfCornerHz = 4000.0f;
    // Keeps the corner below Nyquist. At 8000 Hz the corner is 3600 Hz instead of 4000, while at
    // 44100 Hz the cap of 19845 Hz leaves 4000.
    constexpr double maxCornerToSampleRate = 0.45;
    constexpr float shelfQ = 1.0f;
} // namespace

RotationMatrix3 computeRotation (float yaw, float pitch, float roll) noexcept
{
    // Single precision throughout, as the stored positions have always been computed.
    const auto cy = std::cos (yaw), sy = std::sin (yaw);
    const auto cp = std::cos (pitch), sp = std::sin (pitch);
    const auto cr = std::cos (-roll), sr = std::sin (-roll);

    const float entries[3][3] = {
        {sr * sp * sy + cr * cy, cp * sy, cr * sp * sy - sr * cy},
        {sr * sp * cy - cr * sy, cp * cy, sr * sy + cr * sp * cy},
        {sr * cp, -sp, cr * cp},
    };

    RotationMatrix3 result{};
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            result[row][column] = static_cast<double> (entries[row][column]);
    return result;
}

Position3D placeSource (const Position3D& speaker,
                        const Position3D& scale,
                        const RotationMatrix3& m,
                        const Position3D& offset) noexcept
{
    // Each coordinate is scaled, then rotated, then offset, then clamped. Loudspeaker (1, 0, 0)
    // with scale (2, 1, 1), identity rotation and offset (2, 0, 0) gives x = 4 before clamping to
    // maxSourceCoordinate.
    const Position3D s{scale.x * speaker.x, scale.y * speaker.y, scale.z * speaker.z};
    const auto clamp = [] (double c) { return std::clamp (c, -maxSourceCoordinate, maxSourceCoordinate); };

    return {clamp (m[0][0] * s.x + m[0][1] * s.y + m[0][2] * s.z + offset.x),
            clamp (m[1][0] * s.x + m[1][1] * s.y + m[1][2] * s.z + offset.y),
            clamp (m[2][0] * s.x + m[2][1] * s.y + m[2][2] * s.z + offset.z)};
}

float computeDistanceAttenuation (const Position3D& p, float start, float end, AttenuationCurve curve) noexcept
{
    const auto distance = static_cast<float> (std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z));
    return applyAttenuationCurve (curve, getLinearAttenuationRatio (distance, start, end));
}

float computeShelfGainFactor (float eqAttenuation) noexcept
{
    // Factors below minimumShelfGain, zero included, are raised to it.
    return static_cast<float> (std::max (minimumShelfGain, static_cast<double> (eqAttenuation)));
}

bool computeDistanceShelf (double sampleRate, float gainFactor, ShelfCoefficients& coefficients) noexcept
{
    // Before the host gives a rate (a state restored ahead of prepareToPlay) there is nothing to design for.
    if (! (sampleRate > 0.0))
        return false;

    const auto corner = std::min (shelfCornerHz, static_cast<float> (sampleRate * maxCornerToSampleRate));
    // The framework's array form computes in place; its reference-counted form would allocate.
    const auto raw = juce::dsp::IIR::ArrayCoefficients<float>::makeHighShelf (sampleRate, corner, shelfQ, gainFactor);

    // Normalised by a0 exactly as the framework's coefficient objects are.
    const auto a0 = raw[3];
    // A zero a0 gives all-zero coefficients instead of a division by zero.
    const auto a0Inverse = a0 != 0.0f ? 1.0f / a0 : 0.0f;
    // raw holds b0, b1, b2, a0, a1, a2, so a0 at index 3 is left out of the result.
    coefficients = {raw[0] * a0Inverse, raw[1] * a0Inverse, raw[2] * a0Inverse, raw[4] * a0Inverse, raw[5] * a0Inverse};
    return true;
}
} // namespace zozavodi
