/*
 * Resolves each uniform of the scene program by name once, so render code can set values through
 * these members.
 */
#include "ui/scene/ShaderUniforms.h"

namespace zozavodi
{
// Each string must match the shader's identifier exactly, because a misspelt name still compiles
// here and its writes have no effect.
ShaderUniforms::ShaderUniforms (const juce::OpenGLShaderProgram& program)
    : projectionMatrix (program, "projectionMatrix")
    , viewMatrix (program, "viewMatrix")
    , modelMatrix (program, "modelMatrix")
    , packedSourcesTexture (program, "packedSourcesTexture")
    , index (program, "index")
    , renderToOffScreen (program, "renderToOffScreen")
    , renderShadow (program, "renderShadow")
    , renderSpeakers (program, "renderSpeakers")
    , packedSpeakersTex (program, "packedSpeakersTex")
    , uvOffset (program, "uvOffset")
    , uvScale (program, "uvScale")
    , renderHandle (program, "renderHandle")
    , renderSources (program, "renderSources")
    , bloomPower (program, "bloomPower")
    , renderAmbisonic (program, "renderAmbisonic")
{
}
} // namespace zozavodi
