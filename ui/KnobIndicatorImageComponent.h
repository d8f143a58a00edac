#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The coloured mark of a knob: a square picture with the mark at its top centre, so that at no
    rotation it points straight up. Starts gray. Message thread only. */
class KnobIndicatorImageComponent : public juce::ImageComponent
{
public:
    KnobIndicatorImageComponent();

    /** "pink", "green", "yellow", "purple" or "gray", case included; any other word keeps the
        picture shown. The pictures come from the image cache, so a word that names the picture
        already shown causes no repaint. */
    void setColour (const juce::String& colourWord);
    using juce::Component::setColour;

    /** The picture of a colour word, or an invalid image for a word outside the list. */
    static juce::Image getPictureFor (const juce::String& colourWord);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KnobIndicatorImageComponent)
};
} // namespace zozavodi
