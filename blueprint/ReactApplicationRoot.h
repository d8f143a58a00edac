#pragma once

#include "EcmascriptEngine.h"
#include "ScriptTimers.h"
#include "View.h"
#include "ViewManager.h"

#include <functional>
#include <vector>

namespace blueprint
{

// The root of a script user interface: a component that owns the script engine, the native views
// the script creates and their layout. Give it bounds and add it to an editor like any child; it
// lays its views out on every commit of the script and on every resize.
//
// The script talks to it through the bindings object "__NativeBindings__" (also reachable as
// "__BlueprintNative__"): createViewInstance, createTextViewInstance, setViewProperty,
// setRawTextValue, insertChild, removeChild, getRootInstanceId, resetAfterCommit and
// invokeViewMethod; the script installs dispatchEvent and dispatchViewEvent there, through which
// native events reach it. The built-in view types are "View" and "Text".
//
// Script errors (in the bundle, in events, in timers, in callbacks) never leave the root: they go
// to onScriptError, and the root stays usable.
//
// Message thread only.
class ReactApplicationRoot : public View
{
public:
    ReactApplicationRoot();
    ~ReactApplicationRoot() override;

    // Runs a bundle file: beforeBundleEvaluated, the script, then afterBundleEvaluated (both also
    // when the script fails). Returns the script's result, or a void var after an error.
    juce::var evaluate (const juce::File& bundle);
    // Runs bundle text that the caller has already read from the bundle file, in the same way.
    // The file is handed to the callbacks and names the source in error messages.
    juce::var evaluate (const juce::String& bundleText, const juce::File& bundle);
    // Runs script text in the same way, without the callbacks.
    juce::var evaluateScript (const juce::String& code, const juce::String& sourceName = "script");

    std::function<void (const juce::File&)> beforeBundleEvaluated;
    std::function<void (const juce::File&)> afterBundleEvaluated;
    // Receives every script error; by default it is written to juce::Logger.
    std::function<void (const EcmascriptEngine::Error&)> onScriptError;

    // A view type for the script's elements; the factory runs once per element.
    void registerViewType (const juce::String& typeId, ViewManager::ViewFactory factory);
    // A global native function for the script.
    void registerNativeMethod (const juce::String& name, juce::var::NativeFunction function);

    // Calls the script's __BlueprintNative__.dispatchEvent (event name, then the arguments).
    void dispatchEvent (const juce::String& eventType, const juce::Array<juce::var>& args = {});

    template <typename... Args> void dispatchEventWith (const juce::String& eventType, Args&&... args)
    {
        dispatchEvent (eventType, juce::Array<juce::var>{juce::var (std::forward<Args> (args))...});
    }

    // Calls the script's __BlueprintNative__.dispatchViewEvent. Events raised while the root lays
    // out (size reports) are held until the layout is done.
    void dispatchViewEvent (ViewId targetViewId, const juce::String& eventType, const juce::var& event);

    // Lays the views out now.
    void performLayout();

    EcmascriptEngine& getEngine() noexcept { return engine; }
    ViewManager& getViewManager() noexcept { return viewManager; }
    ScriptTimers& getTimers() noexcept { return timers; }

    void resized() override;

private:
    struct PendingViewEvent
    {
        ViewId viewId;
        juce::String eventType;
        juce::var event;
    };

    void installBindings();
    juce::var evaluateBetweenCallbacks (const juce::File& bundle, const std::function<juce::var()>& run);
    void reportError (const EcmascriptEngine::Error& error);
    void callScript (const juce::String& path, const juce::Array<juce::var>& args);

    EcmascriptEngine engine;
    ViewManager viewManager{this};
    ScriptTimers timers{engine};

    bool layingOut = false;
    bool layoutRequested = false;
    std::vector<PendingViewEvent> pendingViewEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReactApplicationRoot)
};

} // namespace blueprint
