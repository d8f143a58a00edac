#pragma once

#include "ui/HandleComponent.h"

namespace zozavodi
{
class ApvtsManager;

/** A vertical slider of "MasterGain": the handle is 0.15 of the height tall and travels from the
    top (maximum gain) down to 0.87 of the height (minimum gain), following the parameter on a
    30 Hz poll. The wheel over the slider moves the gain by 3 dB a step (0.3 dB with Shift); a
    press beside the handle does nothing. Message thread only. */
class MasterGainSliderComponent : public juce::Component, public juce::Timer
{
public:
    static constexpr int refreshRateHz = 30;
    static constexpr float handleHeightRatio = 0.15f;
    static constexpr float travelRatio = 0.87f;
    static constexpr float wheelStepDb = 3.0f;
    static constexpr float fineWheelStepDb = 0.3f;

    /** The manager outlives the component. */
    explicit MasterGainSliderComponent (ApvtsManager& apvtsManager);
    ~MasterGainSliderComponent() override;

    void resized() override;
    void timerCallback() override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    juce::Component& getHandle() noexcept { return handle; }

private:
    HandleComponent handle;
    ApvtsManager* apvtsManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterGainSliderComponent)
};
} // namespace zozavodi
