#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The 12 x 12 handle of an attenuation's start or end: blue for the distance shelf, pink for the
    gain. Message thread only. */
class AttenuationHandleImageComponent : public juce::ImageComponent
{
public:
    static constexpr int size = 12;

    explicit AttenuationHandleImageComponent (bool isEq);
};
} // namespace zozavodi
