/*
 * Looks up which of the four vertex attributes the linked program has, and feeds each one from its
 * slice of a 12-float interleaved vertex record. The constructor resolves them once. enable() then
 * points them into whatever vertex buffer is bound, and disable() turns the same set off.
 */
#include "ui/scene/ShaderAttributes.h"

namespace zozavodi
{
using namespace juce::gl;

namespace
{
    std::unique_ptr<juce::OpenGLShaderProgram::Attribute> findAttribute (const juce::OpenGLShaderProgram& program,
                                                                         const char* name)
    {
        // A negative location means the program has no active attribute of that name, so the
        // member stays null and enable() and disable() skip it.
        if (glGetAttribLocation (program.getProgramID(), name) < 0)
            return nullptr;
        return std::make_unique<juce::OpenGLShaderProgram::Attribute> (program, name);
    }

    struct Slot
    {
        // This holds a reference because unique_ptr cannot be copied, and the slots live only
        // inside enable().
        const std::unique_ptr<juce::OpenGLShaderProgram::Attribute>& attribute;
        GLint floats;
        size_t offsetFloats;
    };
} // namespace

ShaderAttributes::ShaderAttributes (const juce::OpenGLShaderProgram& program)
    : position (findAttribute (program, "position"))
    , normal (findAttribute (program, "normal"))
    , sourceColour (findAttribute (program, "sourceColour"))
    , textureCoordIn (findAttribute (program, "textureCoordIn"))
{
}

void ShaderAttributes::enable() const
{
    // The offsets chain as 0+3=3, 3+3=6, 6+4=10 and 10+2=12 floats, which equals recordFloats, so
    // the stride is 48 bytes and sourceColour starts at byte 24.
    const Slot slots[]{{position, 3, 0}, {normal, 3, 3}, {sourceColour, 4, 6}, {textureCoordIn, 2, 10}};
    for (const auto& slot : slots)
        if (slot.attribute != nullptr)
        {
            glVertexAttribPointer (slot.attribute->attributeID,
                                   slot.floats,
                                   GL_FLOAT,
                                   GL_FALSE,
                                   recordFloats * sizeof (GLfloat),
                                   reinterpret_cast<const void*> (slot.offsetFloats * sizeof (GLfloat)));
            glEnableVertexAttribArray (slot.attribute->attributeID);
        }
}

void ShaderAttributes::disable() const
{
    // This covers the same four attributes as enable(), so a null member is skipped in both.
    for (const auto* attribute : {position.get(), normal.get(), sourceColour.get(), textureCoordIn.get()})
        if (attribute != nullptr)
            glDisableVertexAttribArray (attribute->attributeID);
}
} // namespace zozavodi
