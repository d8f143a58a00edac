/*
 * Decodes the scene's embedded resources into strings. The nine mesh texts are decoded together
 * into one function-local static array on the first getMeshText call. Each shader source goes into
 * its own static on its first request, so later calls only copy a string. The quad text is written
 * inline and needs no resource. Function-local statics are initialised once even under concurrent
 * first calls, which is what lets any thread ask.
 */
#include "ui/scene/SceneAssets.h"

#include <BinaryData.h>
#include <array>

namespace zozavodi
{
namespace
{
    // Reads exactly size bytes as UTF-8, so the embedded data needs no terminating zero.
    juce::String fromEmbedded (const char* data, int size)
    {
        return juce::String::fromUTF8 (data, size);
    }

    const std::array<juce::String, SceneAssets::numMeshTypes>& meshTexts()
    {
        static const std::array<juce::String, SceneAssets::numMeshTypes> texts{
            fromEmbedded (BinaryData::SceneMesh0_obj, BinaryData::SceneMesh0_objSize),
            fromEmbedded (BinaryData::SceneMesh1_obj, BinaryData::SceneMesh1_objSize),
            fromEmbedded (BinaryData::SceneMesh2_obj, BinaryData::SceneMesh2_objSize),
            fromEmbedded (BinaryData::SceneMesh3_obj, BinaryData::SceneMesh3_objSize),
            fromEmbedded (BinaryData::SceneMesh4_obj, BinaryData::SceneMesh4_objSize),
            fromEmbedded (BinaryData::SceneMesh5_obj, BinaryData::SceneMesh5_objSize),
            fromEmbedded (BinaryData::SceneMesh6_obj, BinaryData::SceneMesh6_objSize),
            fromEmbedded (BinaryData::SceneMesh7_obj, BinaryData::SceneMesh7_objSize),
            fromEmbedded (BinaryData::SceneMesh8_obj, BinaryData::SceneMesh8_objSize),
        };
        return texts;
    }
} // namespace

juce::String SceneAssets::getMeshText (int type)
{
    // Guards the array index: type 9 or -1 returns an empty string instead of reading past the
    // array.
    if (type < 0 || type >= numMeshTypes)
        return {};
    return meshTexts()[static_cast<size_t> (type)];
}

juce::String SceneAssets::getQuadText()
{
    // Face entries are 1-based position/texture pairs, walking top left, bottom left, bottom
    // right, top right around the quad.
    return "g\n"
           "v -1 1 0\n"
           "v 1 1 0\n"
           "v -1 -1 0\n"
           "v 1 -1 0\n"
           "vt 0 0 0\n"
           "vt 1 0 0\n"
           "vt 0 1 0\n"
           "vt 1 1 0\n"
           "g\n"
           "f 1/1 3/3 4/4 2/2\n";
}

juce::String SceneAssets::getVertexShaderSource()
{
    static const auto source = fromEmbedded (BinaryData::SceneShader_vert, BinaryData::SceneShader_vertSize);
    return source;
}

juce::String SceneAssets::getFragmentShaderSource()
{
    static const auto source = fromEmbedded (BinaryData::SceneShader_frag, BinaryData::SceneShader_fragSize);
    return source;
}
} // namespace zozavodi
