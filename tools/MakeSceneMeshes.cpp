// Writes the nine mesh texts of the 3-D scene's ambisonic figure into a folder (normally assets/):
//     ./build/tools/dodarir-make-scene-meshes assets
// giving SceneMesh0.obj to SceneMesh8.obj. Each text has comment lines with its counts and
// bounding box, a "g" line, the "v" lines, a second "g" line and triangle "f" lines with plain
// 1-based vertex indices. The UI tests check that this reproduces the committed files byte for byte.
//
// Mesh coordinates: y up, -z is the figure's front, azimuth measured from -z towards +x.
// Types 0 to 7 are the filled parts, with outward-facing (counter-clockwise) triangles; type 8 is
// the wire sphere.

#include "Vec3.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;

Vec3 atAzimuth (double radius, double azimuthDegrees, double y)
{
    const auto a = azimuthDegrees * pi / 180.0;
    return {radius * std::sin (a), y, -radius * std::cos (a)};
}

using Triangle = std::array<int, 3>;

struct Shape
{
    std::vector<Vec3> points;
    std::vector<Triangle> triangles;
    bool writeDegenerateTriangles = false;

    /** A quad a-b-c-d, turned so that its face looks along outward. With degenerate triangles on,
        each quad is written as four triangles of which two repeat a corner (zero area), and each
        end cap as six with four such; the figure has always been stored with these counts. */
    void addQuad (int a, int b, int c, int d, Vec3 outward, bool isCap = false)
    {
        const auto normal = cross (points[size_t (b)] - points[size_t (a)], points[size_t (c)] - points[size_t (a)]);
        if (dot (normal, outward) < 0.0)
            std::swap (b, d);

        triangles.push_back ({a, b, c});
        if (writeDegenerateTriangles)
            triangles.push_back ({a, a, b});
        triangles.push_back ({a, c, d});
        if (writeDegenerateTriangles)
        {
            triangles.push_back ({c, c, d});
            if (isCap)
            {
                triangles.push_back ({b, b, c});
                triangles.push_back ({d, d, a});
            }
        }
    }
};

Vec3 centre (const std::array<Vec3, 4>& section)
{
    return (section[0] + section[1] + section[2] + section[3]) * 0.25;
}

/** A closed tube of rectangular cross-sections (four corners each, in order around the section),
    with end caps unless it closes on itself. */
Shape makeBand (const std::vector<std::array<Vec3, 4>>& sections, bool closesOnItself, bool degenerate)
{
    Shape shape;
    shape.writeDegenerateTriangles = degenerate;
    for (const auto& section : sections)
        shape.points.insert (shape.points.end(), section.begin(), section.end());

    const auto count = int (sections.size());
    const auto segments = closesOnItself ? count : count - 1;
    for (int i = 0; i < segments; ++i)
    {
        const auto j = (i + 1) % count;
        const auto middle = (centre (sections[size_t (i)]) + centre (sections[size_t (j)])) * 0.5;
        for (int k = 0; k < 4; ++k)
        {
            const auto k1 = (k + 1) % 4;
            const auto a = 4 * i + k, b = 4 * j + k, c = 4 * j + k1, d = 4 * i + k1;
            const auto quadMiddle = (shape.points[size_t (a)] + shape.points[size_t (b)] + shape.points[size_t (c)] +
                                     shape.points[size_t (d)]) *
                                    0.25;
            shape.addQuad (a, b, c, d, quadMiddle - middle);
        }
    }

    if (! closesOnItself)
    {
        const auto last = count - 1;
        shape.addQuad (0, 1, 2, 3, centre (sections.front()) - centre (sections[1]), true);
        shape.addQuad (4 * last,
                       4 * last + 1,
                       4 * last + 2,
                       4 * last + 3,
                       centre (sections.back()) - centre (sections[size_t (last - 1)]),
                       true);
    }
    return shape;
}

/** Cross-sections of an arc band: radius inner to outer, y bottom to top, at steps azimuths
    from -halfAngle to +halfAngle (or round the whole circle). */
std::vector<std::array<Vec3, 4>>
arcSections (double inner, double outer, double bottom, double top, int steps, double halfAngleDegrees, bool fullCircle)
{
    std::vector<std::array<Vec3, 4>> sections;
    for (int i = 0; i < steps; ++i)
    {
        const auto azimuth =
            fullCircle ? 360.0 * i / steps : -halfAngleDegrees + 2.0 * halfAngleDegrees * i / (steps - 1);
        sections.push_back ({atAzimuth (inner, azimuth, bottom),
                             atAzimuth (outer, azimuth, bottom),
                             atAzimuth (outer, azimuth, top),
                             atAzimuth (inner, azimuth, top)});
    }
    return sections;
}

