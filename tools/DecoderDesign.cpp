// dodarir-decoder-design OUTPUT.cpp: designs the stored decoding tables, one per loudspeaker
// layout with id 8 to 47, and writes them as C++ source. The engine's copy is regenerated with
//
//     ./scripts/build --target dodarir-decoder-design && ./build/tools/dodarir-decoder-design
//     engine/StoredDecoderMatrices.cpp
//
// Method: all-round ambisonic decoding (AllRAD) with max-rE weighting of order 7.
// 1. The layout's loudspeakers (low-frequency ones left out) and their convex hull. A hull face
//    with more than three loudspeakers (a face of the cube, a ring of height loudspeakers, the
//    horizontal ring of a layout with nothing above or below) gets an imaginary loudspeaker in its
//    middle and is split into a fan of triangles around it, so the triangulation keeps the
//    layout's symmetry.
// 2. Vector-base amplitude panning over those triangles for a dense grid of virtual directions
//    (Gauss-Legendre in height, uniform in azimuth, mirror-symmetric left to right).
// 3. An imaginary loudspeaker hands its gain to the loudspeakers of its face, 1/sqrt(n) each, so
//    the energy is kept; one that lies below the layout, far from every loudspeaker, is dropped:
//    nothing is reproduced from below a layout that has no low loudspeakers.
// 4. Entry (k, s) is the grid's sum of (gain of s) x (max-rE weight of the degree of k) x Y_k.
// 5. Each table is scaled so that a plane wave in N3D scaling (sqrt(4 pi) times the engine's
//    harmonics) at order 7 gives a total output energy of 1 in its loudest direction.
#include "Vec3.h"
#include "core/ChannelConfigs.h"
#include "engine/DecoderMatrices.h"
#include "engine/SphericalHarmonics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <juce_core/juce_core.h>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

