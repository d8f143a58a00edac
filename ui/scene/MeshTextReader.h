#pragma once

#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

namespace zozavodi
{
/** Reads mesh texts in a subset of the Wavefront OBJ format ("v", "vn", "vt", "f", "g", "o",
    "usemtl", "mtllib"), with material files in a subset of MTL, into indexed triangle meshes:
    one mesh group per face group of the text.

    Malformed input never reads out of bounds: a face with a corner whose vertex index is not one
    of the text's "v" lines is skipped whole, a number that is missing or not finite reads as 0,
    and a material library is only ever looked up among the source file's siblings.

    Keeps no shared state: any thread may use its own reader, one text at a time. */
class MeshTextReader
{
public:
    struct Vertex
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };

    struct TextureCoordinate
    {
        float u = 0.0f, v = 0.0f;
    };

    /** Normals and texture coordinates run parallel to positions only when every corner of the
        group supplied them. */
    struct Mesh
    {
        std::vector<Vertex> positions;
        std::vector<Vertex> normals;
        std::vector<TextureCoordinate> textureCoords;
        std::vector<juce::uint32> indices; // three per triangle, into positions
    };

    struct Material
    {
        juce::String name;
        Vertex ambient, diffuse, specular, transmittance, emission;
        float shininess = 1.0f;
        float refractiveIndex = 0.0f;
        juce::String ambientTextureMap, diffuseTextureMap, specularTextureMap, shininessTextureMap;
        juce::StringPairArray parameters{true}; // every other line of two or more tokens
    };

    struct MeshGroup
    {
        juce::String name;
        Mesh mesh;
        Material material;
    };

    /** Zero-based indices of one face corner; -1 where the corner has none. */
    struct IndexTriple
    {
        int vertexIndex = -1, textureIndex = -1, normalIndex = -1;

        bool operator<(const IndexTriple& other) const noexcept
        {
            return std::tie (vertexIndex, textureIndex, normalIndex) <
                   std::tie (other.vertexIndex, other.textureIndex, other.normalIndex);
        }
    };

    /** The corners of an "f" line (forms v, v/t, v/t/n and v//n, counted from 1). */
    struct Face
    {
        explicit Face (juce::String::CharPointerType text);

        std::vector<IndexTriple> triples;
    };

    /** Empties meshGroups, remembers the file (its folder holds the material libraries) and reads
        it. Fails only when the file cannot be read. */
    juce::Result load (const juce::File& file);

    /** Empties meshGroups, forgets any source file (so no material library can be opened) and
        reads the text. Always succeeds. */
    juce::Result loadFromText (const juce::String& text);

    /** Appends the mesh groups of a text given as lines. Always succeeds: lines it does not
        understand are skipped. */
    juce::Result readMeshText (const juce::StringArray& lines);

    /** Replaces materials with those of the named file in sourceFile's folder. The name must be a
        plain file name there: anything else, or a reader without a source file, gives the failure
        "Cannot open file: " + fileName and leaves materials as they were. */
    juce::Result readMaterialLibrary (std::vector<Material>& materials, const juce::String& fileName) const;

    juce::OwnedArray<MeshGroup> meshGroups;
    juce::File sourceFile;

private:
    using IndexMap = std::map<IndexTriple, juce::uint32>;

    static std::unique_ptr<MeshGroup> buildFaceGroup (const Mesh& allMesh,
                                                      const std::vector<Face>& faces,
                                                      const Material& material,
                                                      const juce::String& name);
    static void appendFaceTriangles (const Face& face, Mesh& mesh, const Mesh& allMesh, IndexMap& indexMap);
    static bool consumeKeyword (juce::String::CharPointerType& cursor, const char* keyword) noexcept;
    static float readNumber (juce::String::CharPointerType& cursor) noexcept;
    static Vertex readVector3 (juce::String::CharPointerType cursor) noexcept;
    static TextureCoordinate readVector2 (juce::String::CharPointerType cursor) noexcept;
};
} // namespace zozavodi