/** A one-sided flat strip at height y, facing up. */
Shape makeFlatArc (double inner, double outer, double y, int steps, double halfAngleDegrees, bool fullCircle)
{
    Shape shape;
    for (int i = 0; i < steps; ++i)
    {
        const auto azimuth =
            fullCircle ? 360.0 * i / steps : -halfAngleDegrees + 2.0 * halfAngleDegrees * i / (steps - 1);
        shape.points.push_back (atAzimuth (inner, azimuth, y));
        shape.points.push_back (atAzimuth (outer, azimuth, y));
    }

    const auto segments = fullCircle ? steps : steps - 1;
    for (int i = 0; i < segments; ++i)
    {
        const auto j = (i + 1) % steps;
        shape.addQuad (2 * i, 2 * i + 1, 2 * j + 1, 2 * j, {0.0, 1.0, 0.0});
    }
    return shape;
}

/** An upright blade along the azimuth: thin across it, flat at the bottom, its top edge arching
    between the ends. */
Shape makeBlade (double azimuthDegrees)
{
    constexpr int steps = 37;
    constexpr double innerRadius = 0.339, outerRadius = 1.284, halfThickness = 0.0055;
    constexpr double bottom = 0.0057, endHeight = 0.0357, peak = 0.338;

    const auto along = atAzimuth (1.0, azimuthDegrees, 0.0);
    const Vec3 across{-along.z, 0.0, along.x};
    // The corners off the mid-plane are the farthest from the centre: they set the radii.
    const auto nearest = std::sqrt (innerRadius * innerRadius - halfThickness * halfThickness);
    const auto farthest = std::sqrt (outerRadius * outerRadius - halfThickness * halfThickness);

    std::vector<std::array<Vec3, 4>> sections;
    for (int i = 0; i < steps; ++i)
    {
        const auto t = double (i) / (steps - 1);
        const auto mid = along * (nearest + (farthest - nearest) * t);
        const auto top = endHeight + (peak - endHeight) * std::sin (pi * t);
        const auto left = mid - across * halfThickness, right = mid + across * halfThickness;
        sections.push_back ({Vec3{left.x, bottom, left.z},
                             Vec3{right.x, bottom, right.z},
                             Vec3{right.x, top, right.z},
                             Vec3{left.x, top, left.z}});
    }
    return makeBand (sections, false, true);
}

/** A geodesic sphere: an icosahedron whose edges are cut in three, pushed out to the radius. The
    icosahedron stands on a corner, so the sphere has a point at each pole. */
Shape makeGeodesicSphere (double radius)
{
    std::vector<Vec3> corners{{0.0, 1.0, 0.0}};
    const auto ringY = 1.0 / std::sqrt (5.0), ringRadius = 2.0 / std::sqrt (5.0);
    for (int i = 0; i < 5; ++i)
        corners.push_back (atAzimuth (ringRadius, 72.0 * i, ringY));
    for (int i = 0; i < 5; ++i)
        corners.push_back (atAzimuth (ringRadius, 36.0 + 72.0 * i, -ringY));
    corners.push_back ({0.0, -1.0, 0.0});

    // The twenty faces are the triples of corners at edge length from each other.
    const auto edgeLength = length (corners[0] - corners[1]);
    std::vector<Triangle> faces;
    const auto isEdge = [&] (int a, int b)
    { return std::abs (length (corners[size_t (a)] - corners[size_t (b)]) - edgeLength) < 1e-9; };
    for (int a = 0; a < 12; ++a)
        for (int b = a + 1; b < 12; ++b)
            for (int c = b + 1; c < 12; ++c)
                if (isEdge (a, b) && isEdge (b, c) && isEdge (a, c))
                    faces.push_back ({a, b, c});

    Shape shape;
    const auto pointIndex = [&shape, radius] (Vec3 p)
    {
        p = p * (radius / length (p));
        for (size_t i = 0; i < shape.points.size(); ++i)
            if (length (shape.points[i] - p) < 1e-9)
                return int (i);
        shape.points.push_back (p);
        return int (shape.points.size()) - 1;
    };

    constexpr int cuts = 3;
    for (const auto& face : faces)
    {
        const auto a = corners[size_t (face[0])], b = corners[size_t (face[1])], c = corners[size_t (face[2])];
        const auto at = [&] (int i, int j)
        { return pointIndex (a + (b - a) * (double (i) / cuts) + (c - a) * (double (j) / cuts)); };

        for (int i = 0; i < cuts; ++i)
        {
            for (int j = 0; i + j < cuts; ++j)
            {
                Triangle up{at (i, j), at (i + 1, j), at (i, j + 1)};
                std::vector<Triangle> parts{up};
                if (i + j < cuts - 1)
                    parts.push_back ({at (i + 1, j), at (i + 1, j + 1), at (i, j + 1)});

                for (auto t : parts)
                {
                    const auto p0 = shape.points[size_t (t[0])], p1 = shape.points[size_t (t[1])],
                               p2 = shape.points[size_t (t[2])];
                    if (dot (cross (p1 - p0, p2 - p0), p0 + p1 + p2) < 0.0)
                        std::swap (t[1], t[2]);
                    shape.triangles.push_back (t);
                }
            }
        }
    }
    return shape;
}