namespace
{
using Harmonics = std::array<double, 64>;

constexpr double pi = juce::MathConstants<double>::pi;
constexpr int order = 7;
constexpr int heightNodes = 180;
constexpr int azimuthSteps = 360;
// An imaginary loudspeaker below every real one and at least this far from its face's loudspeakers
// hands on its gain attenuated: less is reproduced from below a layout without low loudspeakers.
constexpr double lowGapDegrees = 60.0;
constexpr double lowGapGain = 0.5;

Vec3 normalised (Vec3 a)
{
    return a * (1.0 / length (a));
}

Harmonics harmonicsOf (Vec3 v)
{
    return zozavodi::evaluateSphericalHarmonics7 (-v.y, v.x, v.z);
}

double legendre (int degree, double x)
{
    double previous = 1.0, current = x;
    if (degree == 0)
        return previous;
    for (int l = 2; l <= degree; ++l)
    {
        const auto next = ((2.0 * l - 1.0) * x * current - (l - 1.0) * previous) / l;
        previous = current;
        current = next;
    }
    return current;
}

double legendreDerivative (int degree, double x)
{
    return degree * (x * legendre (degree, x) - legendre (degree - 1, x)) / (x * x - 1.0);
}

/** Root of P_degree near the guess, by Newton's method. */
double legendreRoot (int degree, double guess)
{
    auto x = guess;
    for (int i = 0; i < 100; ++i)
        x -= legendre (degree, x) / legendreDerivative (degree, x);
    return x;
}

std::array<double, order + 1> maxReWeights()
{
    // The largest root of P_(order + 1) is the spread of the max-rE panning function.
    const auto rE = legendreRoot (order + 1, std::cos (pi / (2.0 * order + 3.0)));
    std::array<double, order + 1> weights{};
    for (int l = 0; l <= order; ++l)
        weights[static_cast<std::size_t> (l)] = legendre (l, rE);
    return weights;
}

struct Direction
{
    Vec3 v;
    double weight;
};

/** Gauss-Legendre nodes in height times uniform azimuths; the weights sum to 4 pi. */
std::vector<Direction> makeGrid()
{
    std::vector<Direction> grid;
    for (int i = 0; i < heightNodes; ++i)
    {
        const auto z = legendreRoot (heightNodes, std::cos (pi * (i + 0.75) / (heightNodes + 0.5)));
        const auto d = legendreDerivative (heightNodes, z);
        const auto heightWeight = 2.0 / ((1.0 - z * z) * d * d);
        const auto r = std::sqrt (1.0 - z * z);
        for (int j = 0; j < azimuthSteps; ++j)
        {
            const auto azimuth = 2.0 * pi * (j + 0.5) / azimuthSteps;
            grid.push_back (
                {{r * std::sin (azimuth), r * std::cos (azimuth), z}, heightWeight * 2.0 * pi / azimuthSteps});
        }
    }
    return grid;
}

struct Triangle
{
    std::array<int, 3> corners; // loudspeaker indices (real ones first, then imaginary)
    std::array<double, 9> inverse;
};

struct Imaginary
{
    Vec3 direction;
    std::vector<int> face; // the real loudspeakers it hands its gain to
    double gain;
};

struct Layout
{
    int configId;
    std::vector<int> realToColumn; // column of each real loudspeaker in the table
    std::vector<Vec3> speakers;    // real, then imaginary
    std::vector<Imaginary> imaginaries;
    std::vector<Triangle> triangles;
};

std::optional<std::array<double, 9>> invert (Vec3 a, Vec3 b, Vec3 c)
{
    // Rows of the inverse of the matrix whose columns are a, b, c.
    const auto det = dot (a, cross (b, c));
    if (std::abs (det) < 1e-9)
        return std::nullopt;
    const auto r0 = cross (b, c) * (1.0 / det);
    const auto r1 = cross (c, a) * (1.0 / det);
    const auto r2 = cross (a, b) * (1.0 / det);
    return std::array<double, 9>{r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z};
}

void addTriangle (Layout& layout, int a, int b, int c)
{
    const auto& s = layout.speakers;
    if (auto inverse =
            invert (s[static_cast<std::size_t> (a)], s[static_cast<std::size_t> (b)], s[static_cast<std::size_t> (c)]))
        layout.triangles.push_back ({{a, b, c}, *inverse});
}

/** Convex hull by brute force over triples; faces with more than three points become fans. */
void triangulate (Layout& layout)
{
    constexpr double tolerance = 1e-4;
    const auto real = layout.speakers; // copy: imaginary loudspeakers are appended below
    const auto n = static_cast<int> (real.size());
    const auto point = [&real] (int m) -> const Vec3& { return real[static_cast<std::size_t> (m)]; };
    std::set<std::pair<std::vector<int>, int>> seen;

    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            for (int k = j + 1; k < n; ++k)
            {
                const auto normal0 = cross (point (j) - point (i), point (k) - point (i));
                if (length (normal0) < 1e-6)
                    continue;

                for (const auto sign : {1.0, -1.0})
                {
                    const auto normal = normalised (normal0) * sign;
                    const auto offset = dot (normal, point (i));
                    std::vector<int> onPlane;
                    bool isFace = true;
                    for (int m = 0; m < n && isFace; ++m)
                    {
                        const auto distance = dot (normal, point (m)) - offset;
                        if (distance > tolerance)
                            isFace = false;
                        else if (distance > -tolerance)
                            onPlane.push_back (m);
                    }
                    // Keyed by the outward side too: a flat layout has its plane as two faces.
                    const auto side = dot (normal, {0.1234, 0.5678, 0.8123}) > 0.0 ? 1 : -1;
                    if (! isFace || ! seen.insert ({onPlane, side}).second)
                        continue;
                    if (onPlane.size() == 3)
                    {
                        addTriangle (layout, onPlane[0], onPlane[1], onPlane[2]);
                        continue;
                    }

                    Vec3 centroid;
                    for (const auto m : onPlane)
                        centroid = centroid + point (m);
                    centroid = centroid * (1.0 / static_cast<double> (onPlane.size()));
                    // A face far from the centre is entered through its middle; a face through
                    // the centre (the ring of a flat layout) through its normal.
                    const auto middle = std::abs (offset) > 0.2 ? normalised (centroid) : normal;

                    // Order the face's points around its middle.
                    const auto axis0 = normalised (point (onPlane[0]) - centroid);
                    const auto axis1 = cross (normal, axis0);
                    auto ring = onPlane;
                    std::sort (ring.begin(),
                               ring.end(),
                               [&] (int a, int b)
                               {
                                   const auto da = point (a) - centroid;
                                   const auto db = point (b) - centroid;
                                   return std::atan2 (dot (da, axis1), dot (da, axis0)) <
                                          std::atan2 (dot (db, axis1), dot (db, axis0));
                               });

                    double nearestCos = -1.0;
                    for (const auto m : onPlane)
                        nearestCos = std::max (nearestCos, dot (middle, point (m)));
                    bool below = true;
                    for (const auto& p : real)
                        below = below && p.z > middle.z;
                    const auto gain = below && nearestCos < std::cos (lowGapDegrees * pi / 180.0) ? lowGapGain : 1.0;

                    const auto index = static_cast<int> (layout.speakers.size());
                    layout.speakers.push_back (middle);
                    layout.imaginaries.push_back ({middle, onPlane, gain});
                    for (std::size_t m = 0; m < ring.size(); ++m)
                        addTriangle (layout, index, ring[m], ring[(m + 1) % ring.size()]);
                }
            }
}

Layout makeLayout (int configId)
{
    Layout layout{configId, {}, {}, {}, {}};
    const auto& keys = zozavodi::getChannelConfigTable().at (configId).speakerIds;
    for (std::size_t s = 0; s < keys.size(); ++s)
    {
        const auto& speaker = zozavodi::getSpeakerTable().at (keys[s]);
        if (speaker.isLfe != 0)
            continue;
        layout.realToColumn.push_back (static_cast<int> (s));
        layout.speakers.push_back (normalised ({speaker.position.x, speaker.position.y, speaker.position.z}));
    }
    triangulate (layout);
    return layout;
}

/** Gains of the real loudspeakers for a virtual source in direction v. */
std::vector<double> panningGains (const Layout& layout, Vec3 v)
{
    const Triangle* best = nullptr;
    std::array<double, 3> bestGains{};
    double bestMinimum = -1e9;
    for (const auto& t : layout.triangles)
    {
        const auto& m = t.inverse;
        const std::array<double, 3> g{m[0] * v.x + m[1] * v.y + m[2] * v.z,
                                      m[3] * v.x + m[4] * v.y + m[5] * v.z,
                                      m[6] * v.x + m[7] * v.y + m[8] * v.z};
        const auto minimum = *std::min_element (g.begin(), g.end());
        if (minimum > bestMinimum)
        {
            bestMinimum = minimum;
            bestGains = g;
            best = &t;
        }
    }

    const auto numReal = layout.realToColumn.size();
    std::vector<double> gains (numReal, 0.0);
    if (best == nullptr)
        return gains;

    double power = 0.0;
    for (auto& g : bestGains)
    {
        g = std::max (0.0, g);
        power += g * g;
    }
    const auto norm = 1.0 / std::sqrt (power);

    for (std::size_t c = 0; c < 3; ++c)
    {
        const auto speaker = static_cast<std::size_t> (best->corners[c]);
        const auto g = bestGains[c] * norm;
        if (speaker < numReal)
        {
            gains[speaker] += g;
            continue;
        }
        const auto& imaginary = layout.imaginaries[speaker - numReal];
        const auto share = imaginary.gain * g / std::sqrt (static_cast<double> (imaginary.face.size()));
        for (const auto m : imaginary.face)
            gains[static_cast<std::size_t> (m)] += share;
    }
    return gains;
}

/** 64 x N, row-major by ambisonic channel. */
std::vector<double> design (int configId, const std::vector<Direction>& grid, const std::vector<Harmonics>& harmonics)
{
    const auto numSpeakers = static_cast<std::size_t> (zozavodi::getNumChannels (configId));
    const auto layout = makeLayout (configId);
    const auto weights = maxReWeights();

    std::vector<double> table (64 * numSpeakers, 0.0);
    for (std::size_t v = 0; v < grid.size(); ++v)
    {
        const auto gains = panningGains (layout, grid[v].v);
        for (std::size_t r = 0; r < gains.size(); ++r)
        {
            if (gains[r] == 0.0)
                continue;
            const auto column = static_cast<std::size_t> (layout.realToColumn[r]);
            for (int l = 0; l <= order; ++l)
                for (int k = l * l; k < (l + 1) * (l + 1); ++k)
                    table[static_cast<std::size_t> (k) * numSpeakers + column] +=
                        grid[v].weight * gains[r] * weights[static_cast<std::size_t> (l)] *
                        harmonics[v][static_cast<std::size_t> (k)];
        }
    }

    // Loudest direction of an N3D plane wave at order 7: energy 1.
    double maximumEnergy = 0.0;
    const auto n3d = std::sqrt (4.0 * pi);
    for (const auto& y : harmonics)
    {
        double energy = 0.0;
        for (std::size_t s = 0; s < numSpeakers; ++s)
        {
            double out = 0.0;
            for (std::size_t k = 0; k < 64; ++k)
                out += table[k * numSpeakers + s] * n3d * y[k];
            energy += out * out;
        }
        maximumEnergy = std::max (maximumEnergy, energy);
    }
    for (auto& entry : table)
        entry /= std::sqrt (maximumEnergy);
    return table;
}

std::string formatFloat (double value)
{
    const auto f = static_cast<float> (value);
    if (f == 0.0f)
        return "0.0f";
    char text[32];
    std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (f));
    std::string result (text);
    if (result.find_first_of (".e") == std::string::npos)
        result += ".0";
    return result + "f";
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: dodarir-decoder-design OUTPUT.cpp\n";
        return 2;
    }

    const auto grid = makeGrid();
    std::vector<Harmonics> harmonics;
    harmonics.reserve (grid.size());
    for (const auto& d : grid)
        harmonics.push_back (harmonicsOf (d.v));

    std::ostringstream out;
    out << "// Generated by tools/DecoderDesign.cpp, which describes the design; do not edit. Regenerate with\n"
        << "//     ./scripts/build --target dodarir-decoder-design && ./build/tools/dodarir-decoder-design "
           "engine/StoredDecoderMatrices.cpp\n"
        << "// clang-format off\n"
        << "#include \"engine/DecoderMatrices.h\"\n\n"
        << "namespace zozavodi\n{\nnamespace\n{\n";

    for (int id = zozavodi::firstDecoderTableConfig; id <= zozavodi::lastDecoderTableConfig; ++id)
    {
        const auto numSpeakers = static_cast<std::size_t> (zozavodi::getNumChannels (id));
        const auto table = design (id, grid, harmonics);
        out << "// \"" << zozavodi::getChannelConfigName (id) << "\"\n"
            << "const float table" << id << "[64 * " << numSpeakers << "] = {\n";
        for (std::size_t k = 0; k < 64; ++k)
        {
            out << "   ";
            for (std::size_t s = 0; s < numSpeakers; ++s)
                out << " " << formatFloat (table[k * numSpeakers + s]) << ",";
            out << "\n";
        }
        out << "};\n\n";
        std::cerr << "designed " << id << " (" << zozavodi::getChannelConfigName (id) << ")\n";
    }

    out << "} // namespace\n\nconst DecoderMatrixSet storedDecoderMatrices { {\n";
    for (int id = zozavodi::firstDecoderTableConfig; id <= zozavodi::lastDecoderTableConfig; ++id)
        out << "    { " << id << ", " << zozavodi::getNumChannels (id) << ", table" << id << " },\n";
    out << "} };\n} // namespace zozavodi\n";

    std::ofstream file (argv[1]);
    file << out.str();
    if (! file)
    {
        std::cerr << "Could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
