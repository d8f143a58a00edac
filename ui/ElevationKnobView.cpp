/*
 * Feeds a KnobView from the manager's elevation, in radians, turned into a knob position by
 * positionOfAngle, and reports it active only while the manager's YZ position is active.
 */
#include "ui/ElevationKnobView.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
ElevationKnobView::ElevationKnobView (ApvtsManager& manager)
    : KnobView (manager)
{
}

ElevationKnobView::~ElevationKnobView() = default;

float ElevationKnobView::getNormalisedPosition()
{
    return positionOfAngle (getManager().getElevation());
}

bool ElevationKnobView::isParameterActive()
{
    return getManager().isPositionYZActive();
}
} // namespace zozavodi
