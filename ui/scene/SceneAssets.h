#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The texts the 3-D scene is built from: the sprite quad, the nine mesh texts of the ambisonic
    figure (types 0 to 7 are its filled parts, type 8 the wire sphere) and the two shader sources.
    The texts are embedded in the library and decoded once; any thread may ask for them. */
class SceneAssets
{
public:
    static constexpr int numMeshTypes = 9;

    /** The mesh text of a figure part; empty for a type outside 0 to 8. */
    static juce::String getMeshText (int type);

    /** One four-sided face at (+-1, +-1, 0) that the mesh reader splits into two triangles;
        texture coordinates run from (0, 0) at the top left to (1, 1) at the bottom right. */
    static juce::String getQuadText();

    /** GLSL 1.10 style sources; translate them for 1.50 contexts before compiling. */
    static juce::String getVertexShaderSource();
    static juce::String getFragmentShaderSource();

    SceneAssets() = delete;
};
} // namespace zozavodi
