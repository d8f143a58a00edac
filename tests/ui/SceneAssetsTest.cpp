/*
 * Checks the built-in scene assets: each mesh type's OBJ-style text, a textured quad, and the
 * shader sources. Each mesh text is parsed with MeshTextReader into exactly one group and then
 * checked for vertex and triangle counts, degenerate triangles, extents in radius, height and
 * azimuth, and form. That form is either flat and facing +y, or closed with outward faces. Further
 * tests check that meshes 2 and 3 are mirror images, check the subdivision of mesh 8, and check
 * which program interface lines appear in each shader stage. When the generator path macro is
 * defined, one more test runs the generator and compares its files byte for byte with the embedded
 * ones.
 */
#include "ui/scene/SceneAssets.h"

#include "ui/scene/MeshTextReader.h"

#include <BinaryData.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <utility>
#include <vector>

using namespace zozavodi;

namespace
{
using Vertex = MeshTextReader::Vertex;

constexpr double degreesPerRadian = 180.0 / 3.14159265358979323846;

// EXPECT rather than ASSERT lets the reader come back to the caller even when the load or the
// group count fails.
std::unique_ptr<MeshTextReader> readOneGroup (const juce::String& text)
{
    auto reader = std::make_unique<MeshTextReader>();
    EXPECT_TRUE (reader->loadFromText (text).wasOk());
    EXPECT_EQ (reader->meshGroups.size(), 1);
    return reader;
}

// Distance from the vertical y axis; height is ignored.
double radiusOf (const Vertex& v)
{
    return std::hypot (double (v.x), double (v.z));
}

/** Azimuth from -z towards +x, in degrees. */
double azimuthOf (const Vertex& v)
{
    // Trace: (0, 0, -1) gives 0 degrees, (1, 0, 0) gives 90, and (0, 0, 1) gives plus or minus
    // 180.
    return std::atan2 (double (v.x), -double (v.z)) * degreesPerRadian;
}

// Cross product (b - a) x (c - a), not normalised. It points along the side from which a, b, c run
// anticlockwise, and only its sign is used.
Vertex normalOf (const Vertex& a, const Vertex& b, const Vertex& c)
{
    const Vertex u{b.x - a.x, b.y - a.y, b.z - a.z}, w{c.x - a.x, c.y - a.y, c.z - a.z};
    return {u.y * w.z - u.z * w.y, u.z * w.x - u.x * w.z, u.x * w.y - u.y * w.x};
}

// Only repeated indices count, so distinct indices that share a position are not degenerate here.
bool isDegenerate (const MeshTextReader::Mesh& mesh, size_t triangle)
{
    const auto* t = &mesh.indices[3 * triangle];
    return t[0] == t[1] || t[1] == t[2] || t[0] == t[2];
}

enum class Form
{
    flatFacingUp, // one-sided: every triangle faces +y
    closed        // every edge is shared by two triangles running it in opposite directions; faces outward
};

struct MeshCase
{
    int type;
    size_t vertices, triangles, degenerate;
    // Both values of each pair are compared with the minimum and maximum over all vertices, within
    // the shared tolerance.
    std::optional<std::pair<double, double>> radius;  // horizontal distance from the centre
    std::optional<std::pair<double, double>> azimuth; // nothing: the full circle
    double azimuthTolerance;                          // degrees: at the ends, or the widest gap round the full circle
    double minY, maxY;
    Form form;
    const char* groupName;
};

// Lets gtest print a case by its type number in failure messages, instead of dumping raw bytes.
void PrintTo (const MeshCase& c, std::ostream* os)
{
    *os << "type " << c.type;
}

class SceneMeshes : public ::testing::TestWithParam<MeshCase>
{
};
} // namespace

