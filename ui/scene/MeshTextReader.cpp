/*
 * Parses OBJ-style mesh text line by line into indexed triangle groups. readMeshText pools every
 * "v", "vn" and "vt" line into one shared Mesh and queues "f" lines as parsed corner lists. Each
 * "g" or "o" line, and the end of the text, turns that queue into a MeshGroup through
 * buildFaceGroup, which fans each face into triangles and merges repeated corners through a map
 * local to that group. Materials come from "mtllib" files beside the source file and are picked by
 * "usemtl"; the material current when a group closes is copied into it.
 */
#include "ui/scene/MeshTextReader.h"

#include <cmath>
#include <limits>

namespace zozavodi
{
namespace
{
    using Cursor = juce::String::CharPointerType;

    // The terminating zero is where the char pointer stops at the end of a line, so a corner ends
    // there or at whitespace.
    bool isCornerEnd (juce::juce_wchar c) noexcept
    {
        return c == 0 || juce::CharacterFunctions::isWhitespace (c);
    }

    /** A decimal integer with an optional sign, minus one (indices count from 1 in the text).
        Digits beyond any sensible size saturate instead of overflowing; no digits at all reads as
        0, as atoi would, so the index is -1. */
    int readOneBasedIndex (Cursor& cursor) noexcept
    {
        // Once the value reaches 2^40, further digits are consumed but not added; 2^40 * 10 + 9
        // still fits in int64. Example: "99999999999999" stops growing at 9999999999999, gives
        // index 9999999999998 and clamps to INT_MAX, which no list can hold.
        constexpr juce::int64 saturation = juce::int64 (1) << 40;
        auto p = cursor;
        const bool negative = *p == '-';
        if (*p == '-' || *p == '+')
            ++p;

        juce::int64 value = 0;
        while (p.isDigit())
        {
            if (value < saturation)
                value = value * 10 + static_cast<juce::int64> (*p - '0');
            ++p;
        }
        cursor = p;

        // Example: "3" gives 2, "-2" gives -3, no digits gives -1; every negative result later
        // fails isWithin.
        const auto index = (negative ? -value : value) - 1;
        return static_cast<int> (
            juce::jlimit<juce::int64> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), index));
    }

    // Drops junk left in an index field, e.g. "5x/2" stops at the slash.
    void skipToSlashOrCornerEnd (Cursor& cursor) noexcept
    {
        while (*cursor != '/' && ! isCornerEnd (*cursor))
            ++cursor;
    }

    /** Moves past a number and answers true when its exponent has more than six significant
        digits; otherwise leaves the cursor and answers false. */
    bool hasOversizedExponent (Cursor& cursor) noexcept
    {
        auto p = cursor;
        if (*p == '-' || *p == '+')
            ++p;

        bool hasDigits = false;
        for (; p.isDigit(); ++p)
            hasDigits = true;
        if (*p == '.')
            for (++p; p.isDigit(); ++p)
                hasDigits = true;

        // Without mantissa digits or an 'e', the text is left for readDoubleValue unchanged.
        if (! hasDigits || (*p != 'e' && *p != 'E'))
            return false;

        ++p;
        if (*p == '-' || *p == '+')
            ++p;
        // Leading zeros do not count, so "1e0000005" has one significant exponent digit and is
        // parsed normally.
        while (*p == '0')
            ++p;

        int exponentDigits = 0;
        for (; p.isDigit(); ++p)
            ++exponentDigits;

        // Example: "1e1234567" has seven exponent digits, so the cursor moves past the whole token
        // and readNumber returns 0.
        if (exponentDigits <= 6)
            return false;

        cursor = p;
        return true;
    }

    template <typename Element> bool isWithin (int index, const std::vector<Element>& list) noexcept
    {
        return index >= 0 && static_cast<size_t> (index) < list.size();
    }

    /** Material libraries are read only from the mesh file's own folder: the name must not be able
        to reach anywhere else (no separators, no "." or "..", no home-folder shorthand). */
    bool isPlainFileName (const juce::String& name)
    {
        // Only the name is checked here; readMaterialLibrary also compares the resolved parent
        // folder.
        return name.isNotEmpty() && ! name.containsAnyOf ("/\\") && name != "." && name != ".." &&
               ! name.startsWithChar ('~');
    }

    juce::StringArray splitAtSpacesAndTabs (const juce::String& text)
    {
        // Runs of spaces or tabs yield empty tokens, which are removed so index 0 is the first
        // real word.
        auto tokens = juce::StringArray::fromTokens (text, " \t", "");
        tokens.removeEmptyStrings();
        return tokens;
    }
} // namespace

