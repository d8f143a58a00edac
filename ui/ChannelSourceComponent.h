#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** One source of the input configuration on the top view, drawn with the picture of its
    loudspeaker. Message thread only. */
class ChannelSourceComponent : public juce::ImageComponent
{
public:
    static constexpr int imageSize = 36;

    /** key is a loudspeaker key of the loudspeaker table. */
    explicit ChannelSourceComponent (int key);

    /** The picture named after the loudspeaker; an empty image for the LFE and any key that has
        no picture or is not in the table. */
    static juce::Image getImageForChannelType (int key);
};
} // namespace zozavodi
