#pragma once

#include "support/ConnectedController.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <pluginterfaces/gui/iplugview.h>
#include <pluginterfaces/gui/iplugviewcontentscalesupport.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <vector>

/** The plug-in's editor as a host that speaks the raw VST3 view interfaces sees it: a second edit
    controller of the bundle connected to a hosted instance's component, its views put into X11
    windows of our own, with a plug frame that resizes them and a run loop on the test thread's
    message loop (which must be running for the views to work). Nothing of the framework's hosting
    stands between: content scales, sizes and attach calls reach the plug-in as the host sends
    them. Message thread. */
class RawViewHost
{
public:
    /** The instance stays alive while this host exists; it must have no editor open. */
    explicit RawViewHost (juce::AudioPluginInstance& instance);
    ~RawViewHost();

    /** Whether the controller is there and connected. */
    bool isReady() const noexcept;

    /** An X11 window id (kept free of the X headers, whose macros clash with other code). */
    using WindowId = unsigned long;

    /** The host's window fill where the plug-in has not painted: magenta on a 24-bit display. */
    static constexpr unsigned long backgroundPixel = 0xff00ff;

    /** A host window on the test's display at the screen's top left corner, mapped, of the given
        size; its id, or 0. */
    WindowId createWindow (int width, int height);

    /** A new editor view with our frame set, not attached; null when the plug-in gives none. */
    Steinberg::IPlugView* createView();
    /** Attaches a view to a window of ours as an X11 embedding host does. */
    Steinberg::tresult attach (Steinberg::IPlugView& view, WindowId parent);
    /** Removes a view from its window and releases it. */
    void close (Steinberg::IPlugView*& view);

    /** The view's content scale interface, or null. */
    static Steinberg::IPlugViewContentScaleSupport* contentScaleOf (Steinberg::IPlugView& view);
    /** What the view's getSize answers (all zero on failure). */
    static Steinberg::ViewRect sizeOf (Steinberg::IPlugView& view);

    /** The windows that have the given window as their parent. */
    std::vector<WindowId> childrenOf (WindowId window) const;

private:
    class Frame;

    std::unique_ptr<Frame> frame;
    void* display = nullptr;
    std::vector<WindowId> windows;
    std::unique_ptr<ConnectedController> controller;
};
