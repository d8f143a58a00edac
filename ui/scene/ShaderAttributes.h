#pragma once

#include <juce_opengl/juce_opengl.h>
#include <memory>

namespace zozavodi
{
/** The vertex attributes of the scene's program that the linked program actually has, pointed
    into the scene's vertex records (position, normal, colour, texture coordinate; 48 bytes).
    Render thread, with the program's context active. */
class ShaderAttributes
{
public:
    static constexpr int recordFloats = 12;

    explicit ShaderAttributes (const juce::OpenGLShaderProgram& program);

    /** Points each present attribute into the bound vertex buffer and enables it. */
    void enable() const;
    void disable() const;

    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> position, normal, sourceColour, textureCoordIn;
};
} // namespace zozavodi
