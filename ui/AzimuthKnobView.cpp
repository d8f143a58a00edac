/*
 * Gives the base knob the manager's azimuth, converted to a knob position, and reports the knob
 * active whenever the manager's XY position is active.
 */
#include "ui/AzimuthKnobView.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
AzimuthKnobView::AzimuthKnobView (ApvtsManager& manager)
    : KnobView (manager)
{
}

AzimuthKnobView::~AzimuthKnobView() = default;

float AzimuthKnobView::getNormalisedPosition()
{
    return positionOfAngle (getManager().getAzimuth());
}

bool AzimuthKnobView::isParameterActive()
{
    return getManager().isPositionXYActive();
}
} // namespace zozavodi
