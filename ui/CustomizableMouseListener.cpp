/*
 * Forwards four mouse events to std::function members that the owner fills in. Each goes through a
 * helper that skips an empty function, so any of them can be left unset.
 */
#include "ui/CustomizableMouseListener.h"

namespace zozavodi
{
namespace
{
    // Invoking an empty std::function throws bad_function_call, so this check turns an unset
    // callback into a no-op.
    void callIfSet (const CustomizableMouseListener::Callback& callback, const juce::MouseEvent& event)
    {
        if (callback)
            callback (event);
    }
} // namespace

CustomizableMouseListener::CustomizableMouseListener() = default;
CustomizableMouseListener::~CustomizableMouseListener() = default;

void CustomizableMouseListener::mouseDown (const juce::MouseEvent& event)
{
    callIfSet (onMouseDown, event);
}
void CustomizableMouseListener::mouseDrag (const juce::MouseEvent& event)
{
    callIfSet (onMouseDrag, event);
}
void CustomizableMouseListener::mouseUp (const juce::MouseEvent& event)
{
    callIfSet (onMouseUp, event);
}
void CustomizableMouseListener::mouseDoubleClick (const juce::MouseEvent& event)
{
    callIfSet (onMouseDoubleClick, event);
}
} // namespace zozavodi
