/*
 * Turns the yaw parameter by the angle a drag sweeps around a view's centre. mouseDown records the
 * press point; each mouseDrag passes that point and the current one to turn, then keeps the
 * current point as the next step's start.
 */
#include "ui/YawManipulator.h"

#include "core/ParameterIds.h"

#include <cmath>

namespace zozavodi
{
YawManipulator::YawManipulator (ApvtsManager& manager, juce::Component& pivotView)
    // The drag is angular and uses no sensitivity.
    : GenericMouseListener (manager, ParameterIds::yaw, 0.0f, 0.0f, wheelSensitivity, fineWheelSensitivity)
    , view (pivotView)
{
}

void YawManipulator::mouseDown (const juce::MouseEvent& event)
{
    GenericMouseListener::mouseDown (event);
    // A new drag turns from where the mouse went down, with no jump.
    previousPosition = event.getEventRelativeTo (&view).getPosition();
}

void YawManipulator::mouseDrag (const juce::MouseEvent& event)
{
    if (! isPressActive())
        return;

    const auto current = event.getEventRelativeTo (&view).getPosition();
    const auto pivot =
        juce::Point<float> (static_cast<float> (view.getWidth()) * 0.5f, static_cast<float> (view.getHeight()) * 0.5f);
    const auto yaw = turn (static_cast<double> (getValue (paramId)), previousPosition, current, pivot);
    previousPosition = current;
    setValue (paramId, static_cast<float> (yaw));
}

double YawManipulator::turn (double yaw, juce::Point<int> previous, juce::Point<int> current, juce::Point<float> pivot)
{
    auto p = previous.toFloat() - pivot;
    auto c = current.toFloat() - pivot;
    // The small addend keeps a press exactly on the pivot from dividing by zero.
    p /= p.getDistanceFromOrigin() + 0.001f;
    c /= c.getDistanceFromOrigin() + 0.001f;
    // Signed angle from p to c; with y pointing down, p=(1,0) to c=(0,1) (clockwise) gives -pi/2,
    // which raises yaw.
    const auto angle = std::atan2 (p.y * c.x - p.x * c.y, p.x * c.x + p.y * c.y);

    constexpr double twoPi = 6.283185307179586;
    constexpr double pi = twoPi / 2.0;
    // For example, yaw 3.0 with angle -0.5 gives 3.5, which is above pi, so it wraps to about
    // -2.78.
    auto turned = std::fmod (yaw - static_cast<double> (angle), twoPi);
    if (turned > pi)
        turned -= twoPi;
    else if (turned < -pi)
        turned += twoPi;
    return turned;
}
} // namespace zozavodi
