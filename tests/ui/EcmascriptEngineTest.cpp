/*
 * Exercises the script engine from the native side: values passed through a registered native
 * method and back, script and native errors crossing in both directions, the lifetime of script
 * functions held in native vars, the engine's heap counter, and where console output goes. Each
 * test builds its own engine. Native callbacks capture locals by reference, so the test can
 * inspect what the script handed over after evaluate returns.
 */
#include <blueprint/EcmascriptEngine.h>
#include <cstdlib>
#include <gtest/gtest.h>

namespace
{
using blueprint::EcmascriptEngine;

TEST (EcmascriptEngine, ValuesCrossBothWaysUnchanged)
{
    EcmascriptEngine engine;
    // Returns its first argument unchanged, or a void var when called with none, so every case
    // below measures one round trip from script to native and back to script.
    engine.registerNativeMethod ("echo",
                                 [] (const juce::var::NativeFunctionArgs& args)
                                 { return args.numArguments > 0 ? args.arguments[0] : juce::var(); });

    struct Case
    {
        const char* script;
        juce::String expectedJson;
    };
    // The expected JSON follows juce::JSON::toString's one-line format, with a space after each
    // comma and colon, so the nesting and key order must survive the crossing intact.
    const Case cases[] = {
        {"echo(42)", "42"},
        {"echo(-0.5)", "-0.5"},
        {"echo(true)", "true"},
        {"echo([1, 'two', [3]])", "[1, \"two\", [3]]"},
        {"echo({ a: 1, b: { c: 'd' } })", "{\"a\": 1, \"b\": {\"c\": \"d\"}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ (juce::JSON::toString (engine.evaluate (c.script), true), c.expectedJson) << c.script;

    // 4294967296 is 2^32, beyond any 32-bit int, so this checks that the number crosses without
    // being narrowed to an integer type.
    EXPECT_DOUBLE_EQ (static_cast<double> (engine.evaluate ("echo(4294967296)")), 4294967296.0);
    EXPECT_EQ (engine.evaluate ("echo('h\\u00e9llo')").toString(),
               juce::String (juce::CharPointer_UTF8 ("h\xc3\xa9llo")));
    // Either empty form of var is accepted for undefined.
    EXPECT_TRUE (engine.evaluate ("echo(undefined)").isVoid() || engine.evaluate ("echo(undefined)").isUndefined());
    // A script function passed out to native code and back must still be a callable script
    // function, not a converted value.
    EXPECT_EQ (engine.evaluate ("typeof echo(function () {})").toString(), "function");
}

TEST (EcmascriptEngine, ScriptErrorIsThrownAndEngineStaysUsable)
{
    EcmascriptEngine engine;
    try
    {
        // The second argument names the source, which is why "bundle.js" must appear in the
        // error's stack text.
        engine.evaluate ("var x = 1;\nthrow new TypeError('broken');", "bundle.js");
        FAIL() << "no error";
    }
    catch (const EcmascriptEngine::Error& error)
    {
        EXPECT_NE (juce::String (error.what()).indexOf ("broken"), -1);
        EXPECT_NE (error.stack.indexOf ("bundle.js"), -1);
    }
    // A syntax error and a call through a path that does not exist both surface as the same
    // exception type.
    EXPECT_THROW (engine.evaluate ("this is not script"), EcmascriptEngine::Error);
    EXPECT_THROW (engine.invoke ("nothing.here"), EcmascriptEngine::Error);
    // The global x was assigned before the throw in the first script, so reading 1 + 1 here proves
    // a failed evaluation keeps earlier state and leaves the engine working.
    EXPECT_EQ (static_cast<int> (engine.evaluate ("x + 1")), 2);
}

TEST (EcmascriptEngine, NativeExceptionBecomesCatchableScriptError)
{
    EcmascriptEngine engine;
    engine.registerNativeMethod ("fail",
                                 [] (const juce::var::NativeFunctionArgs&) -> juce::var
                                 { throw std::runtime_error ("native trouble"); });
    // The std::runtime_error from the callback reaches the script as a catchable error whose
    // message is the exception's text, so the catch branch runs instead of 'no'.
    EXPECT_EQ (engine.evaluate ("try { fail(); 'no' } catch (e) { e.message }").toString(), "native trouble");
}

TEST (EcmascriptEngine, InvokeFollowsDottedPathWithReceiver)
{
    EcmascriptEngine engine;
    engine.evaluate ("var app = { scale: 3, bridge: { scale: 2, times: function (a) { return a * this.scale; } } };");
    // The receiver is the object holding the last path segment, app.bridge, so this.scale is 2,
    // not app's 3: 21 * 2 = 42.
    EXPECT_EQ (static_cast<int> (engine.invokeWith ("app.bridge.times", 21)), 42);
}

TEST (EcmascriptEngine, ScriptFunctionLivesAsLongAsItsVar)
{
    EcmascriptEngine engine;
    juce::var kept;
    engine.registerNativeMethod ("keep",
                                 [&kept] (const juce::var::NativeFunctionArgs& args)
                                 {
                                     kept = args.arguments[0];
                                     return juce::var();
                                 });
    engine.registerNativeMethod ("same", [&kept] (const juce::var::NativeFunctionArgs&) { return kept; });

    // Counted relative to whatever the engine retains on its own, so only the function kept here
    // shows in the difference.
    const auto baseline = engine.getNumRetainedFunctions();
    engine.evaluate ("var f = function (a, b) { return a + b; }; keep(f);");
    EXPECT_EQ (engine.getNumRetainedFunctions(), baseline + 1);

    juce::var args[] = {2, 3};
    // Calling the kept var from native code runs the script function: 2 + 3 = 5.
    EXPECT_EQ (static_cast<int> (kept.getNativeFunction() (juce::var::NativeFunctionArgs ({}, args, 2))), 5);
    // Handed back, it is the very same function, not a wrapper.
    EXPECT_TRUE (static_cast<bool> (engine.evaluate ("same() === f")));

    // Dropping the last native reference releases the script function, bringing the count back to
    // the baseline.
    kept = juce::var();
    EXPECT_EQ (engine.getNumRetainedFunctions(), baseline);
}

TEST (EcmascriptEngine, ThrowingFunctionVarReportsAndReturnsUndefined)
{
    EcmascriptEngine engine;
    juce::StringArray errors;
    // With an error handler set, a throw inside a script function that native code calls through a
    // var is reported here instead of propagating to the native caller.
    engine.setErrorHandler ([&errors] (const EcmascriptEngine::Error& error) { errors.add (error.what()); });
    juce::var function;
    engine.registerNativeMethod ("keep",
                                 [&function] (const juce::var::NativeFunctionArgs& args)
                                 {
                                     function = args.arguments[0];
                                     return juce::var();
                                 });
    engine.evaluate ("keep(function () { throw new Error('listener failed'); })");

    const auto result = function.getNativeFunction() (juce::var::NativeFunctionArgs ({}, nullptr, 0));
    // The native caller gets undefined in place of a result.
    EXPECT_TRUE (result.isUndefined());
    ASSERT_EQ (errors.size(), 1);
    EXPECT_NE (errors[0].indexOf ("listener failed"), -1);
}

TEST (EcmascriptEngine, FunctionVarOutlivingEngineIsHarmless)
{
    juce::var function;
    {
        EcmascriptEngine engine;
        engine.registerNativeMethod ("keep",
                                     [&function] (const juce::var::NativeFunctionArgs& args)
                                     {
                                         function = args.arguments[0];
                                         return juce::var();
                                     });
        engine.evaluate ("keep(function () { return 1; })");
    }
    // Once its engine is gone, calling the var yields undefined instead of running anything.
    EXPECT_TRUE (function.getNativeFunction() (juce::var::NativeFunctionArgs ({}, nullptr, 0)).isUndefined());
    function = juce::var();
}

// An editor makes an engine each time it opens: whatever the script built (objects, strings,
// closures, growing buffers, compiled functions), and whatever native code still holds, the
// engine's heap is given back whole when it goes.
TEST (EcmascriptEngine, GivesItsWholeHeapBackWhenDestroyed)
{
    // The counter is static and shared by all engines, so the test works with differences from
    // this starting value.
    const auto before = EcmascriptEngine::getHeapBytesInUse();
    juce::var keptPastTheEngine;
    {
        EcmascriptEngine engine;
        engine.registerNativeMethod ("keep",
                                     [&keptPastTheEngine] (const juce::var::NativeFunctionArgs& args)
                                     {
                                         keptPastTheEngine = args.arguments[0];
                                         return juce::var();
                                     });
        engine.registerNativeProperty ("settings", juce::JSON::parse ("{\"a\": [1, 2, {\"b\": \"c\"}]}"));
        engine.evaluate ("var list = []; for (var i = 0; i < 2000; ++i) list.push({ n: i, s: 'item ' + i });"
                         "var text = ''; for (var j = 0; j < 500; ++j) text += String.fromCharCode(65 + j % 26);"
                         "var cycle = {}; cycle.self = cycle;"
                         "keep(function (x) { return list.length + x; });");
        // 2000 small objects, a 500-character string and a closure must register as more than 100
        // KiB; otherwise the later equality checks would pass trivially.
        const auto used = EcmascriptEngine::getHeapBytesInUse() - before;
        EXPECT_GT (used, 100 * 1024) << "the counter sees the engine's heap";
        engine.collectGarbage();
    }
    // Equal to the start while keptPastTheEngine still holds the closure, so a function var
    // outliving its engine keeps none of the engine's heap.
    EXPECT_EQ (EcmascriptEngine::getHeapBytesInUse(), before);
    keptPastTheEngine = juce::var();
    // Releasing that var afterwards must not change the counter either.
    EXPECT_EQ (EcmascriptEngine::getHeapBytesInUse(), before);
}

TEST (EcmascriptEngine, ConsoleWritesToHandler)
{
    EcmascriptEngine engine;
    juce::StringArray lines;
    engine.setConsoleHandler ([&lines] (const juce::String& level, const juce::String& text)
                              { lines.add (level + ": " + text); });
    engine.evaluate ("console.log('a', 1, [2]); console.error({ k: true });");
    ASSERT_EQ (lines.size(), 2);
    // Arguments are joined with single spaces: strings appear as they are, other values as compact
    // JSON.
    EXPECT_EQ (lines[0], "log: a 1 [2]");
    EXPECT_EQ (lines[1], "error: {\"k\": true}");
}

TEST (EcmascriptEngine, ConsoleReachesTheLogOnlyWhenTheDebugSwitchAsks)
{
    struct Capture : juce::Logger
    {
        void logMessage (const juce::String& message) override { lines.add (message); }
        juce::StringArray lines;
    } capture;
    auto* previous = juce::Logger::getCurrentLogger();
    juce::Logger::setCurrentLogger (&capture);

    // Only "1" turns the switch on; the empty string and "0" leave it off, so both expected lines
    // come from the third engine alone. Each engine is created after the variable is set.
    for (const auto* setting : {"", "0", "1"})
    {
        ::setenv (EcmascriptEngine::consoleSwitch, setting, 1);
        EcmascriptEngine engine;
        engine.evaluate ("console.log('MethodTrace: a'); console.warn('b');");
    }
    ::unsetenv (EcmascriptEngine::consoleSwitch);
    // The previous logger is put back before the checks, so the local Capture is no longer
    // installed when it goes out of scope.
    juce::Logger::setCurrentLogger (previous);

    // Each line carries its level in brackets, and the message text passes through untouched.
    EXPECT_EQ (capture.lines, juce::StringArray ({"[log] MethodTrace: a", "[warn] b"}));
}

TEST (EcmascriptEngine, DeepOrCyclicObjectsDoNotOverflow)
{
    EcmascriptEngine engine;
    engine.registerNativeMethod ("take", [] (const juce::var::NativeFunctionArgs&) { return juce::var(); });
    // A self-referencing object handed to native code must convert without recursing forever.
    EXPECT_NO_THROW (engine.evaluate ("var o = {}; o.self = o; take(o);"));
}
} // namespace
