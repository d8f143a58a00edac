/*
 * Shows the logo picture from the embedded binary data, resized on every layout to cover the whole
 * view.
 */
#include "ui/ProductLogo.h"

#include <BinaryData.h>

namespace zozavodi
{
ProductLogo::ProductLogo()
{
    image.setImage (juce::ImageCache::getFromMemory (BinaryData::ProductLogo_png, BinaryData::ProductLogo_pngSize));
    addAndMakeVisible (image);
}

ProductLogo::~ProductLogo() = default;

void ProductLogo::resized()
{
    blueprint::View::resized();
    image.setBounds (0, 0, getWidth(), getHeight());
}
} // namespace zozavodi
