#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The round handle of the source group on the top view. Message thread only. */
class HandleImageComponent : public juce::ImageComponent
{
public:
    static constexpr int initialSize = 32;

    HandleImageComponent();
};
} // namespace zozavodi
