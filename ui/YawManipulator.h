#pragma once

#include "ui/GenericMouseListener.h"

namespace zozavodi
{
/** Turns an ambisonic scene on the top view: a drag around the view's centre turns
    "Panner3D_YAW" by the angle it sweeps (clockwise on screen raises it, wrapped into -pi to pi);
    the wheel and Ctrl-click behave as everywhere else. Message thread only. */
class YawManipulator : public GenericMouseListener
{
public:
    static constexpr float wheelSensitivity = 2.0f;
    static constexpr float fineWheelSensitivity = 0.02f;

    /** The manager and the view outlive the manipulator; the view's centre is the pivot. */
    YawManipulator (ApvtsManager& apvtsManager, juce::Component& pivotView);

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;

    /** The yaw after the mouse moved from previous to current around pivot, all in pixels with y
        pointing down: the angle swept is taken from yaw and the result wrapped into -pi to pi. */
    static double turn (double yaw, juce::Point<int> previous, juce::Point<int> current, juce::Point<float> pivot);

private:
    juce::Component& view;
    juce::Point<int> previousPosition;
};
} // namespace zozavodi
