#pragma once

#include "blueprint/View.h"
#include "ui/MasterGainSliderComponent.h"

namespace zozavodi
{
class ApvtsManager;

/** The script's view of the master-gain slider; it reads no properties. Message thread only. */
class MasterGainSliderView : public blueprint::View
{
public:
    /** The manager outlives the view. */
    explicit MasterGainSliderView (ApvtsManager& apvtsManager);

    void resized() override;

    MasterGainSliderComponent& getSlider() noexcept { return slider; }

private:
    MasterGainSliderComponent slider;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterGainSliderView)
};
} // namespace zozavodi
