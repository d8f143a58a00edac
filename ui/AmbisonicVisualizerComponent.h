#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The sound field of an ambisonic input on the top view: one picture, turned by the scene's yaw.
    The component takes the mouse clicks over its whole area; the picture takes none. Message
    thread only. */
class AmbisonicVisualizerComponent : public juce::Component
{
public:
    static constexpr double pictureSize = 0.65;

    AmbisonicVisualizerComponent();

    /** Turns the picture about its own centre; a positive yaw turns it clockwise on screen. */
    void setYaw (float yawRadians);

    juce::ImageComponent& getPicture() noexcept { return picture; }

    void resized() override;

private:
    juce::ImageComponent picture;
    float yaw = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbisonicVisualizerComponent)
};
} // namespace zozavodi
