#include "ui/BackgroundImageView.h"

#include "core/ConfigStateIds.h"
#include "ui/ImageDownscaler.h"

#include <BinaryData.h>

namespace zozavodi
{
BackgroundImageView::BackgroundImageView (juce::ValueTree& tree)
    : skins{getSkin (false, false), getSkin (false, true), getSkin (true, false), getSkin (true, true)}
    , configState (tree)
{
    // The pictures are large; stretching one on every repaint of a view above it would cost more
    // than keeping the stretched copy.
    setBufferedToImage (true);
    configState.addListener (this);
}

BackgroundImageView::~BackgroundImageView()
{
    configState.removeListener (this);
}

juce::Image BackgroundImageView::getSkin (bool isDark, bool isAdvanced)
{
    if (isDark)
        return isAdvanced ? juce::ImageCache::getFromMemory (BinaryData::SkinDarkAdvanced_png,
                                                             BinaryData::SkinDarkAdvanced_pngSize)
                          : juce::ImageCache::getFromMemory (BinaryData::SkinDark_png, BinaryData::SkinDark_pngSize);
    return isAdvanced ? juce::ImageCache::getFromMemory (BinaryData::SkinLightAdvanced_png,
                                                         BinaryData::SkinLightAdvanced_pngSize)
                      : juce::ImageCache::getFromMemory (BinaryData::SkinLight_png, BinaryData::SkinLight_pngSize);
}

void BackgroundImageView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);
    const auto isAdvanced = static_cast<bool> (configState[ConfigStateIds::isAdvanced]);
    const auto isDark = static_cast<bool> (configState[ConfigStateIds::isDark]);
    const auto index = static_cast<size_t> ((isDark ? 2 : 0) + (isAdvanced ? 1 : 0));

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (static_cast<float> (getWidth()) * pixelScale);
    const auto height = juce::roundToInt (static_cast<float> (getHeight()) * pixelScale);
    if (index != shrunkSkinIndex || shrunkSkin.getWidth() != width || shrunkSkin.getHeight() != height)
    {
        shrunkSkin = ImageDownscaler::downscale (skins[index], width, height);
        shrunkSkinIndex = index;
    }
    // One shrunk pixel on each pixel of the target: no further filtering.
    g.drawImage (shrunkSkin, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void BackgroundImageView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    repaint();
}

void BackgroundImageView::valueTreeRedirected (juce::ValueTree&)
{
    repaint();
}
} // namespace zozavodi
