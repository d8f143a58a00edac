#pragma once

#include <juce_opengl/juce_opengl.h>

namespace zozavodi
{
/** The uniforms of the scene's program, looked up once after it is linked. A name the program
    lacks gives a uniform whose writes OpenGL ignores. Render thread. */
class ShaderUniforms
{
public:
    using Uniform = juce::OpenGLShaderProgram::Uniform;

    explicit ShaderUniforms (const juce::OpenGLShaderProgram& program);

    Uniform projectionMatrix, viewMatrix, modelMatrix;
    Uniform packedSourcesTexture, index, renderToOffScreen, renderShadow, renderSpeakers;
    Uniform packedSpeakersTex, uvOffset, uvScale, renderHandle, renderSources, bloomPower, renderAmbisonic;
};
} // namespace zozavodi
