#include "ui/ToggleImageComponent.h"

namespace zozavodi
{
ToggleImageComponent::ToggleImageComponent (juce::Image onPicture, juce::Image offPicture)
    : onImage (std::move (onPicture))
    , offImage (std::move (offPicture))
{
    setImage (offImage);
}

void ToggleImageComponent::setOn (bool shouldBeOn)
{
    on = shouldBeOn;
    // The image component repaints only when the picture changes.
    setImage (on ? onImage : offImage);
}
} // namespace zozavodi
