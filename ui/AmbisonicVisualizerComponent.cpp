/*
 * Shows the embedded sound-field picture as a child that ignores the mouse, sized to a fixed
 * fraction of the component and turned about its centre by the stored yaw. Every resize lays the
 * picture out again and then re-applies that yaw.
 */
#include "ui/AmbisonicVisualizerComponent.h"

#include <BinaryData.h>

namespace zozavodi
{
AmbisonicVisualizerComponent::AmbisonicVisualizerComponent()
{
    picture.setImage (juce::ImageCache::getFromMemory (BinaryData::LeftPanAreaAmbisonicImage_png,
                                                       BinaryData::LeftPanAreaAmbisonicImage_pngSize));
    picture.setBufferedToImage (true);
    picture.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (picture);
}

void AmbisonicVisualizerComponent::setYaw (float yawRadians)
{
    yaw = yawRadians;
    const auto bounds = picture.getBounds();
    // The pivot is the centre of the picture's bounds in this component's coordinates, using
    // integer halves: a 101-wide picture at x 10 turns about x 60.
    picture.setTransform (
        juce::AffineTransform::rotation (yawRadians,
                                         static_cast<float> (bounds.getX() + bounds.getWidth() / 2),
                                         static_cast<float> (bounds.getY() + bounds.getHeight() / 2)));
}

void AmbisonicVisualizerComponent::resized()
{
    // Laid out unturned: centring a turned picture would move its bounds off the pivot the turn
    // is taken about.
    picture.setTransform ({});
    // With pictureSize 0.65, a 200 x 100 component gives a 130 x 65 picture, truncated to whole
    // pixels.
    picture.setSize (static_cast<int> (getWidth() * pictureSize), static_cast<int> (getHeight() * pictureSize));
    picture.setCentreRelative (0.5f, 0.5f);
    // Re-applies the stored yaw about the picture's new centre.
    setYaw (yaw);
}
} // namespace zozavodi