TEST_P (SceneMeshes, HaveTheirCountsExtentsAndForm)
{
    const auto& c = GetParam();
    const auto text = SceneAssets::getMeshText (c.type);
    // Only type 1's text starts with a space before the comment sign.
    EXPECT_TRUE (text.startsWith (c.type == 1 ? " #" : "#"));

    const auto reader = readOneGroup (text);
    const auto& group = *reader->meshGroups[0];
    const auto& mesh = group.mesh;
    EXPECT_EQ (group.name, c.groupName);
    EXPECT_TRUE (mesh.normals.empty());
    EXPECT_TRUE (mesh.textureCoords.empty());

    // Every "v" line is used, so the group holds them all.
    EXPECT_EQ (mesh.positions.size(), c.vertices);
    ASSERT_EQ (mesh.indices.size(), 3 * c.triangles);
    size_t degenerate = 0;
    for (size_t t = 0; t < c.triangles; ++t)
        degenerate += isDegenerate (mesh, t) ? 1 : 0;
    EXPECT_EQ (degenerate, c.degenerate);

    // The starting values lie outside any extent a mesh can have, so the first vertex replaces
    // them.
    double minRadius = 1e9, maxRadius = 0, minY = 1e9, maxY = -1e9, minAzimuth = 1e9, maxAzimuth = -1e9;
    std::vector<double> azimuths;
    for (const auto& v : mesh.positions)
    {
        minRadius = std::min (minRadius, radiusOf (v));
        maxRadius = std::max (maxRadius, radiusOf (v));
        minY = std::min (minY, double (v.y));
        maxY = std::max (maxY, double (v.y));
        minAzimuth = std::min (minAzimuth, azimuthOf (v));
        maxAzimuth = std::max (maxAzimuth, azimuthOf (v));
        azimuths.push_back (azimuthOf (v));
    }
    // Tolerance in scene units, for radius and height only.
    constexpr double tolerance = 5e-4;
    if (c.radius)
    {
        EXPECT_NEAR (minRadius, c.radius->first, tolerance);
        EXPECT_NEAR (maxRadius, c.radius->second, tolerance);
    }
    EXPECT_NEAR (minY, c.minY, tolerance);
    EXPECT_NEAR (maxY, c.maxY, tolerance);

    if (c.azimuth)
    {
        EXPECT_NEAR (minAzimuth, c.azimuth->first, c.azimuthTolerance);
        EXPECT_NEAR (maxAzimuth, c.azimuth->second, c.azimuthTolerance);
    }
    else
    {
        std::sort (azimuths.begin(), azimuths.end());
        // The wrap-around gap between the largest and smallest azimuth comes first. For example,
        // -170 and 170 leave -170 + 360 - 170 = 20 degrees.
        double widestGap = azimuths.front() + 360.0 - azimuths.back();
        for (size_t i = 1; i < azimuths.size(); ++i)
            widestGap = std::max (widestGap, azimuths[i] - azimuths[i - 1]);
        EXPECT_LE (widestGap, c.azimuthTolerance);
    }

    if (c.form == Form::flatFacingUp)
    {
        // All vertices must share one height, and each triangle must run anticlockwise seen from
        // above.
        EXPECT_NEAR (minY, maxY, 1e-6);
        for (size_t t = 0; t < c.triangles; ++t)
        {
            const auto* i = &mesh.indices[3 * t];
            EXPECT_GT (normalOf (mesh.positions[i[0]], mesh.positions[i[1]], mesh.positions[i[2]]).y, 0.0f) << t;
        }
    }
    else
    {
        // Counts directed edges. A closed mesh with consistent winding uses each directed edge
        // once and also uses its reverse, so every edge lies between exactly two triangles.
        std::map<std::pair<juce::uint32, juce::uint32>, int> edges;
        double volume = 0.0;
        for (size_t t = 0; t < c.triangles; ++t)
        {
            // Degenerate triangles are skipped, since their collapsed edges would break the
            // pairing check.
            if (isDegenerate (mesh, t))
                continue;
            const auto* i = &mesh.indices[3 * t];
            for (int k = 0; k < 3; ++k)
                ++edges[{i[k], i[(k + 1) % 3]}];
            const auto &a = mesh.positions[i[0]], &b = mesh.positions[i[1]], &p = mesh.positions[i[2]];
            const auto n = normalOf (a, b, p);
            // a . ((b - a) x (c - a)) / 6 is the signed volume of the tetrahedron from the origin
            // to the triangle. The sum over a closed surface is positive only if its faces wind
            // outward.
            volume += (double (a.x) * n.x + double (a.y) * n.y + double (a.z) * n.z) / 6.0;
        }
        for (const auto& [edge, count] : edges)
        {
            EXPECT_EQ (count, 1) << edge.first << "-" << edge.second;
            EXPECT_EQ (edges.count ({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
        }
        EXPECT_GT (volume, 0.0); // outward faces enclose a positive volume
    }
}

// For types 1 to 5, exactly half of the triangles are degenerate. Type 8 has no radius range
// because all of its points lie at 1.4 from the centre, so its height reaches plus and minus 1.4.
INSTANTIATE_TEST_SUITE_P (
    Types,
    SceneMeshes,
    ::testing::Values (
        MeshCase{0,
                 62,
                 60,
                 0,
                 std::pair{0.351, 0.642},
                 std::pair{-44.1, 44.1},
                 0.05,
                 0.005,
                 0.005,
                 Form::flatFacingUp,
                 "group1"},
        MeshCase{1, 144, 576, 288, std::pair{0.692, 0.833}, std::nullopt, 10.01, -0.0055, 0.0055, Form::closed, ""},
        MeshCase{
            2, 148, 588, 296, std::pair{0.339, 1.284}, std::pair{45.0, 45.0}, 1.0, 0.0057, 0.338, Form::closed, ""},
        MeshCase{
            3, 148, 588, 296, std::pair{0.339, 1.284}, std::pair{-45.0, -45.0}, 1.0, 0.0057, 0.338, Form::closed, ""},
        MeshCase{
            4, 124, 492, 248, std::pair{0.351, 0.642}, std::pair{-44.1, 44.1}, 0.05, -0.005, 0.005, Form::closed, ""},
        MeshCase{
            5, 148, 588, 296, std::pair{1.154, 1.284}, std::pair{-44.7, 44.7}, 0.05, -0.0055, 0.0456, Form::closed, ""},
        MeshCase{
            6, 148, 292, 0, std::pair{0.963, 1.154}, std::pair{-30.0, 30.0}, 0.05, -0.0055, 0.0456, Form::closed, ""},
        MeshCase{
            7, 96, 96, 0, std::pair{0.201, 0.261}, std::nullopt, 7.51, 0.0055, 0.0055, Form::flatFacingUp, "group1"},
        MeshCase{8, 92, 180, 0, std::nullopt, std::nullopt, 12.0, -1.4, 1.4, Form::closed, ""}),
    [] (const auto& info) { return "type" + std::to_string (info.param.type); });

// The blades lie within a degree of their azimuth (they have a thickness); the rest of the mirror:
TEST (SceneMeshes, BladeAtMinus45IsTheMirrorImageOfTheOneAtPlus45)
{
    // Mesh 2 must lie entirely at x > 0 and z < 0. With x negated and both lists sorted by (x, y,
    // z), it must equal mesh 3 exactly, so the mirroring must hold in float without rounding.
    const auto right = readOneGroup (SceneAssets::getMeshText (2));
    const auto left = readOneGroup (SceneAssets::getMeshText (3));
    auto mirrored = right->meshGroups[0]->mesh.positions;
    auto positions = left->meshGroups[0]->mesh.positions;
    for (auto& v : mirrored)
    {
        EXPECT_GT (v.x, 0.0f);
        EXPECT_LT (v.z, 0.0f);
        v.x = -v.x;
    }

    const auto byCoordinates = [] (const Vertex& a, const Vertex& b)
    { return std::tie (a.x, a.y, a.z) < std::tie (b.x, b.y, b.z); };
    std::sort (mirrored.begin(), mirrored.end(), byCoordinates);
    std::sort (positions.begin(), positions.end(), byCoordinates);
    ASSERT_EQ (mirrored.size(), positions.size());
    for (size_t i = 0; i < positions.size(); ++i)
    {
        EXPECT_EQ (mirrored[i].x, positions[i].x) << i;
        EXPECT_EQ (mirrored[i].y, positions[i].y) << i;
        EXPECT_EQ (mirrored[i].z, positions[i].z) << i;
    }
}

TEST (SceneMeshes, SphereIsAnIcosahedronWithEachEdgeCutInThree)
{
    const auto reader = readOneGroup (SceneAssets::getMeshText (8));
    const auto& mesh = reader->meshGroups[0]->mesh;

    // Every point lies on a sphere of radius 1.4.
    for (const auto& v : mesh.positions)
        EXPECT_NEAR (std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z), 1.4, 1e-5);

    // The icosahedron's twelve corners meet five triangles; every other point meets six.
    std::vector<int> valence (mesh.positions.size());
    // A vertex's valence here is the number of triangles that use it. Cutting each edge in three
    // gives 10 * 9 + 2 = 92 points and 20 * 9 = 180 triangles, which matches type 8's case.
    for (auto index : mesh.indices)
        ++valence[index];
    EXPECT_EQ (std::count (valence.begin(), valence.end(), 5), 12);
    EXPECT_EQ (std::count (valence.begin(), valence.end(), 6), 80);
}

TEST (SceneMeshes, TypesOutsideTheFigureHaveNoText)
{
    // Both neighbours of the valid range, -1 and numMeshTypes, must give empty text.
    EXPECT_TRUE (SceneAssets::getMeshText (-1).isEmpty());
    EXPECT_TRUE (SceneAssets::getMeshText (SceneAssets::numMeshTypes).isEmpty());
}

#ifdef DODARIR_SCENE_MESH_GENERATOR
TEST (SceneMeshGenerator, ReproducesTheCommittedFiles)
{
    // TemporaryFile only supplies a free path, and createDirectory makes the folder there.
    const juce::TemporaryFile tempDir;
    const auto dir = tempDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray{DODARIR_SCENE_MESH_GENERATOR, dir.getFullPathName()}));
    const auto output = generator.readAllProcessOutput();
    // Waits up to 60 seconds for the generator, and a nonzero exit prints its output.
    ASSERT_TRUE (generator.waitForProcessToFinish (60000));
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    for (int type = 0; type < SceneAssets::numMeshTypes; ++type)
    {
        const auto name = "SceneMesh" + juce::String (type) + ".obj";
        juce::MemoryBlock generated;
        ASSERT_TRUE (dir.getChildFile (name).loadFileAsData (generated)) << name;

        int size = 0;
        // The embedded resource name is the file name with '.' replaced by '_'.
        const auto* committed = BinaryData::getNamedResource (name.replaceCharacter ('.', '_').toRawUTF8(), size);
        ASSERT_NE (committed, nullptr) << name;
        ASSERT_EQ (generated.getSize(), static_cast<size_t> (size)) << name;
        EXPECT_EQ (std::memcmp (generated.getData(), committed, generated.getSize()), 0) << name;
        // getMeshText must give the very same text that the generator writes.
        EXPECT_EQ (SceneAssets::getMeshText (type), generated.toString()) << name;
    }
    dir.deleteRecursively();
}
#endif

