/*
 * Checks how the mesh text reader turns "v", "vn", "vt" and "f" lines into groups of indexed
 * triangles, and how "g", "o", "mtllib" and "usemtl" lines name those groups and give them
 * materials. Each group's mesh holds only the vertices its faces use, numbered from 0 in the order
 * its corners first name them, with one vertex per distinct corner. Parameterised suites cover
 * face splitting and faces skipped for bad corners; other tests cover number parsing, random
 * input, and material libraries, which are written into a temporary folder beside an obj file
 * because library names are resolved against the reader's source file.
 */
#include "ui/scene/MeshTextReader.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <unistd.h>
#include <vector>

using namespace zozavodi;

namespace
{
using Indices = std::vector<juce::uint32>;

// Loading failures are recorded with EXPECT rather than ASSERT, so the reader is still returned
// and the caller's checks run.
std::unique_ptr<MeshTextReader> readText (const juce::String& text)
{
    auto reader = std::make_unique<MeshTextReader>();
    EXPECT_TRUE (reader->loadFromText (text).wasOk());
    return reader;
}

// Face lines number these from 1, so "f 1 2 3" names the first three.
const char* const threeVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\n";
const char* const fiveVertices = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv -1 1 0\n";

/** A folder of its own, removed at the end of the test. */
struct TemporaryFolder
{
    TemporaryFolder() { folder.createDirectory(); }
    ~TemporaryFolder() { folder.deleteRecursively(); }

    // Creates any missing parent folders first, so nested paths such as "inner/deeper/shape.obj"
    // can be written, and overwrites an existing file.
    juce::File write (const juce::String& relativePath, const juce::String& text) const
    {
        const auto file = folder.getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    // Named after the process: CTest runs each test in a process of its own, at the same time.
    const juce::File folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory)
            .getNonexistentChildFile ("MeshTextReaderTest_" + juce::String (static_cast<int> (getpid())), "");
};

// One face test: the text, the number of vertices the group's mesh should end with, and its
// expected triangle indices; the label names the test instance.
struct FaceCase
{
    const char* label;
    juce::String text;
    size_t positions;
    Indices indices;
};

class MeshTextFaces : public ::testing::TestWithParam<FaceCase>
{
};
} // namespace

TEST_P (MeshTextFaces, SplitsFacesIntoIndexedTriangles)
{
    const auto& c = GetParam();
    const auto reader = readText (c.text);
    // None of the texts has a group line, yet their faces still form one group.
    ASSERT_EQ (reader->meshGroups.size(), 1);
    const auto& mesh = reader->meshGroups[0]->mesh;
    EXPECT_EQ (mesh.positions.size(), c.positions);
    EXPECT_EQ (mesh.indices, c.indices);
    for (auto index : mesh.indices)
        EXPECT_LT (index, mesh.positions.size());
}

