/*
 * Checks that CustomizableMouseListener passes mouse down, drag, up and double-click each to its
 * own assignable function and to no other. One made-up event at (3, 4) goes through all eight
 * listener callbacks. Each assigned function appends its label and the event position, so the
 * recorded list shows which functions ran and in what order.
 */
#include "ui/CustomizableMouseListener.h"

#include <gtest/gtest.h>

using namespace zozavodi;

TEST (CustomizableMouseListener, EachOfTheFourEventsReachesOnlyItsOwnFunction)
{
    juce::Component component;
    component.setBounds (0, 0, 40, 40);
    CustomizableMouseListener listener;
    std::vector<std::string> calls;
    // record builds one handler per label. The label is a string literal, so the pointer the inner
    // lambda keeps stays valid for the whole test.
    const auto record = [&calls] (const char* name)
    {
        return [&calls, name] (const juce::MouseEvent& event)
        { calls.push_back (name + event.position.toString().toStdString()); };
    };
    listener.onMouseDown = record ("down ");
    listener.onMouseDrag = record ("drag ");
    listener.onMouseUp = record ("up ");
    listener.onMouseDoubleClick = record ("double ");

    // The same event, positioned at (3, 4) on the component and with one click and no drag, is
    // reused for every callback below.
    const auto event = juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                                         {3.0f, 4.0f},
                                         {},
                                         0.0f,
                                         0.0f,
                                         0.0f,
                                         0.0f,
                                         0.0f,
                                         &component,
                                         &component,
                                         juce::Time::getCurrentTime(),
                                         {3.0f, 4.0f},
                                         juce::Time::getCurrentTime(),
                                         1,
                                         false);
    listener.mouseDown (event);
    listener.mouseDrag (event);
    listener.mouseUp (event);
    listener.mouseDoubleClick (event);
    // Move, enter, exit and the wheel must record nothing, so the expected list below holds
    // exactly the four assigned calls, in the order they were sent.
    listener.mouseMove (event);
    listener.mouseEnter (event);
    listener.mouseExit (event);
    listener.mouseWheelMove (event, {});

    EXPECT_EQ (calls, (std::vector<std::string>{"down 3, 4", "drag 3, 4", "up 3, 4", "double 3, 4"}));

    // Unassigned functions do nothing.
    CustomizableMouseListener empty;
    // These calls must skip the empty functions rather than invoke them; the test passes if they
    // simply return.
    empty.mouseDown (event);
    empty.mouseDrag (event);
    empty.mouseUp (event);
    empty.mouseDoubleClick (event);
}
