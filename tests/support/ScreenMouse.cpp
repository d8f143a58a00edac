/*
 * Drives the X pointer through the XTest extension over a connection it keeps only when the
 * extension is there. Every call does nothing without that connection, and each call flushes so
 * the server gets the event at once.
 */
#include "support/ScreenMouse.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

// Core X button numbers: 1 is the left button, 4 and 5 are the wheel's up and down.
constexpr unsigned int leftButton = 1, wheelUpButton = 4, wheelDownButton = 5;
} // namespace

ScreenMouse::ScreenMouse()
{
    auto* opened = XOpenDisplay (nullptr);
    if (opened == nullptr)
        return;
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (opened, &eventBase, &errorBase, &major, &minor))
    {
        XCloseDisplay (opened);
        return;
    }
    display = opened;
}

ScreenMouse::~ScreenMouse()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

void ScreenMouse::moveTo (juce::Point<int> screenPosition)
{
    if (display == nullptr)
        return;
    // Screen -1 means the pointer's current screen; CurrentTime sends the event with no delay.
    XTestFakeMotionEvent (asDisplay (display), -1, screenPosition.x, screenPosition.y, CurrentTime);
    XFlush (asDisplay (display));
}

void ScreenMouse::press()
{
    button (leftButton, true);
}

void ScreenMouse::release()
{
    button (leftButton, false);
}

void ScreenMouse::wheelNotch (bool up)
{
    // The server reports a notch as a press and a release of its wheel button.
    button (up ? wheelUpButton : wheelDownButton, true);
    button (up ? wheelUpButton : wheelDownButton, false);
}

void ScreenMouse::button (unsigned int number, bool down)
{
    if (display == nullptr)
        return;
    XTestFakeButtonEvent (asDisplay (display), number, down ? True : False, CurrentTime);
    XFlush (asDisplay (display));
}
