#pragma once

#include "ui/GenericMouseListener.h"

namespace zozavodi
{
/** Drags the start or end distance of an attenuation through the manager's link-aware setters,
    which keep the start below the end. Shift does not slow the drag down. Message thread only. */
class AttStartEndManipulator : public GenericMouseListener
{
public:
    static constexpr float dragSensitivity = 0.066f;
    static constexpr float wheelSensitivity = 2.0f;
    static constexpr float fineWheelSensitivity = 0.02f;

    AttStartEndManipulator (ApvtsManager& apvtsManager, const juce::String& paramId);

    void mouseDrag (const juce::MouseEvent& event) override;
};
} // namespace zozavodi
