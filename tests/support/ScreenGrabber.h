#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keeps the X server's error reports from ending the process, as a host application does (the
    framework installs such handlers only in its own applications; on a server without a window
    manager, the framework's windows ask for properties that do not exist). Once per process,
    before the first window; it stays, since errors of closed windows may still arrive. */
void installHostXErrorHandler();

/** Reads pixels back from the X server, as they are on the screen. A hosted plug-in's view is an
    X window of its own inside the host's, so the framework's component snapshots never contain
    it; the server's picture does. Test thread only. */
class ScreenGrabber
{
public:
    /** Opens the display that DISPLAY names. A virtual server that has just lost its last client
        resets itself and drops connections meanwhile, so opening is retried for a while; the
        connection, held from then on, keeps the server from resetting under the test's windows. */
    ScreenGrabber();
    ~ScreenGrabber();

    /** False when no display could be opened. */
    bool isConnected() const noexcept { return display != nullptr; }

    /** The display and its screen, or why none is open, for failure messages. */
    juce::String describe() const;

    /** The screen area of a desktop window, children of every client included; an invalid image
        when the window is not on the screen. */
    juce::Image grabWindow (const juce::Component& topLevelWindow);

    /** A screen area in the server's pixels, clipped to the screen. */
    juce::Image grabArea (juce::Rectangle<int> area);

    /** Where the window's top left corner and size are on the screen, in the server's pixels. */
    juce::Rectangle<int> screenAreaOf (const juce::Component& topLevelWindow);

private:
    void* display = nullptr;
    juce::String displayName;
    int openAttempts = 0;

    JUCE_DECLARE_NON_COPYABLE (ScreenGrabber)
};