// Quads and pentagons fan from their first corner: "f 1 2 3 4" gives (0,1,2) and (0,2,3). Vertices
// are numbered by first use, so in "f 5 4 3 2 1" file vertex 5 becomes index 0. A repeated corner
// reuses its vertex ("f 3 4 1" after "f 1 2 3" adds only vertex 4), a face of two corners adds
// nothing, and "v1 2 3" or "vx" without a separating space is no vertex line, else "f 1 2 3" would
// name it.
INSTANTIATE_TEST_SUITE_P (
    Cases,
    MeshTextFaces,
    ::testing::Values (
        FaceCase{"triangle", juce::String (threeVertices) + "f 1 2 3\n", 3, {0, 1, 2}},
        FaceCase{"quadIsAFanOfTwo", juce::String (fiveVertices) + "f 1 2 3 4\n", 4, {0, 1, 2, 0, 2, 3}},
        FaceCase{
            "pentagonIsAFanOfThree", juce::String (fiveVertices) + "f 5 4 3 2 1\n", 5, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
        FaceCase{
            "repeatedCornerReusesItsVertex", juce::String (fiveVertices) + "f 1 2 3\nf 3 4 1\n", 4, {0, 1, 2, 2, 3, 0}},
        FaceCase{"degenerateTriangleKept", juce::String (threeVertices) + "f 1 2 2\n", 2, {0, 1, 1}},
        FaceCase{"twoCornersAddNothing", juce::String (threeVertices) + "f 1 2\nf 1 2 3\n", 3, {0, 1, 2}},
        FaceCase{
            "tabsCarriageReturnsAndIndent", "v 0 0 0\r\n\tv\t1 0 0\r\n  v 1 1 0\r\n\t f\t3\t2  1 \r\n", 3, {0, 1, 2}},
        FaceCase{"trailingWhiteSpaceIsNoCorner", juce::String (threeVertices) + "f 1 2 3   \t\n", 3, {0, 1, 2}},
        FaceCase{"facesMayPrecedeTheirVerticesInAGroup", juce::String ("f 1 2 3\n") + threeVertices, 3, {0, 1, 2}},
        FaceCase{"commentsBlankLinesAndOtherKeywordsIgnored",
                 juce::String ("# v 9 9 9\n\ns off\nvx 1 2 3\nv1 2 3\nl 1 2\n") + threeVertices + "f 1 2 3\n",
                 3,
                 {0, 1, 2}}),
    [] (const auto& info) { return std::string (info.param.label); });

TEST (MeshTextReader, EachGroupCopiesTheVerticesItUses)
{
    // The second group's face "f 3 4 5" uses file vertices 3 to 5, which it stores again under its
    // own indices 0 to 2.
    const auto reader = readText (juce::String (fiveVertices) + "g first\nf 1 2 3\ng second\nf 3 4 5\n");
    ASSERT_EQ (reader->meshGroups.size(), 2);
    EXPECT_EQ (reader->meshGroups[0]->name, "first");
    EXPECT_EQ (reader->meshGroups[1]->name, "second");

    const auto& second = reader->meshGroups[1]->mesh;
    ASSERT_EQ (second.positions.size(), 3u);
    EXPECT_EQ (second.indices, (Indices{0, 1, 2}));
    EXPECT_EQ (second.positions[0].x, 1.0f); // "v 1 1 0", shared with the first group
    EXPECT_EQ (second.positions[0].y, 1.0f);
    EXPECT_EQ (second.positions[2].x, -1.0f);
}

TEST (MeshTextReader, CornerFormsFillOnlyWhatTheySupply)
{
    const juce::String attributes =
        juce::String (threeVertices) + "vn 0 0 1\nvn 0 1 0\nvt 0.25 0.75\nvt 0.5 0.125\nvt 1 1\n";

    // "p//n" gives a normal, "p/t" a texture coordinate and "p/t/n" both; each stored vertex takes
    // the attributes of the corner that made it, so normals[0] is normal 2, (0 1 0), for corner
    // "1//2".
    const auto withNormals = readText (attributes + "f 1//2 2//2 3//1\n");
    const auto& n = withNormals->meshGroups[0]->mesh;
    EXPECT_EQ (n.positions.size(), 3u);
    ASSERT_EQ (n.normals.size(), 3u);
    EXPECT_TRUE (n.textureCoords.empty());
    EXPECT_EQ (n.normals[0].y, 1.0f);
    EXPECT_EQ (n.normals[2].z, 1.0f);

    const auto withTexture = readText (attributes + "f 1/3 2/2 3/1\n");
    const auto& t = withTexture->meshGroups[0]->mesh;
    EXPECT_TRUE (t.normals.empty());
    ASSERT_EQ (t.textureCoords.size(), 3u);
    // Corner "2/2" picks the second texture line, (0.5, 0.125), and corner "3/1" the first, whose
    // u is 0.25.
    EXPECT_EQ (t.textureCoords[1].v, 0.125f);
    EXPECT_EQ (t.textureCoords[2].u, 0.25f);

    const auto withAll = readText (attributes + "f 1/1/1 2/2/2 3/3/1\n");
    const auto& a = withAll->meshGroups[0]->mesh;
    EXPECT_EQ (a.normals.size(), 3u);
    EXPECT_EQ (a.textureCoords.size(), 3u);
    EXPECT_EQ (a.normals[1].y, 1.0f);
    EXPECT_EQ (a.textureCoords[0].u, 0.25f);
}

TEST (MeshTextReader, TheSamePositionWithAnotherNormalIsAnotherVertex)
{
    const auto reader =
        readText (juce::String (fiveVertices) + "vn 0 0 1\nvn 0 0 -1\nf 1//1 2//1 3//1\nf 1//2 3//2 4//2\n");
    const auto& mesh = reader->meshGroups[0]->mesh;
    // File vertices 1 and 3 appear with normal 1 and again with normal 2, so each pairing is its
    // own vertex: six in all, none shared.
    EXPECT_EQ (mesh.positions.size(), 6u);
    EXPECT_EQ (mesh.indices, (Indices{0, 1, 2, 3, 4, 5}));
}

TEST (MeshTextReader, OneFaceBlockBetweenGroupLinesIsOneGroupNamedByTheLastLineBeforeIt)
{
    // Only the group line nearest before the faces counts: the nameless "g" and the vertex lines
    // before "g group1" make no group of their own.
    const auto named = readText (juce::String ("# header\ng\n") + threeVertices + "g group1\nf 1 2 3\n");
    ASSERT_EQ (named->meshGroups.size(), 1);
    EXPECT_EQ (named->meshGroups[0]->name, "group1");

    const auto bare = readText (juce::String ("g before\n") + threeVertices + "g\nf 1 2 3\n");
    ASSERT_EQ (bare->meshGroups.size(), 1);
    // A bare "g" after a named one leaves the group name empty.
    EXPECT_EQ (bare->meshGroups[0]->name, "");

    const auto object = readText (juce::String (threeVertices) + "o  body \t extra\nf 1 2 3\n");
    // Of an "o" line only the first word, trimmed, is the name.
    EXPECT_EQ (object->meshGroups[0]->name, "body");

    // Vertices without faces give no group at all.
    EXPECT_EQ (readText (threeVertices)->meshGroups.size(), 0);
}

TEST (MeshTextReader, NewTextReplacesGroupsWhileReadMeshTextAppends)
{
    MeshTextReader reader;
    const auto text = juce::String (threeVertices) + "f 1 2 3\n";
    // A second loadFromText replaces the first one's groups, so one remains.
    reader.loadFromText (text);
    reader.loadFromText (text);
    EXPECT_EQ (reader.meshGroups.size(), 1);

    EXPECT_TRUE (reader.readMeshText (juce::StringArray::fromLines (text)).wasOk());
    EXPECT_EQ (reader.meshGroups.size(), 2);
}

//==============================================================================
struct BadFaceCase
{
    const char* label;
    const char* face;
};

class MeshTextBadFaces : public ::testing::TestWithParam<BadFaceCase>
{
};

// A corner that names no "v" line skips its whole face; the faces around it stay.
TEST_P (MeshTextBadFaces, AreSkippedWhole)
{
    // The bad face sits between two good ones; "f 3 4 5" reuses vertex 3 as index 2 and adds 4 and
    // 5 as 3 and 4, so the expected list shows the bad face added no indices.
    const auto text = juce::String (fiveVertices) + "f 1 2 3\n" + GetParam().face + "\nf 3 4 5\n";
    const auto reader = readText (text);
    ASSERT_EQ (reader->meshGroups.size(), 1);
    const auto& mesh = reader->meshGroups[0]->mesh;
    EXPECT_EQ (mesh.indices, (Indices{0, 1, 2, 2, 3, 4}));
    EXPECT_EQ (mesh.positions.size(), 5u);
}

// Negative indices are rejected here, not read as counts back from the last vertex; so are 0,
// indices past the fifth vertex, values outside the int range, words, empty corners, corners with
// nothing before the slash, and bare signs.
INSTANTIATE_TEST_SUITE_P (Cases,
                          MeshTextBadFaces,
                          ::testing::Values (BadFaceCase{"zero", "f 0 1 2"},
                                             BadFaceCase{"negative", "f -1 -2 -3"},
                                             BadFaceCase{"oneNegativeCornerInAQuad", "f 1 2 -1 4"},
                                             BadFaceCase{"beyondTheList", "f 1 2 6"},
                                             BadFaceCase{"farBeyond", "f 1 2 2147483647"},
                                             BadFaceCase{"overflowing", "f 1 2 99999999999999999999999999"},
                                             BadFaceCase{"belowIntRange", "f 1 2 -2147483649"},
                                             BadFaceCase{"notNumbers", "f a b c"},
                                             BadFaceCase{"emptyCornersBetweenSlashes", "f / // ///"},
                                             BadFaceCase{"slashWithoutVertex", "f /1 /2 /3"},
                                             BadFaceCase{"signOnly", "f - + -"}),
                          [] (const auto& info) { return std::string (info.param.label); });

TEST (MeshTextReader, OutOfRangeNormalAndTextureIndicesAddNoAttribute)
{
    // Texture indices 9 and 0 and normal indices −4 and 7 name nothing, so only corner 2's normal
    // is stored and no texture coordinate; the face itself is kept since its positions are valid.
    const auto reader = readText (juce::String (threeVertices) + "vn 0 0 1\nvt 0 0\nf 1/9/-4 2/0/1 3//7\n");
    const auto& mesh = reader->meshGroups[0]->mesh;
    EXPECT_EQ (mesh.indices, (Indices{0, 1, 2}));
    EXPECT_EQ (mesh.normals.size(), 1u);
    EXPECT_TRUE (mesh.textureCoords.empty());
}

TEST (MeshTextReader, MissingAndNonFiniteNumbersReadAsZeroAndKeepTheNumbering)
{
    // The first two lines hold NaN, infinities and values too large or too small for a float,
    // which read as 0; a bare "v" gives (0, 0, 0) and "x" reads as 0, yet every line still counts,
    // so "f 3 4 5" names the bare line and the two after it.
    const auto reader = readText ("v nan inf -inf\n"
                                  "v 1e999999999999999 -1e40 1e-99999999999\n"
                                  "v\n"
                                  "v 2 x 3\n"
                                  "v 1.5e1 -.25 +7\n"
                                  "f 1 2 3\nf 3 4 5\n");
    const auto& mesh = reader->meshGroups[0]->mesh;
    ASSERT_EQ (mesh.positions.size(), 5u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (mesh.positions[i].x, 0.0f) << i;
        EXPECT_EQ (mesh.positions[i].y, 0.0f) << i;
        EXPECT_EQ (mesh.positions[i].z, 0.0f) << i;
    }
    EXPECT_EQ (mesh.positions[3].x, 2.0f);
    EXPECT_EQ (mesh.positions[3].y, 0.0f);
    // 1.5e1 reads as 15, and a leading dot and a plus sign are accepted.
    EXPECT_EQ (mesh.positions[4].x, 15.0f);
    EXPECT_EQ (mesh.positions[4].y, -0.25f);
    EXPECT_EQ (mesh.positions[4].z, 7.0f);
}

// Random lines made of the characters the format uses: whatever comes out stays inside its mesh.
TEST (MeshTextReader, ArbitraryLinesNeverIndexOutsideTheMesh)
{
    // A fixed seed makes each round's text the same on every run, so a failure printed below can
    // be reproduced.
    std::mt19937 random (20240611u);
    const juce::String alphabet = "vfgnt/ -+.e0123456789naif\t#";
    // Lines hold 0 to 24 characters drawn from the alphabet.
    std::uniform_int_distribution<int> pick (0, alphabet.length() - 1), length (0, 24);

    for (int round = 0; round < 200; ++round)
    {
        // Each round starts from five valid vertices so some faces can succeed.
        juce::String text = fiveVertices;
        for (int line = 0; line < 60; ++line)
        {
            juce::String s;
            for (int i = length (random); --i >= 0;)
                s << juce::String::charToString (alphabet[pick (random)]);
            text << s << "\n";
        }

        const auto reader = readText (text);
        for (const auto* group : reader->meshGroups)
        {
            const auto& mesh = group->mesh;
            // Indices come in whole triangles, and no attribute list outgrows the positions.
            EXPECT_EQ (mesh.indices.size() % 3, 0u);
            EXPECT_LE (mesh.normals.size(), mesh.positions.size());
            EXPECT_LE (mesh.textureCoords.size(), mesh.positions.size());
            for (auto index : mesh.indices)
                ASSERT_LT (index, mesh.positions.size()) << text;
            for (const auto& p : mesh.positions)
                ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y) && std::isfinite (p.z)) << text;
        }
    }
}

