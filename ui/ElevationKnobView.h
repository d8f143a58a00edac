#pragma once

#include "ui/KnobView.h"

namespace zozavodi
{
/** A knob for the elevation of the group offset, -pi at position 0 and pi at 1; over a pole the
    elevation runs past pi/2, so the indicator keeps turning. Needs no "paramId". Message thread only. */
class ElevationKnobView : public KnobView
{
public:
    explicit ElevationKnobView (ApvtsManager& apvtsManager);
    ~ElevationKnobView() override;

    float getNormalisedPosition() override;
    bool isParameterActive() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ElevationKnobView)
};
} // namespace zozavodi
