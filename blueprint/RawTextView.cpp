/*
 * Keeps a text run and lets mouse clicks pass through. Each change repaints the parent, which
 * draws the text.
 */
#include "RawTextView.h"

namespace blueprint
{

RawTextView::RawTextView (const juce::String& initialText)
    : text (initialText)
{
    setInterceptsMouseClicks (false, false);
}

void RawTextView::setText (const juce::String& newText)
{
    text = newText;
    if (auto* parent = getParentComponent())
        parent->repaint();
}

} // namespace blueprint
