#pragma once

#include "View.h"

namespace blueprint
{

// A run of text inside a "Text" view. It draws nothing itself: its Text parent lays out and
// paints the text of all its runs.
//
// Message thread only.
class RawTextView : public View
{
public:
    explicit RawTextView (const juce::String& initialText);

    const juce::String& getText() const noexcept { return text; }
    void setText (const juce::String& newText);

private:
    juce::String text;
};

} // namespace blueprint