MeshTextReader::Face::Face (Cursor text)
{
    for (;;)
    {
        // Each pass reads one corner token.
        text = text.findEndOfWhitespace();
        if (text.isEmpty())
            break; // trailing white space is not a corner

        IndexTriple triple;
        triple.vertexIndex = readOneBasedIndex (text);
        skipToSlashOrCornerEnd (text);

        // "v" alone skips both branches; "v//n" takes the double-slash branch; "v/t" and "v/t/n"
        // take the other.
        if (*text == '/')
        {
            ++text;
            if (*text == '/')
            {
                ++text;
                triple.normalIndex = readOneBasedIndex (text);
            }
            else
            {
                triple.textureIndex = readOneBasedIndex (text);
                skipToSlashOrCornerEnd (text);
                if (*text == '/')
                {
                    ++text;
                    triple.normalIndex = readOneBasedIndex (text);
                }
            }
        }

        // Discards the rest of the token, such as a fourth slash field, so the next pass starts at
        // whitespace.
        while (! isCornerEnd (*text))
            ++text;

        // A corner is kept even with index -1; appendFaceTriangles then drops the whole face.
        triples.push_back (triple);
    }
}

juce::Result MeshTextReader::load (const juce::File& file)
{
    meshGroups.clear();
    sourceFile = file;

    juce::FileInputStream stream (file);
    // meshGroups is already empty when this fails, so a failed load leaves no groups from an
    // earlier one.
    if (! file.existsAsFile() || stream.failedToOpen())
        return juce::Result::fail ("Cannot open file: " + file.getFullPathName());

    juce::StringArray lines;
    lines.addLines (stream.readEntireStreamAsString());
    return readMeshText (lines);
}

juce::Result MeshTextReader::loadFromText (const juce::String& text)
{
    meshGroups.clear();
    sourceFile = juce::File();

    juce::StringArray lines;
    lines.addLines (text);
    return readMeshText (lines);
}

juce::Result MeshTextReader::readMeshText (const juce::StringArray& lines)
{
    Mesh allMesh;
    std::vector<Face> pendingFaces;
    std::vector<Material> knownMaterials;
    Material currentMaterial;
    juce::String currentName;

    // A group takes the material and name current when it closes, so a "usemtl" between faces and
    // the next "g" or "o" applies to every face queued before it.
    const auto closeFaceGroup = [&]
    {
        if (auto group = buildFaceGroup (allMesh, pendingFaces, currentMaterial, currentName))
            meshGroups.add (group.release());
        pendingFaces.clear();
    };

    for (const auto& line : lines)
    {
        auto cursor = line.getCharPointer().findEndOfWhitespace();

        // consumeKeyword needs whitespace or the end after the keyword, so "v" does not match a
        // "vn" or "vt" line.
        if (consumeKeyword (cursor, "v"))
        {
            allMesh.positions.push_back (readVector3 (cursor));
        }
        else if (consumeKeyword (cursor, "vn"))
        {
            allMesh.normals.push_back (readVector3 (cursor));
        }
        else if (consumeKeyword (cursor, "vt"))
        {
            allMesh.textureCoords.push_back (readVector2 (cursor));
        }
        else if (consumeKeyword (cursor, "f"))
        {
            // Only the corner text is parsed now; indices are checked when the group closes,
            // against every "v" line read up to then, including ones after this face.
            pendingFaces.emplace_back (cursor);
        }
        else if (consumeKeyword (cursor, "usemtl"))
        {
            const auto name = juce::String (cursor).trim();
            // Searching from the back takes the last material of that name; an unknown name keeps
            // the current material.
            for (auto it = knownMaterials.rbegin(); it != knownMaterials.rend(); ++it)
            {
                if (it->name == name)
                {
                    currentMaterial = *it;
                    break;
                }
            }
        }
        else if (consumeKeyword (cursor, "mtllib"))
        {
            // A library that cannot be read leaves the materials as they were.
            readMaterialLibrary (knownMaterials, juce::String (cursor).trim());
        }
        else if (consumeKeyword (cursor, "g") || consumeKeyword (cursor, "o"))
        {
            // "g" and "o" both end the current group; an empty rest of line names the next group
            // with an empty string, since StringArray answers an empty string for index 0 of no
            // tokens.
            closeFaceGroup();
            currentName = splitAtSpacesAndTabs (juce::String (cursor))[0];
        }
    }

    // Faces after the last "g" or "o" form the final group.
    closeFaceGroup();
    return juce::Result::ok();
}

