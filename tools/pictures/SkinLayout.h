#pragma once

#include <juce_graphics/juce_graphics.h>

#include <map>

namespace zozavodi::pictures
{

// Where the editor's script puts each view, in editor pixels, so that the skins' panels, wells and
// knob bodies lie under the native views that the editor lays over them. The tree mirrors the
// script's component tree and its flexbox properties, laid out by the same Yoga nodes that the
// script root uses. Views are named by their element type, or by their box where one type occurs
// more than once (for example "AzimuthKnob", "WidthKnob", "DepthWidthLink").
class SkinLayout
{
public:
    // Lays the normal or the advanced layout out for an editor of the given size.
    SkinLayout (bool advanced, float editorWidth, float editorHeight);

    // The rectangle of a named view; asserts and returns an empty rectangle for an unknown name.
    juce::Rectangle<float> operator[] (const juce::String& name) const;

    bool contains (const juce::String& name) const { return rectangles.count (name) != 0; }

private:
    std::map<juce::String, juce::Rectangle<float>> rectangles;
};

} // namespace zozavodi::pictures
