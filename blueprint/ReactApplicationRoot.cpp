/*
 * Wires a script engine to a ViewManager so a script renderer can build and update a native view
 * tree. The constructor registers the View and Text types, then installs native bindings on
 * __NativeBindings__, aliased as __BlueprintNative__. The script calls these bindings to create
 * views, set properties, insert and remove children, and reach resetAfterCommit, which triggers
 * layout. Native events go back through __BlueprintNative__.dispatchEvent and dispatchViewEvent,
 * which the script replaces. View events raised during layout are queued and delivered once layout
 * finishes. Script errors from evaluation, calls and layout all go through reportError.
 */
#include "ReactApplicationRoot.h"

#include "TextShadowView.h"
#include "TextView.h"

#include <stdexcept>

namespace blueprint
{

namespace
{
    const char* const bindingsName = "__NativeBindings__";

    const juce::var& argument (const juce::var::NativeFunctionArgs& args, int index)
    {
        // A static object, so the reference returned for a missing argument stays valid after the
        // call.
        static const juce::var undefined = juce::var::undefined();
        return index < args.numArguments ? args.arguments[index] : undefined;
    }

    ViewId idArgument (const juce::var::NativeFunctionArgs& args, int index)
    {
        const auto& value = argument (args, index);
        // The exception thrown here leaves the native function and becomes a script error through
        // the engine's native-call wrapper.
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            throw std::invalid_argument ("a view id must be a number, not \"" + value.toString().toStdString() + "\"");
        return static_cast<ViewId> (value);
    }
} // namespace

ReactApplicationRoot::ReactApplicationRoot()
{
    // Errors of script functions called through vars are sent to onScriptError like every other
    // script error.
    engine.setErrorHandler ([this] (const EcmascriptEngine::Error& error) { reportError (error); });

    registerViewType ("View",
                      []
                      {
                          auto view = std::make_unique<View>();
                          auto shadow = std::make_unique<ShadowView> (view.get());
                          return ViewManager::ViewPair{std::move (view), std::move (shadow)};
                      });
    registerViewType ("Text",
                      []
                      {
                          auto view = std::make_unique<TextView>();
                          auto shadow = std::make_unique<TextShadowView> (view.get());
                          return ViewManager::ViewPair{std::move (view), std::move (shadow)};
                      });

    // Runs after the view types are registered.
    installBindings();
}

ReactApplicationRoot::~ReactApplicationRoot()
{
    // Timers are cleared before the views are torn down.
    timers.clearAll();
    viewManager.clear();
}

void ReactApplicationRoot::installBindings()
{
    using Args = juce::var::NativeFunctionArgs;
    // Each binding goes onto the __NativeBindings__ global object; registerNativeMethod creates
    // that object on first use.
    auto bind = [this] (const char* name, juce::var::NativeFunction function)
    { engine.registerNativeMethod (bindingsName, name, std::move (function)); };

    bind ("createViewInstance",
          [this] (const Args& args) -> juce::var
          { return viewManager.createViewInstance (argument (args, 0).toString()); });
    bind ("createTextViewInstance",
          [this] (const Args& args) -> juce::var
          { return viewManager.createTextViewInstance (argument (args, 0).toString()); });
    bind ("setViewProperty",
          [this] (const Args& args) -> juce::var
          {
              const auto name = argument (args, 1).toString();
              if (name.isEmpty())
                  throw std::invalid_argument ("a view property needs a name");
              viewManager.setViewProperty (idArgument (args, 0), name, argument (args, 2));
              return juce::var::undefined();
          });
    bind ("setRawTextValue",
          [this] (const Args& args) -> juce::var
          {
              viewManager.setRawTextValue (idArgument (args, 0), argument (args, 1).toString());
              return juce::var::undefined();
          });
    bind ("insertChild",
          [this] (const Args& args) -> juce::var
          {
              const auto& index = argument (args, 2);
              viewManager.insertChild (idArgument (args, 0),
                                       idArgument (args, 1),
                                       index.isUndefined() || index.isVoid() ? -1 : static_cast<int> (index));
              return juce::var::undefined();
          });
    bind ("removeChild",
          [this] (const Args& args) -> juce::var
          {
              viewManager.removeChild (idArgument (args, 0), idArgument (args, 1));
              return juce::var::undefined();
          });
    bind ("getRootInstanceId", [this] (const Args&) -> juce::var { return getViewId(); });
    bind ("resetAfterCommit",
          [this] (const Args&) -> juce::var
          {
              performLayout();
              return juce::var::undefined();
          });
    bind ("invokeViewMethod",
          [this] (const Args& args) -> juce::var
          {
              const auto id = idArgument (args, 0);
              const auto method = argument (args, 1).toString();
              // Arguments after the id and the method name are forwarded as the method's own
              // arguments. For invokeViewMethod(5, "focus", a, b), numRest is 2 and the pointer
              // starts at a.
              const auto numRest = juce::jmax (0, args.numArguments - 2);
              return viewManager.invokeViewMethod (
                  id, method, Args (juce::var(), numRest > 0 ? args.arguments + 2 : nullptr, numRest));
          });

    // Until the script installs its own, events go nowhere.
    auto ignore = [] (const Args&) -> juce::var { return juce::var::undefined(); };
    // The script replaces these properties on the shared bindings object when it sets up its event
    // handlers.
    bind ("dispatchEvent", ignore);
    bind ("dispatchViewEvent", ignore);

    // Both global names refer to one object, so a handler assigned through __BlueprintNative__ is
    // also seen through __NativeBindings__.
    engine.evaluate ("this.__BlueprintNative__ = this.__NativeBindings__;", "bindings");
}

void ReactApplicationRoot::reportError (const EcmascriptEngine::Error& error)
{
    if (onScriptError)
        onScriptError (error);
    else
        juce::Logger::writeToLog ("Script error: " + juce::String (error.what()) + "\n" + error.stack);
}

juce::var ReactApplicationRoot::evaluate (const juce::File& bundle)
{
    return evaluateBetweenCallbacks (bundle, [&] { return engine.evaluate (bundle); });
}

juce::var ReactApplicationRoot::evaluate (const juce::String& bundleText, const juce::File& bundle)
{
    return evaluateBetweenCallbacks (bundle, [&] { return engine.evaluate (bundleText, bundle.getFileName()); });
}

// The callbacks run before and after even when evaluation throws. In that case the error is
// reported and a void var is returned.
juce::var ReactApplicationRoot::evaluateBetweenCallbacks (const juce::File& bundle,
                                                          const std::function<juce::var()>& run)
{
    if (beforeBundleEvaluated)
        beforeBundleEvaluated (bundle);

    juce::var result;
    try
    {
        result = run();
    }
    catch (const EcmascriptEngine::Error& error)
    {
        reportError (error);
    }

    if (afterBundleEvaluated)
        afterBundleEvaluated (bundle);
    return result;
}

juce::var ReactApplicationRoot::evaluateScript (const juce::String& code, const juce::String& sourceName)
{
    try
    {
        return engine.evaluate (code, sourceName);
    }
    catch (const EcmascriptEngine::Error& error)
    {
        reportError (error);
    }
    // Reached only after an error was reported; returns a void var.
    return {};
}

void ReactApplicationRoot::registerViewType (const juce::String& typeId, ViewManager::ViewFactory factory)
{
    viewManager.registerViewType (typeId, std::move (factory));
}

void ReactApplicationRoot::registerNativeMethod (const juce::String& name, juce::var::NativeFunction function)
{
    engine.registerNativeMethod (name, std::move (function));
}

void ReactApplicationRoot::callScript (const juce::String& path, const juce::Array<juce::var>& args)
{
    try
    {
        engine.invoke (path, args);
    }
    catch (const EcmascriptEngine::Error& error)
    {
        reportError (error);
    }
}

void ReactApplicationRoot::dispatchEvent (const juce::String& eventType, const juce::Array<juce::var>& args)
{
    // The event type comes first, followed by the caller's arguments.
    juce::Array<juce::var> callArgs{juce::var (eventType)};
    callArgs.addArray (args);
    callScript ("__BlueprintNative__.dispatchEvent", callArgs);
}

void ReactApplicationRoot::dispatchViewEvent (ViewId targetViewId,
                                              const juce::String& eventType,
                                              const juce::var& event)
{
    // Calling into the script during layout could commit and re-enter layout, so the event is held
    // until performLayout finishes.
    if (layingOut)
    {
        pendingViewEvents.push_back ({targetViewId, eventType, event});
        return;
    }
    callScript ("__BlueprintNative__.dispatchViewEvent", {juce::var (targetViewId), juce::var (eventType), event});
}

void ReactApplicationRoot::performLayout()
{
    // The script may commit again while it hears about sizes; such layouts run after this one.
    if (layingOut)
    {
        layoutRequested = true;
        return;
    }

    layingOut = true;
    try
    {
        // Repeats as long as a nested performLayout call set layoutRequested during the previous
        // pass.
        do
        {
            layoutRequested = false;
            viewManager.performRootShadowTreeLayout();
        } while (layoutRequested);
    }
    catch (const std::exception& error)
    {
        // Layout exceptions are reported with an empty stack, and layingOut is still reset below.
        reportError (EcmascriptEngine::Error (juce::String ("layout failed: ") + error.what(), {}));
    }
    layingOut = false;

    // The queue is taken first, so events raised while these are dispatched go out immediately
    // rather than into the list being walked.
    auto events = std::move (pendingViewEvents);
    pendingViewEvents.clear();
    // Events for views removed during layout are dropped, except those for the root view.
    for (const auto& pending : events)
        if (pending.viewId == getViewId() || viewManager.getViewById (pending.viewId) != nullptr)
            dispatchViewEvent (pending.viewId, pending.eventType, pending.event);
}

void ReactApplicationRoot::resized()
{
    // Lays out the tree before View::resized runs.
    performLayout();
    View::resized();
}

} // namespace blueprint
