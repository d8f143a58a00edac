#pragma once

#include "ui/SphericalLabelViewBase.h"

namespace zozavodi
{
/** The elevation of the group offset, shown in whole degrees, typed in degrees, held in radians; taking
    it past a pole turns the reported azimuth. A Ctrl-click sets it to 0. Message thread only. */
class ElevationLabelView : public SphericalLabelViewBase
{
public:
    explicit ElevationLabelView (ApvtsManager& apvtsManager);
    ~ElevationLabelView() override;

    bool isParameterActive() override;
    float getValue() override;
    juce::String getValueText() override;
    void beginGesture() override;
    void setValue (float value) override;
    void setDisplayedValue (float value) override;
    void endGesture() override;
    void resetValue() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ElevationLabelView)
};
} // namespace zozavodi
