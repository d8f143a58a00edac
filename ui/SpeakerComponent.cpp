/*
 * Picks the icon for a loudspeaker key and shows it rotated by the given angle, buffered and
 * transparent to the mouse. getImageFor checks the headphone flag first, then the dedicated top
 * key, then the loudspeaker table. In the table, an LFE entry or a missing key gives an empty
 * image, and z chooses the upper, lower or middle picture.
 */
#include "ui/SpeakerComponent.h"

#include "core/ChannelConfigs.h"

#include <BinaryData.h>

namespace zozavodi
{
namespace
{
    constexpr int topSpeakerKey = 39;
    // z within plus or minus 0.01 counts as ear height. For example, z = 0.005 gets the middle
    // icon, z = 0.02 the upper one and z = -0.02 the lower one.
    constexpr double heightBand = 0.01;
} // namespace

SpeakerComponent::SpeakerComponent (float angleRadians, int key, bool isHeadphone)
    : headphone (isHeadphone)
{
    setImage (getImageFor (key, isHeadphone));
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
    // About the parent's origin; centring the component honours the transform, so the icon still
    // lands where it belongs.
    setTransform (juce::AffineTransform::rotation (angleRadians));
}

juce::Image SpeakerComponent::getImageFor (int key, bool isHeadphone)
{
    const auto picture = [] (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); };

    if (isHeadphone)
        return picture (BinaryData::Headphone_png, BinaryData::Headphone_pngSize);
    if (key == topSpeakerKey)
        return picture (BinaryData::LeftPanAreaTopSpeaker_png, BinaryData::LeftPanAreaTopSpeaker_pngSize);

    const auto speaker = getSpeakerTable().find (key);
    if (speaker == getSpeakerTable().end() || speaker->second.isLfe != 0)
        return {};

    const auto z = speaker->second.position.z;
    if (z > heightBand)
        return picture (BinaryData::LeftPanAreaSpeaker_Upper_png, BinaryData::LeftPanAreaSpeaker_Upper_pngSize);
    if (z < -heightBand)
        return picture (BinaryData::LeftPanAreaSpeaker_Lower_png, BinaryData::LeftPanAreaSpeaker_Lower_pngSize);
    return picture (BinaryData::LeftPanAreaSpeaker_Middle_png, BinaryData::LeftPanAreaSpeaker_Middle_pngSize);
}
} // namespace zozavodi
