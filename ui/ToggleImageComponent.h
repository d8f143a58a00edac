#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** Shows one of two pictures, for on and off; off until told otherwise. Message thread only. */
class ToggleImageComponent : public juce::ImageComponent
{
public:
    ToggleImageComponent (juce::Image onImage, juce::Image offImage);

    /** Showing the picture already shown repaints nothing. */
    void setOn (bool shouldBeOn);
    bool isOn() const noexcept { return on; }

private:
    const juce::Image onImage, offImage;
    bool on = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageComponent)
};
} // namespace zozavodi
