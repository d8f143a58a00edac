/*
 * Reads back what the X server shows, over a connection of its own that the constructor opens with
 * retries and the destructor closes. screenAreaOf turns a component's native peer into root-window
 * coordinates, grabWindow grabs that area, and grabArea copies root-window pixels into an RGB
 * image, scaling each channel by the XImage's masks.
 */
#include "support/ScreenGrabber.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstdlib>

namespace
{
Display* asDisplay (void* display)
{
    return static_cast<Display*> (display);
}

/** Scales one channel, given by its mask in a pixel value, to 8 bits. */
juce::uint8 channel (unsigned long pixel, unsigned long mask)
{
    if (mask == 0)
        return 0;
    // The mask's lowest set bit gives the shift, and the mask shifted down gives the channel's top
    // value: for the mask 0xf800 the shift is 11 and the maximum 31, so a raw 16 becomes 16 * 255
    // / 31 = 131 and 31 becomes 255.
    const auto shift = __builtin_ctzl (mask);
    const auto maximum = mask >> shift;
    return static_cast<juce::uint8> (((pixel & mask) >> shift) * 255u / maximum);
}
// Returning without acting lets Xlib carry on after any error instead of ending the process.
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

constexpr int openTimeoutMs = 10000;
} // namespace

void installHostXErrorHandler()
{
    // A function-local static runs its initialiser once, so later calls leave the handler as it
    // is.
    static const auto installed = []
    {
        XSetErrorHandler (ignoreError);
        return true;
    }();
    juce::ignoreUnused (installed);
}

ScreenGrabber::ScreenGrabber()
{
    if (const char* name = std::getenv ("DISPLAY"))
        displayName = name;
    if (displayName.isEmpty())
        return;

    // Retries every 50 ms until a connection opens or 10 s have passed; openAttempts counts the
    // tries for describe().
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (openTimeoutMs);
    for (;;)
    {
        ++openAttempts;
        display = XOpenDisplay (nullptr);
        if (display != nullptr || juce::Time::getMillisecondCounter() > deadline)
            return;
        juce::Thread::sleep (50);
    }
}

ScreenGrabber::~ScreenGrabber()
{
    if (display != nullptr)
        XCloseDisplay (asDisplay (display));
}

juce::String ScreenGrabber::describe() const
{
    if (displayName.isEmpty())
        return "DISPLAY is not set";
    if (display == nullptr)
        return "display \"" + displayName + "\" did not open in " + juce::String (openAttempts) + " attempts over " +
               juce::String (openTimeoutMs / 1000) + " s";

    auto* d = asDisplay (display);
    // Gives the default screen's width, height and depth, such as "screen 1280 x 1024 x 24", and
    // the attempt number only when the first try failed.
    const auto screen = DefaultScreen (d);
    return "display \"" + displayName + "\", screen " + juce::String (DisplayWidth (d, screen)) + " x " +
           juce::String (DisplayHeight (d, screen)) + " x " + juce::String (DefaultDepth (d, screen)) +
           (openAttempts > 1 ? ", opened at attempt " + juce::String (openAttempts) : juce::String());
}

juce::Rectangle<int> ScreenGrabber::screenAreaOf (const juce::Component& topLevelWindow)
{
    auto* peer = topLevelWindow.getPeer();
    if (display == nullptr || peer == nullptr)
        return {};

    auto* d = asDisplay (display);
    const auto window = reinterpret_cast<Window> (peer->getNativeHandle());
    XWindowAttributes attributes{};
    // Only a viewable window, mapped along with all its ancestors, has pixels on the screen;
    // anything else gives an empty area, which grabWindow turns into an invalid image.
    if (XGetWindowAttributes (d, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return {};

    int x = 0, y = 0;
    Window child = 0;
    // The window's own origin, translated to root coordinates, is its top left corner on the
    // screen.
    XTranslateCoordinates (d, window, DefaultRootWindow (d), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

juce::Image ScreenGrabber::grabWindow (const juce::Component& topLevelWindow)
{
    const auto area = screenAreaOf (topLevelWindow);
    return area.isEmpty() ? juce::Image() : grabArea (area);
}

juce::Image ScreenGrabber::grabArea (juce::Rectangle<int> area)
{
    if (display == nullptr)
        return {};

    auto* d = asDisplay (display);
    // Only our own requests are surely done here; other clients' drawing may still be on its way,
    // so callers poll for what they expect.
    XSync (d, False);
    const auto screen =
        juce::Rectangle<int> (DisplayWidth (d, DefaultScreen (d)), DisplayHeight (d, DefaultScreen (d)));
    area = area.getIntersection (screen);
    if (area.isEmpty())
        return {};

    auto* image = XGetImage (d,
                             DefaultRootWindow (d),
                             area.getX(),
                             area.getY(),
                             static_cast<unsigned int> (area.getWidth()),
                             static_cast<unsigned int> (area.getHeight()),
                             AllPlanes,
                             ZPixmap);
    if (image == nullptr)
        return {};

    juce::Image result (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    {
        // The bitmap data is scoped so that it is released before the XImage is freed and the
        // image is returned.
        const juce::Image::BitmapData pixels (result, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // In ZPixmap form each value holds the channels at its masks' positions, whatever
                // the server's depth.
                const auto value = XGetPixel (image, x, y);
                pixels.setPixelColour (x,
                                       y,
                                       juce::Colour (channel (value, image->red_mask),
                                                     channel (value, image->green_mask),
                                                     channel (value, image->blue_mask)));
            }
    }
    XDestroyImage (image);
    return result;
}
