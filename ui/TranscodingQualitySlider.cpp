/*
 * Shows the transcoding order as a tilted picture that follows three parameters. The constructor
 * sets a first picture, hooks the manipulator onto the image so drags edit the order, and
 * registers for the order and both channel configurations. The destructor undoes both hookups.
 * Parameter callbacks only queue updateImage onto the message thread through the safe pointer.
 * resized and moved recompute the rotation because it turns about the view's centre in the
 * parent's coordinates.
 */
#include "ui/TranscodingQualitySlider.h"

#include "core/ApvtsManager.h"
#include "core/MessageThreadUpdate.h"
#include "core/ParameterIds.h"

#include <BinaryData.h>

namespace zozavodi
{
namespace
{
    namespace ids = ParameterIds;
    constexpr const char* listenedIds[]{ids::transcodingOrder, ids::inputChannelConfig, ids::outputChannelConfig};
} // namespace

TranscodingQualitySlider::TranscodingQualitySlider (ApvtsManager& manager)
    : apvtsManager (&manager)
    , manipulator (manager)
{
    // Sets a picture before the listeners exist. updateImage below then swaps in the disabled
    // track if the order is inactive.
    image.setImage (getImageForOrder (static_cast<int> (apvtsManager->getValue (ids::transcodingOrder))));
    image.addMouseListener (&manipulator, false);
    addAndMakeVisible (image);
    for (const auto* id : listenedIds)
        apvtsManager->addParameterListener (id, this);
    updateImage();
}

TranscodingQualitySlider::~TranscodingQualitySlider()
{
    image.removeMouseListener (&manipulator);
    for (const auto* id : listenedIds)
        apvtsManager->removeParameterListener (id, this);
}

void TranscodingQualitySlider::updateImage()
{
    // The image component repaints only when the picture changes.
    if (apvtsManager->isParameterActive (ids::transcodingOrder))
        image.setImage (getImageForOrder (apvtsManager->getIntValue (ids::transcodingOrder)));
    else
        image.setImage (getDisabledImage());
}

juce::Image TranscodingQualitySlider::getImageForOrder (int order)
{
    static const std::pair<const char*, int> pictures[]{
        {BinaryData::Transcode1_png, BinaryData::Transcode1_pngSize},
        {BinaryData::Transcode2_png, BinaryData::Transcode2_pngSize},
        {BinaryData::Transcode3_png, BinaryData::Transcode3_pngSize},
        {BinaryData::Transcode4_png, BinaryData::Transcode4_pngSize},
        {BinaryData::Transcode5_png, BinaryData::Transcode5_pngSize},
        {BinaryData::Transcode6_png, BinaryData::Transcode6_pngSize},
        {BinaryData::Transcode7_png, BinaryData::Transcode7_pngSize},
    };
    if (order < 1 || order > 7)
        return {};
    // Orders 1 to 7 map to indices 0 to 6, so order 3 reads the Transcode3 picture.
    const auto& [data, size] = pictures[order - 1];
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image TranscodingQualitySlider::getDisabledImage()
{
    return juce::ImageCache::getFromMemory (BinaryData::TranscodeDisabled_png, BinaryData::TranscodeDisabled_pngSize);
}

void TranscodingQualitySlider::resized()
{
    updateRotation();
    // The image fills the unrotated bounds, and this view's transform turns both together.
    image.setBounds (getLocalBounds());
    blueprint::View::resized();
}

void TranscodingQualitySlider::moved()
{
    updateRotation();
}

void TranscodingQualitySlider::updateRotation()
{
    // About the centre in the parent's coordinates; the transform does not move the bounds, so
    // setting it calls neither moved nor resized again.
    const auto centre = getBounds().toFloat().getCentre();
    setTransform (juce::AffineTransform::rotation (rotationRadians, centre.x, centre.y));
}

void TranscodingQualitySlider::parameterChanged (const juce::String& parameterId, float)
{
    // Ignores callbacks for any other id, so only these three parameters trigger a picture update.
    if (parameterId != ids::transcodingOrder && parameterId != ids::inputChannelConfig &&
        parameterId != ids::outputChannelConfig)
        return;

    callOnMessageThread (weakThis, [] (TranscodingQualitySlider& slider) { slider.updateImage(); });
}
} // namespace zozavodi
