#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi::pictures
{

// Helpers that several pictures share.

// A transparent ARGB picture of the given size.
juce::Image newPicture (int width, int height);

// The embedded Roboto face at a height in pixels.
juce::Font roboto (float height);

// Text as an outline, centred on a point, so that it can be filled, stroked or emboldened.
// The text's cap height is fitted to capHeight.
juce::Path
textOutline (const juce::String& text, juce::Point<float> centre, float capHeight, float extraKerning = 0.0f);

// An upper-case caption, letter-spaced, centred in a box.
void drawCaption (
    juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Colour colour, float capHeight);

// The round labelled badge of a channel source, as the 2-D and the 3-D views show it.
void drawSourceBadge (juce::Graphics& g, juce::Point<float> centre, float radius, const juce::String& name);

} // namespace zozavodi::pictures