Shape mirroredInX (Shape shape)
{
    for (auto& p : shape.points)
        p.x = -p.x;
    for (auto& t : shape.triangles)
        std::swap (t[1], t[2]); // a mirror turns every face inside out
    return shape;
}

/** Six decimals without trailing zeros, and never "-0". */
std::string format (double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), "%.6f", value);
    std::string s (text);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s == "-0" ? "0" : s;
}

std::string meshText (const Shape& shape, const std::string& groupName, bool indentFirstLine)
{
    Vec3 low = shape.points.front(), high = shape.points.front();
    for (const auto& p : shape.points)
    {
        low = {std::min (low.x, p.x), std::min (low.y, p.y), std::min (low.z, p.z)};
        high = {std::max (high.x, p.x), std::max (high.y, p.y), std::max (high.z, p.z)};
    }

    std::ostringstream out;
    out << (indentFirstLine ? " " : "") << "# " << shape.points.size() << " points\n";
    out << "# " << shape.triangles.size() * 3 << " vertices\n";
    out << "# " << shape.triangles.size() << " primitives\n";
    out << "# Bounds: [" << format (low.x) << ", " << format (low.y) << ", " << format (low.z) << "] to ["
        << format (high.x) << ", " << format (high.y) << ", " << format (high.z) << "]\n";
    out << "g\n";
    for (const auto& p : shape.points)
        out << "v " << format (p.x) << ' ' << format (p.y) << ' ' << format (p.z) << '\n';
    out << (groupName.empty() ? "g" : "g " + groupName) << '\n';
    for (const auto& t : shape.triangles)
        out << "f " << t[0] + 1 << ' ' << t[1] + 1 << ' ' << t[2] + 1 << '\n';
    return out.str();
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: " << argv[0] << " <output folder>\n";
        return 2;
    }

    const auto blade = makeBlade (45.0);
    const std::array<Shape, 9> shapes{
        makeFlatArc (0.351, 0.642, 0.005, 31, 44.1, false), // 0: ribbon arc in front, seen from above
        makeBand (arcSections (0.692, 0.833, -0.0055, 0.0055, 36, 0.0, true), true, true),    // 1: ring
        blade,                                                                                // 2: blade at +45 degrees
        mirroredInX (blade),                                                                  // 3: blade at -45 degrees
        makeBand (arcSections (0.351, 0.642, -0.005, 0.005, 31, 44.1, false), false, true),   // 4: two-sided arc
        makeBand (arcSections (1.154, 1.284, -0.0055, 0.0456, 37, 44.7, false), false, true), // 5: outer band
        makeBand (arcSections (0.963, 1.154, -0.0055, 0.0456, 37, 30.0, false), false, false), // 6: inner band
        makeFlatArc (0.201, 0.261, 0.0055, 48, 0.0, true), // 7: small ring at the centre
        makeGeodesicSphere (1.4),                          // 8: wire sphere
    };

    const std::string folder = argv[1];
    for (size_t type = 0; type < shapes.size(); ++type)
    {
        const auto groupName = type == 0 || type == 7 ? "group1" : "";
        const auto path = folder + "/SceneMesh" + std::to_string (type) + ".obj";
        std::ofstream file (path, std::ios::binary);
        file << meshText (shapes[type], groupName, type == 1);
        if (! file)
        {
            std::cerr << "cannot write " << path << '\n';
            return 1;
        }
    }
    return 0;
}