//==============================================================================
TEST (SceneQuad, IsTwoTrianglesOverFourCornersWithTextureCoordinates)
{
    const auto reader = readOneGroup (SceneAssets::getQuadText());
    const auto& mesh = reader->meshGroups[0]->mesh;
    ASSERT_EQ (mesh.positions.size(), 4u);
    ASSERT_EQ (mesh.textureCoords.size(), 4u);
    EXPECT_TRUE (mesh.normals.empty());
    // Corners 1, 3, 4, 2 of the text, in the order the face first uses them.
    EXPECT_EQ (mesh.indices, (std::vector<juce::uint32>{0, 1, 2, 0, 2, 3}));

    struct Corner
    {
        float x, y, u, v;
    };
    // Top left (-1, 1) takes texture coordinate (0, 0), so v grows downward.
    const Corner expected[] = {{-1, 1, 0, 0}, {-1, -1, 0, 1}, {1, -1, 1, 1}, {1, 1, 1, 0}};
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ (mesh.positions[i].x, expected[i].x) << i;
        EXPECT_EQ (mesh.positions[i].y, expected[i].y) << i;
        EXPECT_EQ (mesh.positions[i].z, 0.0f) << i;
        EXPECT_EQ (mesh.textureCoords[i].u, expected[i].u) << i;
        EXPECT_EQ (mesh.textureCoords[i].v, expected[i].v) << i;
    }

    // Both triangles face the camera (+z), so they survive back-face culling.
    for (size_t t = 0; t < 2; ++t)
    {
        const auto* i = &mesh.indices[3 * t];
        // Trace for the first triangle: u = (0, -2, 0) and w = (2, -2, 0) give a z of 0 * -2 - (-2
        // * 2) = 4.
        EXPECT_GT (normalOf (mesh.positions[i[0]], mesh.positions[i[1]], mesh.positions[i[2]]).z, 0.0f) << t;
    }
}

