#pragma once

#include "ui/GenericMouseListener.h"

namespace zozavodi
{
/** Drags "TranscodingOrder" in whole steps: about 30 pixels of (right - down) in the slider
    picture's own, rotated coordinates per order, measured from the press so that nothing drifts;
    Shift does not slow it. A drag does nothing while the order is inactive, the wheel still works.
    Message thread only. */
class TranscodingQualityManipulator : public GenericMouseListener
{
public:
    static constexpr float dragSensitivity = 0.066f;
    static constexpr float fineDragSensitivity = 0.002f;
    static constexpr float wheelSensitivity = 2.0f;
    static constexpr float fineWheelSensitivity = 0.02f;

    explicit TranscodingQualityManipulator (ApvtsManager& apvtsManager);

    void mouseDrag (const juce::MouseEvent& event) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TranscodingQualityManipulator)
};
} // namespace zozavodi
