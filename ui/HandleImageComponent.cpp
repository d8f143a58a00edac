/*
 * Loads the pan handle picture from embedded data, makes it square and caches its rendering.
 */
#include "ui/HandleImageComponent.h"

#include <BinaryData.h>

namespace zozavodi
{
HandleImageComponent::HandleImageComponent()
{
    setImage (juce::ImageCache::getFromMemory (BinaryData::handle_pan_png, BinaryData::handle_pan_pngSize));
    setSize (initialSize, initialSize);
    setBufferedToImage (true);
}
} // namespace zozavodi
