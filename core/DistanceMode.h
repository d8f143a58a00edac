#pragma once

namespace zozavodi
{
/** How a distance attenuation measures distance: the product of per-axis ratios, or the
    Euclidean distance. */
enum class DistanceMode
{
    Cubic = 0,
    Spherical = 1
};
} // namespace zozavodi