//==============================================================================
TEST (MeshTextMaterials, LibraryFieldsAndDuplicateNames)
{
    TemporaryFolder temp;
    temp.write ("look.mtl",
                "# materials\n"
                "newmtl paint\n"
                "Kd 1 0 0\n"
                "newmtl chrome\n"
                "  Ka 0.1 0.2 0.3\n"
                "Kd 0.5 0.5 0.5\n"
                "Ks 1 1 1\n"
                "Kt 0.25 0 0\n"
                "Ke 0 0.5 0\n"
                "Ns 96\n"
                "Ni 1.45\n"
                "map_Ka amb.png\n"
                "map_Kd  diffuse map.png \n"
                "map_Ks spec.png\n"
                "map_Ns shine.png\n"
                "illum\t 2\n"
                "Tr 0.5 ignored\n"
                "lonely\n"
                "newmtl paint\n"
                "Kd 0 0 1\n");
    // "mtllib" names the library by a bare file name, found in the obj file's folder.
    const auto objFile = temp.write ("shape.obj",
                                     juce::String ("mtllib look.mtl\n") + fiveVertices +
                                         "g a\nusemtl paint\nf 1 2 3\n"
                                         "g b\nusemtl chrome\nusemtl unknown\nf 3 4 5\n"
                                         "g c\nf 1 3 5\n");

    MeshTextReader reader;
    ASSERT_TRUE (reader.load (objFile).wasOk());
    ASSERT_EQ (reader.meshGroups.size(), 3);

    // The later "paint" wins; it carries chrome's other fields over.
    const auto& paint = reader.meshGroups[0]->material;
    EXPECT_EQ (paint.name, "paint");
    EXPECT_EQ (paint.diffuse.z, 1.0f);
    EXPECT_EQ (paint.diffuse.x, 0.0f);
    EXPECT_EQ (paint.shininess, 96.0f);

    // An unknown name keeps the material selected before it.
    const auto& chrome = reader.meshGroups[1]->material;
    EXPECT_EQ (chrome.name, "chrome");
    EXPECT_EQ (chrome.ambient.y, 0.2f);
    EXPECT_EQ (chrome.diffuse.x, 0.5f);
    EXPECT_EQ (chrome.specular.z, 1.0f);
    EXPECT_EQ (chrome.transmittance.x, 0.25f);
    EXPECT_EQ (chrome.emission.y, 0.5f);
    EXPECT_EQ (chrome.shininess, 96.0f);
    EXPECT_FLOAT_EQ (chrome.refractiveIndex, 1.45f);
    EXPECT_EQ (chrome.ambientTextureMap, "amb.png");
    // The map value is the rest of the line, trimmed, so the space inside "diffuse map.png" stays.
    EXPECT_EQ (chrome.diffuseTextureMap, "diffuse map.png");
    EXPECT_EQ (chrome.specularTextureMap, "spec.png");
    EXPECT_EQ (chrome.shininessTextureMap, "shine.png");
    // Unlisted keywords are stored as extra parameters and looked up here in another case, as
    // StringPairArray ignores case by default; "Tr" keeps only its first value word, and "lonely",
    // with no value, is not stored.
    EXPECT_EQ (chrome.parameters["ILLUM"], "2");
    EXPECT_EQ (chrome.parameters["tr"], "0.5");
    EXPECT_FALSE (chrome.parameters.containsKey ("lonely"));

    // A group after the last "usemtl" keeps that material.
    EXPECT_EQ (reader.meshGroups[2]->material.name, "chrome");
}

