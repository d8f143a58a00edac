#pragma once

#include "View.h"

namespace blueprint
{

// The built-in "Text" view: draws the text of its raw-text children.
//
// Properties: "color" (hex text, alpha first), "font-size" (default 12), "font-family",
// "font-style" (flags: 1 bold, 2 italic, 4 underlined), "justification" (juce::Justification
// flags, default top-left), "line-spacing" and "word-wrap" (0 none, otherwise by word).
//
// Message thread only.
class TextView : public View
{
public:
    TextView() = default;

    // The text of all raw-text children, in order.
    juce::String getText() const;

    // The size the text needs within maxWidth (unbounded when maxWidth is not finite).
    juce::Rectangle<float> measureText (float maxWidth) const;

    void paint (juce::Graphics& g) override;

private:
    juce::Font getFont() const;
    juce::TextLayout createLayout (float maxWidth) const;
};

} // namespace blueprint