juce::Result MeshTextReader::readMaterialLibrary (std::vector<Material>& materials, const juce::String& fileName) const
{
    const auto failure = juce::Result::fail ("Cannot open file: " + fileName);
    // An empty sourceFile, as after loadFromText, has no folder to look in.
    if (sourceFile == juce::File() || ! isPlainFileName (fileName))
        return failure;

    const auto folder = sourceFile.getParentDirectory();
    const auto file = folder.getChildFile (fileName);
    // Comparing the resolved file's parent with the folder confirms it lies directly inside that
    // folder.
    if (file.getParentDirectory() != folder || ! file.existsAsFile())
        return failure;

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return failure;

    juce::StringArray lines;
    lines.addLines (stream.readEntireStreamAsString());
    // Cleared only after the file has opened, so every earlier failure keeps the old materials.
    materials.clear();
    Material material;

    for (const auto& line : lines)
    {
        auto cursor = line.getCharPointer().findEndOfWhitespace();

        if (consumeKeyword (cursor, "newmtl"))
        {
            // The fields carry over to the next material, so the first "newmtl" stores the
            // default, unnamed one.
            materials.push_back (material);
            material.name = juce::String (cursor).trim();
        }
        else if (consumeKeyword (cursor, "Ka"))
            material.ambient = readVector3 (cursor);
        else if (consumeKeyword (cursor, "Kd"))
            material.diffuse = readVector3 (cursor);
        else if (consumeKeyword (cursor, "Ks"))
            material.specular = readVector3 (cursor);
        else if (consumeKeyword (cursor, "Kt"))
            material.transmittance = readVector3 (cursor);
        else if (consumeKeyword (cursor, "Ke"))
            material.emission = readVector3 (cursor);
        else if (consumeKeyword (cursor, "Ni"))
            material.refractiveIndex = readNumber (cursor);
        else if (consumeKeyword (cursor, "Ns"))
            material.shininess = readNumber (cursor);
        else if (consumeKeyword (cursor, "map_Ka"))
            material.ambientTextureMap = juce::String (cursor).trim();
        else if (consumeKeyword (cursor, "map_Kd"))
            material.diffuseTextureMap = juce::String (cursor).trim();
        else if (consumeKeyword (cursor, "map_Ks"))
            material.specularTextureMap = juce::String (cursor).trim();
        else if (consumeKeyword (cursor, "map_Ns"))
            material.shininessTextureMap = juce::String (cursor).trim();
        else
        {
            // Any other line of two or more words is kept under its first word; keys compare
            // without case, so a later line replaces an earlier one with the same key.
            const auto tokens = splitAtSpacesAndTabs (juce::String (cursor));
            if (tokens.size() >= 2)
                material.parameters.set (tokens[0].trim(), tokens[1].trim());
        }
    }

    // The last material is stored after the loop, so N "newmtl" lines give N + 1 entries, the
    // first unnamed.
    materials.push_back (material);
    return juce::Result::ok();
}

std::unique_ptr<MeshTextReader::MeshGroup> MeshTextReader::buildFaceGroup (const Mesh& allMesh,
                                                                           const std::vector<Face>& faces,
                                                                           const Material& material,
                                                                           const juce::String& name)
{
    // A group with no faces yields nothing, so back-to-back "g" lines or a name before any face
    // produce no empty groups.
    if (faces.empty())
        return nullptr;

    auto group = std::make_unique<MeshGroup>();
    group->name = name;
    group->material = material;

    // A fresh map per group keeps every index local to that group's positions.
    IndexMap indexMap;
    for (const auto& face : faces)
        appendFaceTriangles (face, group->mesh, allMesh, indexMap);

    return group;
}

