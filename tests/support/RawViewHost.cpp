/*
 * Hosts the plug-in's editor views directly through the VST3 view interfaces on an X display,
 * apart from the framework's editor hosting. The constructor opens the display and a Frame, then
 * builds a ConnectedController only if the display opened. Views go through createView, then
 * attach to a window from createWindow, then close. Frame keeps a map from view to window, so that
 * resize requests move the right window. It also keeps a map from file descriptor to handlers,
 * wired to the framework's Linux event loop. The destructor tears down the controller, then the
 * frame, then the windows and the display.
 */
#include "support/RawViewHost.h"

#include "support/PluginHost.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivstmessage.h>
// Last: its macros (None, Bool, Status) would rename what other headers declare.
#include <X11/Xlib.h>

namespace vst = Steinberg::Vst;

namespace
{
// Compares all 16 raw bytes of the asked id with the interface's id.
bool sameInterface (const Steinberg::TUID asked, const Steinberg::FUID& interfaceId)
{
    return std::memcmp (asked, interfaceId.toTUID(), sizeof (Steinberg::TUID)) == 0;
}

// The display is held as an untyped pointer; each use casts it back here.
Display* xDisplayOf (void* display)
{
    return static_cast<Display*> (display);
}
} // namespace

/** The host's side of every view: the plug frame that resizes the view's window, and the run loop
    that the plug-in hands its file descriptors to, served by the test thread's message loop as
    the framework's hosting serves it. Lives as long as the host; counts no references. */
class RawViewHost::Frame : public Steinberg::IPlugFrame, public Steinberg::Linux::IRunLoop
{
public:
    // The frame does not own the display; the host closes it only after the frame is gone.
    explicit Frame (Display* displayToUse)
        : xDisplay (displayToUse)
    {
    }

    // Every descriptor still registered is unregistered, so the event loop cannot call into a
    // destroyed frame.
    ~Frame()
    {
        for (const auto& entry : handlers)
            juce::LinuxEventLoop::unregisterFdCallback (entry.first);
    }

    // Records the window a view attached to, so that resizeView can find it; close removes the
    // entry again through forget.
    void setWindowOf (Steinberg::IPlugView* view, RawViewHost::WindowId window) { windowOfView[view] = window; }
    void forget (Steinberg::IPlugView* view) { windowOfView.erase (view); }

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        // FUnknown resolves to the IPlugFrame base, so one object answers both ids; IRunLoop is
        // reached by querying this same frame.
        if (sameInterface (iid, Steinberg::IPlugFrame::iid) || sameInterface (iid, Steinberg::FUnknown::iid))
        {
            *object = static_cast<Steinberg::IPlugFrame*> (this);
            return Steinberg::kResultOk;
        }
        if (sameInterface (iid, Steinberg::Linux::IRunLoop::iid))
        {
            *object = static_cast<Steinberg::Linux::IRunLoop*> (this);
            return Steinberg::kResultOk;
        }
        *object = nullptr;
        return Steinberg::kNoInterface;
    }
    // Constant counts and no self-deletion: the host's unique_ptr alone decides the frame's
    // lifetime.
    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

    // The view asks for a size: the host's window takes it, and the view is told.
    Steinberg::tresult PLUGIN_API resizeView (Steinberg::IPlugView* view, Steinberg::ViewRect* newSize) override
    {
        if (view == nullptr || newSize == nullptr)
            return Steinberg::kInvalidArgument;
        const auto window = windowOfView.find (view);
        // A view with no recorded window, or a size of zero or less, gets no window change but is
        // still told the size.
        if (window != windowOfView.end() && newSize->getWidth() > 0 && newSize->getHeight() > 0)
        {
            // A window of the plug-in's asking, kept within what an X server takes.
            XResizeWindow (xDisplay,
                           window->second,
                           static_cast<unsigned> (std::min (newSize->getWidth(), 32767)),
                           static_cast<unsigned> (std::min (newSize->getHeight(), 32767)));
            XFlush (xDisplay);
        }
        // The view's own answer to onSize is what the frame returns.
        return view->onSize (newSize);
    }

    Steinberg::tresult PLUGIN_API registerEventHandler (Steinberg::Linux::IEventHandler* handler,
                                                        Steinberg::Linux::FileDescriptor fd) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;
        // operator[] creates the list on first use. Only the first handler for a descriptor
        // registers a callback with the event loop; later ones join the list that the same
        // callback walks.
        auto& forFd = handlers[fd];
        if (forFd.empty())
            juce::LinuxEventLoop::registerFdCallback (fd,
                                                      [this] (int descriptor)
                                                      {
                                                          // A copy: a handler may unregister itself.
                                                          const auto current = handlers[descriptor];
                                                          for (auto* h : current)
                                                              h->onFDIsSet (descriptor);
                                                      });
        forFd.push_back (handler);
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API unregisterEventHandler (Steinberg::Linux::IEventHandler* handler) override
    {
        if (handler == nullptr)
            return Steinberg::kInvalidArgument;
        // The handler is removed from every descriptor it was on. A descriptor whose list empties
        // is unregistered and erased, and erase hands back the next iterator, so the loop advances
        // only in the other branch.
        for (auto entry = handlers.begin(); entry != handlers.end();)
        {
            auto& forFd = entry->second;
            forFd.erase (std::remove (forFd.begin(), forFd.end(), handler), forFd.end());
            if (forFd.empty())
            {
                juce::LinuxEventLoop::unregisterFdCallback (entry->first);
                entry = handlers.erase (entry);
            }
            else
            {
                ++entry;
            }
        }
        return Steinberg::kResultTrue;
    }

    // The framework's client drives everything through its descriptors; it asks for no timer.
    Steinberg::tresult PLUGIN_API registerTimer (Steinberg::Linux::ITimerHandler*,
                                                 Steinberg::Linux::TimerInterval) override
    {
        return Steinberg::kNotImplemented;
    }
    Steinberg::tresult PLUGIN_API unregisterTimer (Steinberg::Linux::ITimerHandler*) override
    {
        return Steinberg::kNotImplemented;
    }

