#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <vector>

namespace zozavodi::pictures
{

// Where the editor's script puts each view, in editor pixels, so that the skins' panels, wells and
// knob bodies lie under the native views that the editor lays over them. It runs the embedded
// script bundle itself, against stand-in native views, and reads the layout that the script root
// computes: the script is the one source of the layout, and an edit to it moves the pictures with
// it when they are drawn again.
//
// Views are named by their element type where it occurs once; knobs, scale links and the position
// labels by their parameter ("AzimuthKnob", "WidthKnob", "DepthWidthLink", "MasterGainLabel", and
// "XLabel" for the cell that holds the X label); a knob's box is its name with "Box" appended; and
// the boxes the skins frame by their place ("TopRow", "MainPanel", "RotationContainer", ...).
// Message thread (the script root is a component).
class SkinLayout
{
public:
    // One element of the script's tree.
    struct Element
    {
        juce::String type;              // the native element type, or "View"
        juce::String name;              // empty unless the skins know it
        juce::NamedValueSet properties; // what the script handed the element, functions left out
        juce::Rectangle<float> bounds;  // in the editor
        int depth = 0;                  // 0 for the elements the script renders into the root
    };

    // Lays the normal or the advanced layout out for an editor of the given size, with the theme
    // told to the script as the editor tells it.
    SkinLayout (bool advanced, bool dark, float editorWidth, float editorHeight);

    // The rectangle of a named view; asserts and returns an empty rectangle for an unknown name.
    juce::Rectangle<float> operator[] (const juce::String& name) const;

    bool contains (const juce::String& name) const { return rectangles.count (name) != 0; }

    // Every element, parents before their children, in the script's order.
    const std::vector<Element>& getElements() const noexcept { return elements; }

    // Errors the script reported while it ran; empty when it ran cleanly.
    const juce::StringArray& getScriptErrors() const noexcept { return scriptErrors; }

private:
    std::vector<Element> elements;
    std::map<juce::String, juce::Rectangle<float>> rectangles;
    juce::StringArray scriptErrors;
};

} // namespace zozavodi::pictures
