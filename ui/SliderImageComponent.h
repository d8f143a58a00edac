#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The picture of the transcoding-quality slider: the whole track with its knob, buffered, and
    180 x 27 until its view lays it out. Message thread only. */
class SliderImageComponent : public juce::ImageComponent
{
public:
    static constexpr int initialWidth = 180;
    static constexpr int initialHeight = 27;

    SliderImageComponent();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderImageComponent)
};
} // namespace zozavodi
