/*
 * Turns a mouse drag into a new start or end distance for an attenuation. The base class is built
 * with one drag sensitivity for both axes and two wheel sensitivities.
 */
#include "ui/AttStartEndManipulator.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
AttStartEndManipulator::AttStartEndManipulator (ApvtsManager& manager, const juce::String& id)
    : GenericMouseListener (manager, id, dragSensitivity, dragSensitivity, wheelSensitivity, fineWheelSensitivity)
{
}

void AttStartEndManipulator::mouseDrag (const juce::MouseEvent& event)
{
    if (! isPressActive())
        return;

    // Measured from where the drag began, so the distance follows the mouse without drift.
    const auto offset = static_cast<float> (event.getDistanceFromDragStartX() - event.getDistanceFromDragStartY());
    // With a sensitivity of 0.066, an offset of 40 adds 1.32 to the value held at the press.
    const auto value = offset * 0.5f * dragSensitivity + valueAtMouseDown;
    // Any id other than the two start ids is written as an end distance.
    if (paramId == ParameterIds::distanceGainAttStart || paramId == ParameterIds::distanceEqGainAttStart)
        apvtsManager->setAttenuationStart (paramId, value);
    else
        apvtsManager->setAttenuationEnd (paramId, value);
}
} // namespace zozavodi
