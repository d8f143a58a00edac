#pragma once

namespace zozavodi
{
/** A point in the listener's frame: x to the right, y to the front, z up. */
struct Position3D
{
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline bool operator== (const Position3D& a, const Position3D& b) noexcept
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

inline bool operator!= (const Position3D& a, const Position3D& b) noexcept
{
    return ! (a == b);
}
} // namespace zozavodi
