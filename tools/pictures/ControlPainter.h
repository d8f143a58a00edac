#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi::pictures
{

// The pictures that the parameter controls show over the skin: knob indicators, link switches,
// the master-gain handle, the transcoding slider and the attenuation handles.
class ControlPainter
{
public:
    // A transparent square with a short mark at its top centre (12 o'clock at angle 0).
    static juce::Image paintKnobIndicator (juce::Colour colour, int width, int height);

    // A round button with a closed (on) or a broken (off) chain link.
    static juce::Image paintLink (bool on, int width, int height);

    // The master-gain fader cap.
    static juce::Image paintSliderHandle (int width, int height);

    // The whole horizontal seven-step slider with its knob at order 1 (left) to 7 (right); order 0
    // draws the bare, dimmed track of the inactive slider.
    static juce::Image paintTranscodeSlider (int order, int width, int height);

    // A small disc in the colour of its attenuation plot.
    static juce::Image paintAttenuationHandle (juce::Colour colour, int width, int height);
};

} // namespace zozavodi::pictures
