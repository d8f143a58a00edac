/*
 * Keeps the 3 x 3 rotation matrix for the yaw, pitch and roll parameters. It listens to the three
 * angles and routes each change through staleUpdate, whose callback runs update; update rereads
 * all three angles, rebuilds the matrix with makeRotationMatrix and sends a change message.
 * Listeners are added in the constructor and removed in the destructor.
 */
#include "core/RotationMatrixManager.h"

#include "core/ParameterIds.h"
#include "core/SpatialMath.h"

namespace zozavodi
{
namespace
{
    const char* const angleIds[] = {ParameterIds::yaw, ParameterIds::pitch, ParameterIds::roll};
}

RotationMatrixManager::RotationMatrixManager (IParameterValueProvider& parameterProvider)
    : parameters (parameterProvider)
{
    for (const auto* id : angleIds)
        parameters.addParameterListener (id, this);

    // Nobody listens yet, so the first matrix is computed without a broadcast.
    matrix = makeRotationMatrix (parameters.getValue (ParameterIds::yaw),
                                 parameters.getValue (ParameterIds::pitch),
                                 parameters.getValue (ParameterIds::roll));
}

RotationMatrixManager::~RotationMatrixManager()
{
    for (const auto* id : angleIds)
        parameters.removeParameterListener (id, this);
    // Invalidates weak references to this manager before its members are destroyed.
    masterReference.clear();
}

void RotationMatrixManager::parameterChanged (const juce::String& id, float)
{
    // Other ids are ignored, and newValue is unused: the recompute rereads all three angles.
    if (id == ParameterIds::yaw || id == ParameterIds::pitch || id == ParameterIds::roll)
        staleUpdate.request();
}

void RotationMatrixManager::update()
{
    calculateRotationMatrix (parameters.getValue (ParameterIds::yaw),
                             parameters.getValue (ParameterIds::pitch),
                             parameters.getValue (ParameterIds::roll));
}

void RotationMatrixManager::calculateRotationMatrix (float yaw, float pitch, float roll)
{
    matrix = makeRotationMatrix (yaw, pitch, roll);
    sendChangeMessage();
}

juce::dsp::Matrix<double> RotationMatrixManager::makeRotationMatrix (float yaw, float pitch, float roll)
{
    const auto entries = computeRotation (yaw, pitch, roll);

    juce::dsp::Matrix<double> result (3, 3);
    // entries[row][column] lands at the same row and column of the result.
    for (size_t row = 0; row < 3; ++row)
        for (size_t column = 0; column < 3; ++column)
            result (row, column) = entries[row][column];
    return result;
}
} // namespace zozavodi