private:
    Display* xDisplay;
    std::map<int, std::vector<Steinberg::Linux::IEventHandler*>> handlers;
    std::map<Steinberg::IPlugView*, RawViewHost::WindowId> windowOfView;
};

// The frame is built even when no display opens. The controller is built only with a display, so
// isReady is false without an X server.
RawViewHost::RawViewHost (juce::AudioPluginInstance& instance)
{
    display = XOpenDisplay (nullptr);
    frame = std::make_unique<Frame> (xDisplayOf (display));

    if (display != nullptr)
        controller = std::make_unique<ConnectedController> (instance);
}

RawViewHost::~RawViewHost()
{
    // The controller goes first, which disconnects it. Then the frame unregisters its descriptors.
    // The windows and the display go last, because the frame used the display.
    controller.reset();
    frame.reset();
    if (display != nullptr)
    {
        for (const auto window : windows)
            XDestroyWindow (xDisplayOf (display), window);
        XCloseDisplay (xDisplayOf (display));
    }
}

bool RawViewHost::isReady() const noexcept
{
    return controller != nullptr && controller->isReady();
}

RawViewHost::WindowId RawViewHost::createWindow (int width, int height)
{
    // 0 stands for no window when no display is open.
    if (display == nullptr)
        return 0;
    auto* x = xDisplayOf (display);
    const auto screen = DefaultScreen (x);
    const auto window = XCreateSimpleWindow (x,
                                             RootWindow (x, screen),
                                             0,
                                             0,
                                             static_cast<unsigned> (width),
                                             static_cast<unsigned> (height),
                                             0,
                                             BlackPixel (x, screen),
                                             backgroundPixel);
    XMapWindow (x, window);
    // XSync waits until the server has created and mapped the window, so the window exists before
    // a view attaches to it.
    XSync (x, False);
    windows.push_back (window);
    return window;
}

Steinberg::IPlugView* RawViewHost::createView()
{
    if (! isReady())
        return nullptr;
    // isReady guarantees the controller exists. The returned view carries the caller's reference,
    // which close releases.
    auto* view = (*controller)->createView (vst::ViewType::kEditor);
    // The frame is set before attaching, so size requests made during attached already reach it.
    if (view != nullptr)
        view->setFrame (frame.get());
    return view;
}

Steinberg::tresult RawViewHost::attach (Steinberg::IPlugView& view, WindowId parent)
{
    // The X window id travels as a pointer-sized integer in the void* parameter, as the X11 embed
    // platform type takes it.
    const auto result = view.attached (reinterpret_cast<void*> (static_cast<std::uintptr_t> (parent)),
                                       Steinberg::kPlatformTypeX11EmbedWindowID);
    // Only a successful attach links view and window, so resizes of failed views touch no window.
    if (result == Steinberg::kResultTrue)
        frame->setWindowOf (&view, parent);
    return result;
}

void RawViewHost::close (Steinberg::IPlugView*& view)
{
    if (view == nullptr)
        return;
    // The view is removed first, then its frame is cleared and the mapping dropped before the
    // release. Nulling the caller's pointer makes a second close a no-op.
    view->removed();
    view->setFrame (nullptr);
    frame->forget (view);
    view->release();
    view = nullptr;
}

// Null when the view lacks the interface.
Steinberg::IPlugViewContentScaleSupport* RawViewHost::contentScaleOf (Steinberg::IPlugView& view)
{
    void* result = nullptr;
    if (view.queryInterface (Steinberg::IPlugViewContentScaleSupport::iid, &result) != Steinberg::kResultOk)
        return nullptr;
    // The view holds the reference; the caller uses the interface only while the view lives.
    static_cast<Steinberg::IPlugViewContentScaleSupport*> (result)->release();
    return static_cast<Steinberg::IPlugViewContentScaleSupport*> (result);
}

Steinberg::ViewRect RawViewHost::sizeOf (Steinberg::IPlugView& view)
{
    Steinberg::ViewRect size{};
    // A failed getSize gives an all-zero rect rather than whatever was partly written.
    if (view.getSize (&size) != Steinberg::kResultOk)
        return {};
    return size;
}

std::vector<RawViewHost::WindowId> RawViewHost::childrenOf (WindowId window) const
{
    if (display == nullptr)
        return {};
    ::Window root = 0;
    ::Window parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    std::vector<WindowId> result;
    // XQueryTree returns zero on failure, leaving the result empty. On success the children are
    // copied out before the server-allocated array is freed with XFree.
    if (XQueryTree (xDisplayOf (display), window, &root, &parent, &children, &count) != 0)
    {
        result.assign (children, children + count);
        XFree (children);
    }
    return result;
}
