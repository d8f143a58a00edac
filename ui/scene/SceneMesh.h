#pragma once

#include "ui/scene/MeshTextReader.h"
#include "ui/scene/ShaderAttributes.h"

#include <atomic>
#include <juce_opengl/juce_opengl.h>
#include <memory>
#include <vector>

namespace zozavodi
{
/** A mesh text parsed and uploaded: one static vertex buffer and one element buffer per face
    group. Built, drawn and destroyed on the render thread with its context active; destroyed
    anywhere else, it leaves its buffers to the context rather than call OpenGL without one. */
class SceneMesh
{
public:
    /** Positions and normals are scaled by this when the buffers are filled. */
    static constexpr float meshScale = 0.2f;

    explicit SceneMesh (const juce::String& meshText);
    ~SceneMesh();

    void draw (const ShaderAttributes& attributes) const;

    /** The 12-float records of a mesh: position x 0.2, normal x 0.2 (or 0.5 x 0.2 where the
        mesh has none), opaque green, texture coordinate (or (0.5, 0.5)). */
    static std::vector<float> makeVertexRecords (const MeshTextReader::Mesh& mesh);

    /** Buffer pairs made and not yet deleted, in the whole process: closing every context that
        the scene draws with brings it back to 0. */
    static int getNumLiveBufferPairs() noexcept { return liveBufferPairs.load(); }

private:
    struct MeshBuffers
    {
        explicit MeshBuffers (const MeshTextReader::Mesh& mesh);
        ~MeshBuffers();

        GLuint vertexBuffer = 0, indexBuffer = 0;
        GLsizei numIndices = 0;

        JUCE_DECLARE_NON_COPYABLE (MeshBuffers)
    };

    MeshTextReader reader;
    std::vector<std::unique_ptr<MeshBuffers>> buffers;

    static std::atomic<int> liveBufferPairs;

    JUCE_DECLARE_NON_COPYABLE (SceneMesh)
};
} // namespace zozavodi
