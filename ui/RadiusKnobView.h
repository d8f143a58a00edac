#pragma once

#include "ui/KnobView.h"

namespace zozavodi
{
/** A knob for the radius of the group offset, 0 at position 0 and maxRadius at 1. Needs no
    "paramId". Message thread only. */
class RadiusKnobView : public KnobView
{
public:
    /** The radius shown at position 1, a little beyond the room's corner. */
    static constexpr double maxRadius = 5.2;

    explicit RadiusKnobView (ApvtsManager& apvtsManager);
    ~RadiusKnobView() override;

    float getNormalisedPosition() override;
    bool isParameterActive() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadiusKnobView)
};
} // namespace zozavodi
