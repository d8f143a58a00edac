/*
 * Specialises the generic mouse listener for the transcoding order. It replaces the drag handling
 * with whole-step changes computed from the value captured at the press.
 */
#include "ui/TranscodingQualityManipulator.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

#include <cmath>

namespace zozavodi
{
TranscodingQualityManipulator::TranscodingQualityManipulator (ApvtsManager& manager)
    : GenericMouseListener (manager,
                            ParameterIds::transcodingOrder,
                            dragSensitivity,
                            fineDragSensitivity,
                            wheelSensitivity,
                            fineWheelSensitivity)
{
}

void TranscodingQualityManipulator::mouseDrag (const juce::MouseEvent& event)
{
    // Writes only inside the gesture of the press.
    if (! isPressActive() || ! apvtsManager->isParameterActive (paramId))
        return;

    // Right and up both count as positive, because screen y grows downward. With 0.066, a 30-pixel
    // drag adds 30 * 0.5 * 0.066 = 0.99, so floor keeps the starting order until about 30.3
    // pixels.
    const auto offset = static_cast<float> (event.getDistanceFromDragStartX() - event.getDistanceFromDragStartY());
    const auto order = std::floor (offset * 0.5f * dragSensitivity + valueAtMouseDown);
    // The parameter keeps the order within 1 to 7.
    apvtsManager->setIntValue (paramId, static_cast<int> (order));
}
} // namespace zozavodi
