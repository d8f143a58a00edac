#include "ui/AboutBGView.h"

#include <BinaryData.h>

namespace zozavodi
{
AboutBGView::AboutBGView()
    : image (juce::ImageCache::getFromMemory (BinaryData::AboutBG_png, BinaryData::AboutBG_pngSize))
{
    // The about text scrolls above it; the stretched picture is kept rather than redrawn.
    setBufferedToImage (true);
}

AboutBGView::~AboutBGView() = default;

void AboutBGView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}
} // namespace zozavodi
