#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** Hands mouse-down, drag, up and double-click to functions its owner assigns; an unassigned
    function, and every other mouse event, does nothing. Message thread only. */
class CustomizableMouseListener : public juce::MouseListener
{
public:
    using Callback = std::function<void (const juce::MouseEvent&)>;

    CustomizableMouseListener();
    ~CustomizableMouseListener() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseDoubleClick (const juce::MouseEvent& event) override;

    Callback onMouseDown;
    Callback onMouseDrag;
    Callback onMouseUp;
    Callback onMouseDoubleClick;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomizableMouseListener)
};
} // namespace zozavodi
