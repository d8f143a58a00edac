#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The system's mouse on the X server, moved and pressed through the server's test extension, so
    that every client (a hosted plug-in's own windows too) gets the events a user's hand would
    make. Positions are in the server's screen pixels. Test thread only. */
class ScreenMouse
{
public:
    ScreenMouse();
    ~ScreenMouse();

    /** False when no display could be opened or it lacks the test extension. */
    bool isConnected() const noexcept { return display != nullptr; }

    void moveTo (juce::Point<int> screenPosition);
    void press();
    void release();
    /** One notch of the wheel: up (away from the user) or down. */
    void wheelNotch (bool up);

private:
    void button (unsigned int number, bool down);

    void* display = nullptr;

    JUCE_DECLARE_NON_COPYABLE (ScreenMouse)
};
