/*
 * Picks one of two embedded handle pictures by the flag and sets the component to the handle size.
 */
#include "ui/AttenuationHandleImageComponent.h"

#include <BinaryData.h>

namespace zozavodi
{
AttenuationHandleImageComponent::AttenuationHandleImageComponent (bool isEq)
{
    setImage (
        isEq ? juce::ImageCache::getFromMemory (BinaryData::AttenHandleBlue_png, BinaryData::AttenHandleBlue_pngSize)
             : juce::ImageCache::getFromMemory (BinaryData::AttenHandlePink_png, BinaryData::AttenHandlePink_pngSize));
    // The bounds are 12 x 12 whatever size the picture has.
    setSize (size, size);
}
} // namespace zozavodi
