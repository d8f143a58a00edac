#pragma once

#include "ui/KnobView.h"

namespace zozavodi
{
/** A knob for the azimuth of the group offset: -pi at position 0, 0 at 0.5, pi at 1. Needs no "paramId". Message thread
 * only. */
class AzimuthKnobView : public KnobView
{
public:
    explicit AzimuthKnobView (ApvtsManager& apvtsManager);
    ~AzimuthKnobView() override;

    float getNormalisedPosition() override;
    bool isParameterActive() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AzimuthKnobView)
};
} // namespace zozavodi
