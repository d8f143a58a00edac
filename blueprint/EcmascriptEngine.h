#pragma once

#include <functional>
#include <juce_core/juce_core.h>
#include <memory>
#include <stdexcept>

namespace blueprint
{

// The embedded ECMAScript engine (Duktape). Every call into the script runs protected: a script
// error comes back as EcmascriptEngine::Error and leaves the engine usable; nothing unwinds through
// our frames with longjmp and nothing aborts the host.
//
// Values cross as juce::var. A script function becomes a var holding a native function that calls
// it; the script function stays alive exactly as long as some copy of that var does, and calling
// it never throws (errors go to the error handler). A native function var becomes a script
// function. undefined and null both arrive as a void var; a void var leaves as undefined.
//
// Message thread only.
class EcmascriptEngine
{
public:
    // A script error: its message, and the script's stack trace when it has one.
    class Error : public std::runtime_error
    {
    public:
        Error (const juce::String& message, const juce::String& stackTrace);
        juce::String stack;
    };

    EcmascriptEngine();
    ~EcmascriptEngine();

    // Runs code in the global scope; returns the value of its last statement. Throws Error.
    juce::var evaluate (const juce::String& code, const juce::String& sourceName = "input");
    // Reads the file as UTF-8 text and runs it. Throws Error (also when the file cannot be read).
    juce::var evaluate (const juce::File& file);

    // Installs a native function on the global object, or on the global object named target
    // (created as an empty object when missing).
    void registerNativeMethod (const juce::String& name, juce::var::NativeFunction function);
    void
    registerNativeMethod (const juce::String& target, const juce::String& name, juce::var::NativeFunction function);

    // Installs a value (objects and arrays are copied) on the global object or on target.
    void registerNativeProperty (const juce::String& name, const juce::var& value);
    void registerNativeProperty (const juce::String& target, const juce::String& name, const juce::var& value);

    // Calls the function found at a dotted path from the global object, such as
    // "__BlueprintNative__.dispatchEvent". Throws Error when it is not a function or it throws.
    juce::var invoke (const juce::String& path, const juce::Array<juce::var>& args = {});

    template <typename... Args> juce::var invokeWith (const juce::String& path, Args&&... args)
    {
        return invoke (path, juce::Array<juce::var>{juce::var (std::forward<Args> (args))...});
    }

    // Where errors of script functions called from native code go (those calls never throw:
    // a var's function returns undefined when its script throws); by default juce::Logger.
    void setErrorHandler (std::function<void (const Error&)> handler);

    // Where console output goes. Without a handler it goes to juce::Logger only when the
    // environment asks for it (DODARIR_SCRIPT_CONSOLE=1): a host's own output stays clean of the
    // script libraries' chatter.
    static constexpr const char* consoleSwitch = "DODARIR_SCRIPT_CONSOLE";
    void setConsoleHandler (std::function<void (const juce::String& level, const juce::String& text)> handler);

    // Bytes that the heaps of every engine of the process hold now; any thread. Each engine gives
    // back all of its own when it is destroyed.
    static juce::int64 getHeapBytesInUse();

    // How many script functions native vars keep alive now.
    int getNumRetainedFunctions() const;

    // Runs the engine's garbage collector (twice, so that finalisers run).
    void collectGarbage();

private:
    struct Impl;
    std::shared_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EcmascriptEngine)
};

} // namespace blueprint
