#pragma once

#include <array>
#include <cmath>

/** Test-side references for ambisonic rotation, written apart from the engine on purpose: an
    independent real spherical-harmonic evaluator and the scene rotation composed from exact axis
    rotations. */
namespace reference
{
/** A direction in the harmonics' frame: front (system y), left (system -x), up (system z). */
struct Direction
{
    double front, left, up;
};

/** Orthonormal real harmonics of orders 0 to 7 in ACN order, without the Condon-Shortley phase. */
inline std::array<double, 64> harmonics (Direction d)
{
    constexpr int maxOrder = 7;
    constexpr double pi = 3.141592653589793;

    // Re and Im of (front + i left)^m.
    double cosine[maxOrder + 1]{1.0}, sine[maxOrder + 1]{0.0};
    for (int m = 1; m <= maxOrder; ++m)
    {
        cosine[m] = d.front * cosine[m - 1] - d.left * sine[m - 1];
        sine[m] = d.front * sine[m - 1] + d.left * cosine[m - 1];
    }

    // m-th derivative of the Legendre polynomial of degree l at up, by the usual three-term recurrence.
    double legendre[maxOrder + 1][maxOrder + 1]{};
    double oddFactorial = 1.0;
    for (int m = 0; m <= maxOrder; ++m)
    {
        legendre[m][m] = oddFactorial;
        oddFactorial *= 2 * m + 1;
        if (m < maxOrder)
            legendre[m + 1][m] = d.up * (2 * m + 1) * legendre[m][m];
        for (int l = m + 2; l <= maxOrder; ++l)
            legendre[l][m] = ((2 * l - 1) * d.up * legendre[l - 1][m] - (l + m - 1) * legendre[l - 2][m]) / (l - m);
    }

    const auto factorial = [] (int n)
    {
        double f = 1.0;
        for (int i = 2; i <= n; ++i)
            f *= i;
        return f;
    };

    std::array<double, 64> y{};
    for (int l = 0; l <= maxOrder; ++l)
    {
        const int centre = l * l + l;
        y[static_cast<std::size_t> (centre)] = std::sqrt ((2 * l + 1) / (4 * pi)) * legendre[l][0];
        for (int m = 1; m <= l; ++m)
        {
            const double k = std::sqrt (2.0 * (2 * l + 1) / (4 * pi) * factorial (l - m) / factorial (l + m));
            y[static_cast<std::size_t> (centre + m)] = k * legendre[l][m] * cosine[m];
            y[static_cast<std::size_t> (centre - m)] = k * legendre[l][m] * sine[m];
        }
    }
    return y;
}

/** The scene rotation in (left, up, front) coordinates: yaw turns the front towards the right, pitch
    lifts the front, roll lifts the left side; yaw is applied first, roll last. Exact trigonometry. */
inline Direction rotate (Direction d, double yaw, double pitch, double roll)
{
    // Yaw about the up axis.
    double left = std::cos (yaw) * d.left - std::sin (yaw) * d.front;
    double front = std::sin (yaw) * d.left + std::cos (yaw) * d.front;
    double up = d.up;
    // Pitch about the left axis.
    const double pitchedUp = std::cos (pitch) * up + std::sin (pitch) * front;
    front = -std::sin (pitch) * up + std::cos (pitch) * front;
    up = pitchedUp;
    // Roll about the front axis.
    const double rolledLeft = std::cos (roll) * left - std::sin (roll) * up;
    up = std::sin (roll) * left + std::cos (roll) * up;
    left = rolledLeft;
    return {front, left, up};
}

inline Direction normalised (Direction d)
{
    const double length = std::sqrt (d.front * d.front + d.left * d.left + d.up * d.up);
    return {d.front / length, d.left / length, d.up / length};
}
} // namespace reference
