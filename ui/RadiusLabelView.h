#pragma once

#include "ui/SphericalLabelViewBase.h"

namespace zozavodi
{
/** The distance of the group offset from the listener, shown with two decimals. Radii below 0 are
    written as 0, so a drag towards the listener stops there instead of flipping the offset through
    it. A Ctrl-click sets it to 0. Message thread only. */
class RadiusLabelView : public SphericalLabelViewBase
{
public:
    explicit RadiusLabelView (ApvtsManager& apvtsManager);
    ~RadiusLabelView() override;

    bool isParameterActive() override;
    float getValue() override;
    juce::String getValueText() override;
    void beginGesture() override;
    void setValue (float value) override;
    void setDisplayedValue (float value) override;
    void endGesture() override;
    void resetValue() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadiusLabelView)
};
} // namespace zozavodi