void MeshTextReader::appendFaceTriangles (const Face& face, Mesh& mesh, const Mesh& allMesh, IndexMap& indexMap)
{
    const auto& corners = face.triples;
    // Fewer than three corners form no triangle.
    if (corners.size() < 3)
        return;

    // A corner without a position would leave an index pointing past the mesh's vertices, and
    // dropping only that corner would reshape the fan: the whole face is skipped instead.
    for (const auto& corner : corners)
        if (! isWithin (corner.vertexIndex, allMesh.positions))
            return;

    // Keeps every new index representable in the uint32 index list.
    if (mesh.positions.size() + corners.size() > std::numeric_limits<juce::uint32>::max())
        return;

    const auto addCorner = [&] (const IndexTriple& corner)
    {
        // Corners with the same vertex, texture and normal triple share one output vertex.
        // Example: face "1 2 3 4" fans to (1,2,3) and (1,3,4); corners 1 and 3 repeat, giving four
        // positions and six indices.
        const auto [entry, isNew] = indexMap.try_emplace (corner, static_cast<juce::uint32> (mesh.positions.size()));
        if (isNew)
        {
            mesh.positions.push_back (allMesh.positions[static_cast<size_t> (corner.vertexIndex)]);
            // Normals and texture coordinates are appended only when in range, so they stay
            // parallel to positions only when every new corner had them.
            if (isWithin (corner.normalIndex, allMesh.normals))
                mesh.normals.push_back (allMesh.normals[static_cast<size_t> (corner.normalIndex)]);
            if (isWithin (corner.textureIndex, allMesh.textureCoords))
                mesh.textureCoords.push_back (allMesh.textureCoords[static_cast<size_t> (corner.textureIndex)]);
        }
        mesh.indices.push_back (entry->second);
    };

    // Fans around corner 0: a face of n corners adds n - 2 triangles.
    for (size_t i = 2; i < corners.size(); ++i)
    {
        addCorner (corners[0]);
        addCorner (corners[i - 1]);
        addCorner (corners[i]);
    }
}

bool MeshTextReader::consumeKeyword (Cursor& cursor, const char* keyword) noexcept
{
    auto p = cursor;
    // Widening through unsigned char keeps bytes above 127 from comparing as negative values.
    for (auto k = keyword; *k != 0; ++k, ++p)
        if (*p != static_cast<juce::juce_wchar> (static_cast<unsigned char> (*k)))
            return false; // also stops at the end of the line, never past it

    // Rejects longer words that begin with the keyword, such as "usemtlx" against "usemtl".
    if (! p.isEmpty() && ! p.isWhitespace())
        return false;

    // Leaves the cursor at the keyword's first argument.
    cursor = p.findEndOfWhitespace();
    return true;
}

float MeshTextReader::readNumber (Cursor& cursor) noexcept
{
    cursor = cursor.findEndOfWhitespace();

    // An exponent of more than six digits is out of any float's range either way (0 or
    // infinite); the framework's parser would overflow its integer on it, so it is not asked.
    if (hasOversizedExponent (cursor))
        return 0.0f;

    // readDoubleValue advances the cursor past what it read, so the next call starts at the next
    // field.
    const auto value = juce::CharacterFunctions::readDoubleValue (cursor);

    // NaN, infinities and values beyond float range would poison every position built from them
    // (and the conversion itself would be undefined): they read as 0, like a missing number.
    if (! std::isfinite (value) || std::abs (value) > static_cast<double> (std::numeric_limits<float>::max()))
        return 0.0f;
    return static_cast<float> (value);
}

// Takes the cursor by value, so the caller's cursor does not move; the three numbers are read from
// the line in order.
MeshTextReader::Vertex MeshTextReader::readVector3 (Cursor cursor) noexcept
{
    Vertex v;
    v.x = readNumber (cursor);
    v.y = readNumber (cursor);
    v.z = readNumber (cursor);
    return v;
}

MeshTextReader::TextureCoordinate MeshTextReader::readVector2 (Cursor cursor) noexcept
{
    TextureCoordinate t;
    t.u = readNumber (cursor);
    t.v = readNumber (cursor);
    return t;
}
} // namespace zozavodi
