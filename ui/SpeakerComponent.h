#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** One loudspeaker of the output configuration on the top view, or the headphone of the binaural
    output. The icon is turned by the loudspeaker's azimuth (clockwise for a loudspeaker to the
    right) and drawn by its height band. It takes no mouse clicks. Message thread only. */
class SpeakerComponent : public juce::ImageComponent
{
public:
    /** key is a loudspeaker key of the loudspeaker table; the headphone ignores it. */
    SpeakerComponent (float angleRadians, int key, bool isHeadphone);

    bool isHeadphone() const noexcept { return headphone; }

    /** The headphone first; then "Top", the LFE (an empty image), and the height bands. A key
        missing from the table gets an empty image. */
    static juce::Image getImageFor (int key, bool isHeadphone);

private:
    const bool headphone;
};
} // namespace zozavodi
