#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi::pictures
{

// The pictures of the 2-D top view: source badges, loudspeakers seen from above (their front
// facing down, towards a listener below them, at angle 0), the headphone, the rotatable
// sound-field picture and the group handle.
class TopViewPainter
{
public:
    enum class SpeakerLevel
    {
        lower,
        middle,
        upper,
        top
    };

    static juce::Image paintChannelSource (const juce::String& name, int width, int height);
    static juce::Image paintSpeaker (SpeakerLevel level, int width, int height);
    static juce::Image paintHeadphone (int width, int height);
    static juce::Image paintAmbisonicImage (int width, int height);
    static juce::Image paintPanHandle (int width, int height);

    // Headphones seen from the front, fitted into a square; the 3-D scene's atlas draws them too.
    static void drawHeadphones (juce::Graphics& g, juce::Rectangle<float> square);
};

} // namespace zozavodi::pictures