TEST (MeshTextMaterials, OneNewmtlGivesTheDefaultAndTheNamedMaterial)
{
    TemporaryFolder temp;
    MeshTextReader reader;
    // The library name is resolved against sourceFile's folder, so the source must point into the
    // temporary folder.
    reader.sourceFile = temp.write ("a.obj", "");
    temp.write ("one.mtl", "Kd 1 1 1\nnewmtl only\nKa 0.5 0.5 0.5\n");

    // readMaterialLibrary adds to the vector it is given; here it already holds one default
    // material.
    std::vector<MeshTextReader::Material> materials{MeshTextReader::Material{}};
    ASSERT_TRUE (reader.readMaterialLibrary (materials, "one.mtl").wasOk());
    ASSERT_EQ (materials.size(), 2u);
    EXPECT_EQ (materials[0].name, "");
    // "Kd 1 1 1" before any newmtl changes the material already present, and "newmtl only" starts
    // with its fields, so both have diffuse 1 but only the new one has ambient 0.5.
    EXPECT_EQ (materials[0].diffuse.x, 1.0f);
    EXPECT_EQ (materials[0].ambient.x, 0.0f);
    EXPECT_EQ (materials[1].name, "only");
    EXPECT_EQ (materials[1].diffuse.x, 1.0f);
    EXPECT_EQ (materials[1].ambient.x, 0.5f);

    const MeshTextReader::Material defaults;
    EXPECT_EQ (defaults.shininess, 1.0f);
    EXPECT_EQ (defaults.refractiveIndex, 0.0f);
}

