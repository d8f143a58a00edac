#include "ui/RadiusKnobView.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
RadiusKnobView::RadiusKnobView (ApvtsManager& manager)
    : KnobView (manager)
{
}

RadiusKnobView::~RadiusKnobView() = default;

// Not clamped: the room's corner, at the square root of 27, sits just below 1.
float RadiusKnobView::getNormalisedPosition()
{
    return static_cast<float> (static_cast<double> (getManager().getRadius()) / maxRadius);
}

bool RadiusKnobView::isParameterActive()
{
    return getManager().isPositionXYZActive();
}
} // namespace zozavodi