//==============================================================================
namespace
{
struct Declaration
{
    const char* declaration;
    bool inVertex, inFragment;
};

// A line matches only when, after trimming its ends, it is exactly the declaration followed by
// ';'. Extra inner spaces or an initialiser therefore count as not declared.
bool declares (const juce::String& source, const juce::String& declaration)
{
    for (const auto& line : juce::StringArray::fromLines (source))
        if (line.trim() == declaration + ";")
            return true;
    return false;
}
} // namespace

TEST (SceneShaders, DeclareTheProgramInterface)
{
    const auto vertex = SceneAssets::getVertexShaderSource();
    const auto fragment = SceneAssets::getFragmentShaderSource();

    // Each line's presence is checked in both stages. A declaration in a stage that is not marked
    // for it fails just as a missing one does.
    const Declaration interface[] = {
        {"attribute vec4 position", true, false},
        {"attribute vec3 normal", true, false},
        {"attribute vec2 textureCoordIn", true, false},
        {"uniform mat4 projectionMatrix", true, false},
        {"uniform mat4 viewMatrix", true, false},
        {"uniform mat4 modelMatrix", true, false},
        {"uniform bool renderShadow", true, true},
        {"uniform bool renderSpeakers", true, true},
        {"uniform bool renderAmbisonic", true, true},
        {"uniform bool renderToOffScreen", false, true},
        {"uniform bool renderHandle", false, true},
        {"uniform bool renderSources", false, true},
        {"uniform sampler2D packedSourcesTexture", false, true},
        {"uniform sampler2D packedSpeakersTex", false, true},
        {"uniform float index", false, true},
        {"uniform vec2 uvOffset", false, true},
        {"uniform float uvScale", false, true},
        {"uniform float bloomPower", false, true},
        {"varying vec2 textureCoordOut", true, true},
        {"varying vec3 vNormal", true, true},
    };
    for (const auto& d : interface)
    {
        EXPECT_EQ (declares (vertex, d.declaration), d.inVertex) << d.declaration;
        EXPECT_EQ (declares (fragment, d.declaration), d.inFragment) << d.declaration;
    }

    // The translation for 1.50 contexts adds its own version line and output variable.
    EXPECT_FALSE (vertex.contains ("#version"));
    EXPECT_FALSE (fragment.contains ("#version"));
    EXPECT_TRUE (vertex.contains ("gl_Position"));
    EXPECT_TRUE (fragment.contains ("gl_FragColor"));
    // These are literal substrings, so any change of spacing in the shader breaks them.
    EXPECT_TRUE (fragment.contains ("(index+1.0)/24.0"));
    EXPECT_TRUE (fragment.contains ("textureColor.a < 0.2"));
    EXPECT_TRUE (fragment.contains ("st*uvScale+uvOffset"));
}