TEST (MeshTextMaterials, MissingLibraryFailsAndReadingGoesOn)
{
    TemporaryFolder temp;
    const auto objFile =
        temp.write ("shape.obj", juce::String ("mtllib gone.mtl\nusemtl x\n") + threeVertices + "f 1 2 3\n");
    MeshTextReader reader;
    ASSERT_TRUE (reader.load (objFile).wasOk());
    ASSERT_EQ (reader.meshGroups.size(), 1);
    // "usemtl x" names nothing that was loaded, so the group keeps the default, unnamed material;
    // the faces are read anyway.
    EXPECT_EQ (reader.meshGroups[0]->material.name, "");
    EXPECT_EQ (reader.meshGroups[0]->mesh.indices.size(), 3u);

    std::vector<MeshTextReader::Material> materials (2);
    const auto result = reader.readMaterialLibrary (materials, "gone.mtl");
    EXPECT_EQ (result.getErrorMessage(), "Cannot open file: gone.mtl");
    EXPECT_EQ (materials.size(), 2u);

    // load reports a missing file and a folder alike, naming the full path.
    EXPECT_EQ (reader.load (temp.folder.getChildFile ("none.obj")).getErrorMessage(),
               "Cannot open file: " + temp.folder.getChildFile ("none.obj").getFullPathName());
    EXPECT_EQ (reader.load (temp.folder).getErrorMessage(), "Cannot open file: " + temp.folder.getFullPathName());
}

