/*
 * Turns a mesh text into GPU buffers and draws them. The constructor parses the text with
 * MeshTextReader and builds one MeshBuffers per mesh group, each uploading 12-float vertex records
 * and its indices as static buffers. draw binds each pair, enables the shader attributes and draws
 * the indices as triangles. A process-wide atomic counts pairs uploaded and not yet deleted under
 * a context.
 */
#include "ui/scene/SceneMesh.h"

namespace zozavodi
{
using namespace juce::gl;

std::atomic<int> SceneMesh::liveBufferPairs{0};

SceneMesh::SceneMesh (const juce::String& meshText)
{
    reader.loadFromText (meshText);
    // Each group gets its own buffer pair; a text with no groups gives a mesh that draws nothing.
    for (const auto* group : reader.meshGroups)
        buffers.push_back (std::make_unique<MeshBuffers> (group->mesh));
}

SceneMesh::~SceneMesh() = default;

void SceneMesh::draw (const ShaderAttributes& attributes) const
{
    for (const auto& b : buffers)
    {
        // Both buffers are bound before enable and the draw, so both act on this pair. The null
        // pointer passed to glDrawElements is an offset of 0 into the bound element buffer.
        glBindBuffer (GL_ARRAY_BUFFER, b->vertexBuffer);
        glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, b->indexBuffer);
        attributes.enable();
        glDrawElements (GL_TRIANGLES, b->numIndices, GL_UNSIGNED_INT, nullptr);
        attributes.disable();
    }
}

std::vector<float> SceneMesh::makeVertexRecords (const MeshTextReader::Mesh& mesh)
{
    const auto green = juce::Colours::green;
    std::vector<float> records;
    records.reserve (mesh.positions.size() * ShaderAttributes::recordFloats);
    for (size_t i = 0; i < mesh.positions.size(); ++i)
    {
        const auto& p = mesh.positions[i];
        // Missing normals or texture coordinates are filled with defaults, so every position
        // yields one full record.
        const auto n = i < mesh.normals.size() ? mesh.normals[i] : MeshTextReader::Vertex{0.5f, 0.5f, 0.5f};
        const auto t =
            i < mesh.textureCoords.size() ? mesh.textureCoords[i] : MeshTextReader::TextureCoordinate{0.5f, 0.5f};
        // For example, position (1, 0, 0) with no normal gives 0.2, 0, 0, then 0.1, 0.1, 0.1, then
        // the green colour and (0.5, 0.5).
        records.insert (records.end(),
                        {p.x * meshScale,
                         p.y * meshScale,
                         p.z * meshScale,
                         n.x * meshScale,
                         n.y * meshScale,
                         n.z * meshScale,
                         green.getFloatRed(),
                         green.getFloatGreen(),
                         green.getFloatBlue(),
                         green.getFloatAlpha(),
                         t.u,
                         t.v});
    }
    return records;
}

SceneMesh::MeshBuffers::MeshBuffers (const MeshTextReader::Mesh& mesh)
{
    const auto records = makeVertexRecords (mesh);
    glGenBuffers (1, &vertexBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, vertexBuffer);
    // GL_STATIC_DRAW suits data written once here and only drawn afterwards.
    glBufferData (
        GL_ARRAY_BUFFER, static_cast<GLsizeiptr> (records.size() * sizeof (float)), records.data(), GL_STATIC_DRAW);

    glGenBuffers (1, &indexBuffer);
    glBindBuffer (GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    glBufferData (GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr> (mesh.indices.size() * sizeof (juce::uint32)),
                  mesh.indices.data(),
                  GL_STATIC_DRAW);
    // This is the number of indices, not triangles, because draw hands it straight to
    // glDrawElements.
    numIndices = static_cast<GLsizei> (mesh.indices.size());
    // Counted only after both uploads. The destructor decrements only when it actually deletes, so
    // the count falls only when the buffers are freed under an active context.
    ++liveBufferPairs;
}

SceneMesh::MeshBuffers::~MeshBuffers()
{
    // Without a current context the names mean nothing here; the context frees them with itself.
    if (juce::OpenGLHelpers::isContextActive())
    {
        glDeleteBuffers (1, &vertexBuffer);
        glDeleteBuffers (1, &indexBuffer);
        --liveBufferPairs;
    }
}
} // namespace zozavodi
