#pragma once

#include <array>
#include <vector>

namespace zozavodi
{
/** The engine's ambisonic convention: ACN channel order (channel l(l+1)+m), orders 0 to 7,
    orthonormal real harmonics (W = 1/(2 sqrt(pi))) of the frame front = y, left = -x, up = z of a
    system position, without the Condon-Shortley phase.

    The evaluators take (a, b, c) and return the harmonics with the Condon-Shortley phase for the
    direction of azimuth atan2(b, a) and height c. Callers pass (a, b, c) = (-y, x, z) of a system
    position: the half turn and the phase cancel, which gives the convention above. Directions are
    not normalised first: the polynomials are evaluated on the components as given.

    Pure functions, safe on any thread; they are meant for layout time, not for the audio thread. */
constexpr int maxAmbisonicOrder = 7;
constexpr int maxAmbisonicChannels = (maxAmbisonicOrder + 1) * (maxAmbisonicOrder + 1);

constexpr int getNumAmbisonicChannels (int order) noexcept
{
    return (order + 1) * (order + 1);
}

/** W, the same for every direction. */
constexpr double sphericalHarmonicW = 0.28209479177387814;

std::array<double, 9> evaluateSphericalHarmonics2 (double a, double b, double c);
std::array<double, 16> evaluateSphericalHarmonics3 (double a, double b, double c);
std::array<double, 25> evaluateSphericalHarmonics4 (double a, double b, double c);
std::array<double, 36> evaluateSphericalHarmonics5 (double a, double b, double c);
std::array<double, 49> evaluateSphericalHarmonics6 (double a, double b, double c);
std::array<double, 64> evaluateSphericalHarmonics7 (double a, double b, double c);

/** Writes the (order + 1)^2 harmonics of (a, b, c) into the first elements of out, which must
    already hold that many. */
using SphericalHarmonicsWriter = void (*) (double a, double b, double c, std::vector<double>& out);

/** The writer of an order 0 to 7; null for any other order. */
SphericalHarmonicsWriter getSphericalHarmonicsWriter (int order);
} // namespace zozavodi
