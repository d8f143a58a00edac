#include "ui/KnobIndicatorImageComponent.h"

#include <BinaryData.h>

namespace zozavodi
{
KnobIndicatorImageComponent::KnobIndicatorImageComponent()
{
    // Gray until a tick picks a colour, so a knob never shows an empty face.
    setImage (getPictureFor ("gray"));
    // Display only: the label laid over the knob takes the mouse.
    setInterceptsMouseClicks (false, false);
}

juce::Image KnobIndicatorImageComponent::getPictureFor (const juce::String& colourWord)
{
    const auto picture = [] (const char* data, int size) { return juce::ImageCache::getFromMemory (data, size); };

    if (colourWord == "pink")
        return picture (BinaryData::KnobIndicatorPink_png, BinaryData::KnobIndicatorPink_pngSize);
    if (colourWord == "green")
        return picture (BinaryData::KnobIndicatorGreen_png, BinaryData::KnobIndicatorGreen_pngSize);
    if (colourWord == "yellow")
        return picture (BinaryData::KnobIndicatorYellow_png, BinaryData::KnobIndicatorYellow_pngSize);
    if (colourWord == "purple")
        return picture (BinaryData::KnobIndicatorPurple_png, BinaryData::KnobIndicatorPurple_pngSize);
    if (colourWord == "gray")
        return picture (BinaryData::KnobIndicatorGray_png, BinaryData::KnobIndicatorGray_pngSize);
    return {};
}

void KnobIndicatorImageComponent::setColour (const juce::String& colourWord)
{
    const auto picture = getPictureFor (colourWord);
    if (picture.isValid())
        setImage (picture);
}
} // namespace zozavodi