// Every one of these names a file that exists (or could) outside the mesh file's folder.
TEST (MeshTextMaterials, LibraryNamesCannotLeaveTheSourceFolder)
{
    TemporaryFolder temp;
    const juce::String library = "newmtl outside\n";
    temp.write ("escape.mtl", library);
    temp.write ("inner/sub.mtl", library);
    const auto source = temp.write ("inner/deeper/shape.obj", "");
    temp.write ("inner/deeper/here.mtl", library);

    MeshTextReader reader;
    reader.sourceFile = source;
    // Parent steps, "." and "..", backslashes, "~" forms, the empty name and an absolute path all
    // fail, and so do "./here.mtl" and "sub/../here.mtl", though both would lead to a file inside
    // the folder; the error echoes the name as given.
    const juce::StringArray names{"../../escape.mtl",
                                  "..",
                                  ".",
                                  "../sub.mtl",
                                  "..\\sub.mtl",
                                  "./here.mtl",
                                  "sub/../here.mtl",
                                  "~",
                                  "~/escape.mtl",
                                  "~root",
                                  "",
                                  temp.folder.getChildFile ("escape.mtl").getFullPathName()};
    for (const auto& name : names)
    {
        std::vector<MeshTextReader::Material> materials;
        EXPECT_EQ (reader.readMaterialLibrary (materials, name).getErrorMessage(), "Cannot open file: " + name) << name;
        EXPECT_TRUE (materials.empty()) << name;
    }

    std::vector<MeshTextReader::Material> materials;
    EXPECT_TRUE (reader.readMaterialLibrary (materials, "here.mtl").wasOk());
    // The plain name is read, and from an empty vector a library with one newmtl still yields two
    // materials.
    EXPECT_EQ (materials.size(), 2u);
}

TEST (MeshTextMaterials, TextFromMemoryOpensNoLibrary)
{
    TemporaryFolder temp;
    temp.write ("lib.mtl", "newmtl found\n");

    MeshTextReader reader;
    reader.sourceFile = temp.folder.getChildFile ("shape.obj");
    reader.loadFromText (juce::String ("mtllib lib.mtl\nusemtl found\n") + threeVertices + "f 1 2 3\n");
    // loadFromText clears sourceFile, so "mtllib lib.mtl" has no folder to look in and "usemtl
    // found" finds nothing.
    EXPECT_EQ (reader.sourceFile, juce::File());
    EXPECT_EQ (reader.meshGroups[0]->material.name, "");

    std::vector<MeshTextReader::Material> materials;
    // With sourceFile cleared, a later library read fails too.
    EXPECT_EQ (reader.readMaterialLibrary (materials, "lib.mtl").getErrorMessage(), "Cannot open file: lib.mtl");
}
