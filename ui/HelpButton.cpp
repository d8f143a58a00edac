/*
 * Lays the help icon over the whole view and listens to the icon's mouse events alongside it.
 */
#include "ui/HelpButton.h"

#include <BinaryData.h>

namespace zozavodi
{
HelpButton::HelpButton (HelpImageComponent::UrlLauncher launcher)
    : image (std::move (launcher))
{
    image.setImage (juce::ImageCache::getFromMemory (BinaryData::Help_Icon_png, BinaryData::Help_Icon_pngSize));
    addAndMakeVisible (image);
    // True: events from the icon's children reach the view as well.
    image.addMouseListener (this, true);
}

HelpButton::~HelpButton()
{
    image.removeMouseListener (this);
}

void HelpButton::resized()
{
    blueprint::View::resized();
    image.setBounds (0, 0, getWidth(), getHeight());
}
} // namespace zozavodi
