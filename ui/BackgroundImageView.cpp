#include "ui/BackgroundImageView.h"

#include "core/ConfigStateIds.h"
#include "ui/ImageDownscaler.h"

#include <BinaryData.h>
#include <utility>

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

size_t BackgroundImageView::skinIndexInTree() const
{
    const auto isAdvanced = static_cast<bool> (configState[ConfigStateIds::isAdvanced]);
    const auto isDark = static_cast<bool> (configState[ConfigStateIds::isDark]);
    return static_cast<size_t> ((isDark ? 2 : 0) + (isAdvanced ? 1 : 0));
}

void BackgroundImageView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);
    const auto index = skinIndexInTree();
    skinIndexShown = index;

    const auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto width = juce::roundToInt (static_cast<float> (getWidth()) * pixelScale);
    const auto height = juce::roundToInt (static_cast<float> (getHeight()) * pixelScale);
    auto fits = [&] (const ShrunkSkin& skin)
    { return skin.index == index && skin.image.getWidth() == width && skin.image.getHeight() == height; };
    if (! fits (shrunkSkin))
    {
        std::swap (shrunkSkin, previousShrunkSkin);
        if (! fits (shrunkSkin))
            shrunkSkin = {ImageDownscaler::downscale (skins[index], width, height), index};
    }
    // One shrunk pixel on each pixel of the target: no further filtering.
    g.drawImage (shrunkSkin.image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}

void BackgroundImageView::followTree()
{
    // Painting this view paints every view over it: only another picture is worth that. A state
    // restore that keeps the theme and the layout leaves the window as it is.
    if (skinIndexInTree() != skinIndexShown)
        repaint();
}

void BackgroundImageView::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&)
{
    followTree();
}

void BackgroundImageView::valueTreeRedirected (juce::ValueTree&)
{
    followTree();
}
} // namespace zozavodi
