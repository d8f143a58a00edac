/*
 * Runs a Duktape heap behind EcmascriptEngine. Each public method that touches the heap goes
 * through Impl::run, which turns script errors, C++ exceptions and fatal-handler throws into Error
 * without letting a C++ exception cross Duktape frames. Values move between juce::var and the
 * Duktape value stack through push and toVar. Script functions handed out are kept in a hidden
 * stash object under increasing ids and wrapped in a ScriptFunctionCaller. Native functions handed
 * in become heap copies that a finaliser deletes. The heap stash also holds Impl's address so
 * static Duktape callbacks can reach it, and Impl must already be owned by a shared_ptr when
 * initialise runs.
 */
#include "EcmascriptEngine.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <duktape.h>
#include <exception>

namespace blueprint
{

namespace
{
    // Thrown by the fatal handler: Duktape must not return from it, and aborting would take the
    // host down with us.
    struct FatalError : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Registered as Duktape's fatal handler in the Impl constructor. The FatalError it throws is
    // caught in run, which marks the engine broken.
    void fatalHandler (void*, const char* message)
    {
        // A null message still yields a readable text instead of constructing the exception from a
        // null pointer.
        throw FatalError (message != nullptr ? message : "fatal engine error");
    }

    // What the heaps of every engine in the process hold now. Each block carries its size in a
    // header of its own, so that a heap that is not given back in full shows here.
    std::atomic<juce::int64> heapBytesInUse{0};
    // Using the strictest fundamental alignment as the header size keeps the returned pointer as
    // aligned as malloc's. If it is 16, a request for 40 bytes mallocs 56, stores 40 in the first
    // bytes and returns block + 16.
    constexpr size_t blockHeader = alignof (std::max_align_t);

    // Allocation hook for Duktape; the user-data argument is ignored. A failed malloc returns null
    // without touching the counter.
    void* allocateBlock (void*, duk_size_t size)
    {
        auto* block = static_cast<char*> (std::malloc (size + blockHeader));
        if (block == nullptr)
            return nullptr;
        *reinterpret_cast<size_t*> (block) = size;
        heapBytesInUse += static_cast<juce::int64> (size);
        return block + blockHeader;
    }

    // Reads the size back from the header in front of pointer, so the counter drops by exactly
    // what allocateBlock or reallocateBlock added.
    void freeBlock (void*, void* pointer)
    {
        if (pointer == nullptr)
            return;
        auto* block = static_cast<char*> (pointer) - blockHeader;
        heapBytesInUse -= static_cast<juce::int64> (*reinterpret_cast<size_t*> (block));
        std::free (block);
    }

    // Duktape's realloc contract is followed: a null pointer means allocate, and size zero means
    // free and return null.
    void* reallocateBlock (void* userData, void* pointer, duk_size_t size)
    {
        if (pointer == nullptr)
            return allocateBlock (userData, size);
        if (size == 0)
        {
            freeBlock (userData, pointer);
            return nullptr;
        }
        auto* block = static_cast<char*> (pointer) - blockHeader;
        const auto oldSize = *reinterpret_cast<size_t*> (block);
        // The header moves with the block, so the old size must be read before realloc.
        auto* moved = static_cast<char*> (std::realloc (block, size + blockHeader));
        if (moved == nullptr)
            return nullptr; // the old block stays as it was
        *reinterpret_cast<size_t*> (moved) = size;
        // Only the difference is counted; growing a 40-byte block to 100 adds 60 and shrinking it
        // back subtracts 60.
        heapBytesInUse += static_cast<juce::int64> (size) - static_cast<juce::int64> (oldSize);
        return moved + blockHeader;
    }

    // Bounds recursion in push and toVar. Anything nested deeper becomes undefined, which also
    // stops self-referencing objects and arrays from recursing forever.
    constexpr int maxConversionDepth = 64;
    // Hidden-symbol keys cannot be reached from script code by ordinary property names. implKey
    // holds the Impl pointer in the heap stash, retainedKey the retained-function table, and
    // nativeKey the NativeFunction holder on each native function object.
    const char* const implKey = DUK_HIDDEN_SYMBOL ("engine");
    const char* const retainedKey = DUK_HIDDEN_SYMBOL ("retained");
    const char* const nativeKey = DUK_HIDDEN_SYMBOL ("native");

    juce::String utf8At (duk_context* ctx, duk_idx_t index)
    {
        duk_size_t length = 0;
        // Reads with an explicit byte length, so strings containing NUL bytes arrive whole. A
        // non-string slot yields an empty String.
        const char* text = duk_get_lstring (ctx, index, &length);
        return text != nullptr ? juce::String::fromUTF8 (text, static_cast<int> (length)) : juce::String();
    }

    void pushUtf8 (duk_context* ctx, const juce::String& text)
    {
        // Pushes by byte count rather than relying on a terminator, which keeps embedded NULs.
        duk_push_lstring (ctx, text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    juce::String formatForConsole (const juce::var& value)
    {
        // Formatting for console.* arguments: functions print as a tag, and objects and arrays
        // print as single-line JSON.
        if (value.isMethod())
            return "[Function]";
        if (value.isUndefined())
            return "undefined";
        if (value.isObject() || value.isArray())
            return juce::JSON::toString (value, true);
        return value.toString();
    }
} // namespace

EcmascriptEngine::Error::Error (const juce::String& message, const juce::String& stackTrace)
    : std::runtime_error (message.toStdString())
    , stack (stackTrace)
{
}

//==============================================================================
struct EcmascriptEngine::Impl : std::enable_shared_from_this<Impl>
{
    // Keeps one script function alive in the heap stash until the last var copy goes.
    struct RetainedFunction
    {
        // Holds only a weak reference, so a var that outlives its engine does not keep the heap
        // alive.
        RetainedFunction (std::weak_ptr<Impl> owner, juce::int64 functionId)
            : engine (std::move (owner))
            , id (functionId)
        {
        }
        ~RetainedFunction()
        {
            // The last shared owner going away removes the stash entry. If the engine is already
            // gone or being destroyed, lock fails and nothing is released.
            if (auto locked = engine.lock())
                locked->releaseFunction (id);
        }

        std::weak_ptr<Impl> engine;
        juce::int64 id;
    };

    // The callable stored in a var for a script function. Its type marks the var as ours, so that
    // handing the var back to the script passes the original function.
    struct ScriptFunctionCaller
    {
        // Invoked whenever a var holding a script function is called from native code. Script
        // errors are routed to reportError and undefined is returned, so callers of the var never
        // see an exception of type Error.
        juce::var operator() (const juce::var::NativeFunctionArgs& args) const
        {
            auto locked = retained->engine.lock();
            if (locked == nullptr)
                return juce::var::undefined();

            try
            {
                return locked->callRetained (retained->id, args);
            }
            catch (const Error& error)
            {
                locked->reportError (error);
            }
            return juce::var::undefined();
        }

        // Shared between all copies of the var, so the stash entry lives until the last copy is
        // destroyed.
        std::shared_ptr<RetainedFunction> retained;
    };

    Impl()
    {
        // Passes the counting allocators and the fatal handler. The user-data pointer is handed to
        // those hooks, which do not use it.
        ctx = duk_create_heap (allocateBlock, reallocateBlock, freeBlock, this, fatalHandler);
        if (ctx == nullptr)
            throw std::runtime_error ("could not create the script engine heap");
    }

    ~Impl()
    {
        // Finalisers of native functions run here; vars they release find the engine gone.
        try
        {
            // Destroying the heap can run finalisers and fatal paths; the destructor swallows
            // anything thrown so it never propagates out of a destructor.
            duk_destroy_heap (ctx);
        }
        catch (...)
        {
        }
    }

    // Must run after construction because installConsole calls weak_from_this, which needs an
    // owning shared_ptr. The retained table and the Impl pointer are set up before any function
    // can be pushed or called.
    void initialise()
    {
        run (
            [] (duk_context* c)
            {
                duk_push_heap_stash (c);
                duk_push_object (c);
                duk_put_prop_string (c, -2, retainedKey);
                duk_pop (c);
            });
        auto* self = this;
        run (
            [self] (duk_context* c)
            {
                duk_push_heap_stash (c);
                duk_push_pointer (c, self);
                duk_put_prop_string (c, -2, implKey);
                duk_pop (c);
            });
        installConsole();
    }

    // Static callbacks such as callNative receive only the context, so Impl is recovered from the
    // pointer stored in the heap stash by initialise.
    static Impl& from (duk_context* c)
    {
        duk_push_heap_stash (c);
        duk_get_prop_string (c, -1, implKey);
        auto* impl = static_cast<Impl*> (duk_get_pointer (c, -1));
        duk_pop_2 (c);
        jassert (impl != nullptr);
        return *impl;
    }

    //==============================================================================
    // Runs body inside a protected call. Script errors come out as Error; a C++ exception thrown
    // by body is carried past Duktape and rethrown here.
    template <typename Body> void run (Body&& body)
    {
        // Once a fatal error has occurred, the heap state is not touched again; every later call
        // fails fast.
        if (broken)
            throw Error ("the script engine stopped after a fatal error", {});

        // Passed through Duktape's void* data argument: the body to run, plus any std::exception
        // it threw, captured for rethrowing after Duktape has returned.
        struct Call
        {
            Body* body;
            std::exception_ptr failure;
        } call{&body, nullptr};

        auto trampoline = [] (duk_context* c, void* data) -> duk_ret_t
        {
            auto* current = static_cast<Call*> (data);
            // Duktape's own error type is no std::exception, so script errors pass on to Duktape.
            try
            {
                (*current->body) (c);
            }
            catch (const std::exception&)
            {
                // Catching here means the trampoline returns normally, so the C++ exception never
                // unwinds through Duktape's setjmp/longjmp frames.
                current->failure = std::current_exception();
            }
            return 0;
        };

        try
        {
            // Zero arguments in and one return value out. On success the slot is padding that is
            // popped. On failure it holds the thrown script value.
            const auto result = duk_safe_call (ctx, trampoline, &call, 0, 1);
            if (result != DUK_EXEC_SUCCESS)
            {
                // The Error is built before the pop, because errorAtTop reads the thrown value in
                // place.
                auto error = errorAtTop();
                duk_pop (ctx);
                throw error;
            }
            duk_pop (ctx);
        }
        catch (const FatalError& fatal)
        {
            // A fatal throw that escaped outside the trampoline body also marks the engine broken.
            broken = true;
            throw Error (juce::String ("fatal script engine error: ") + fatal.what(), {});
        }

        if (call.failure != nullptr)
        {
            try
            {
                // A FatalError raised inside the body was captured by the trampoline as a
                // std::exception. It is rethrown here so that it too sets broken; any other
                // captured exception propagates to the caller unchanged.
                std::rethrow_exception (call.failure);
            }
            catch (const FatalError& fatal)
            {
                broken = true;
                throw Error (juce::String ("fatal script engine error: ") + fatal.what(), {});
            }
        }
    }

    Error errorAtTop()
    {
        // Each conversion works on a duplicate, because duk_safe_to_string and
        // duk_safe_to_stacktrace replace the value they coerce. The original thrown value stays on
        // top for the caller to pop.
        duk_dup (ctx, -1);
        const auto message = juce::String::fromUTF8 (duk_safe_to_string (ctx, -1));
        duk_pop (ctx);
        duk_dup (ctx, -1);
        const auto stack = juce::String::fromUTF8 (duk_safe_to_stacktrace (ctx, -1));
        duk_pop (ctx);
        return Error (message, stack);
    }

    void reportError (const Error& error)
    {
        if (errorHandler)
            errorHandler (error);
        else
            juce::Logger::writeToLog ("Script error: " + juce::String (error.what()) + "\n" + error.stack);
    }

    //==============================================================================
    void push (duk_context* c, const juce::var& value, int depth = 0)
    {
        // Reserves stack room before each level of recursion pushes values.
        duk_require_stack (c, 4);
        // Void, undefined, binary data and anything past the depth limit all become undefined.
        if (depth > maxConversionDepth || value.isVoid() || value.isUndefined() || value.isBinaryData())
        {
            duk_push_undefined (c);
        }
        else if (value.isBool())
        {
            duk_push_boolean (c, static_cast<bool> (value) ? 1 : 0);
        }
        else if (value.isInt() || value.isInt64() || value.isDouble())
        {
            // Integers, 64-bit integers and doubles all become script numbers, which are doubles.
            duk_push_number (c, static_cast<double> (value));
        }
        else if (value.isString())
        {
            pushUtf8 (c, value.toString());
        }
        else if (value.isMethod())
        {
            // Handled before arrays and objects, because a method var must become a callable
            // rather than a data copy.
            pushFunction (c, value.getNativeFunction());
        }
        else if (const auto* array = value.getArray())
        {
            const auto arrayIndex = duk_push_array (c);
            duk_uarridx_t index = 0;
            for (const auto& element : *array)
            {
                push (c, element, depth + 1);
                // duk_put_prop_index pops the element just pushed, so the stack returns to the
                // array after each element.
                duk_put_prop_index (c, arrayIndex, index++);
            }
        }
        else if (auto* object = value.getDynamicObject())
        {
            const auto objectIndex = duk_push_object (c);
            for (const auto& property : object->getProperties())
            {
                push (c, property.value, depth + 1);
                const auto name = property.name.toString();
                duk_put_prop_lstring (c, objectIndex, name.toRawUTF8(), name.getNumBytesAsUTF8());
            }
        }
        else
        {
            // Objects that are neither arrays nor DynamicObjects have no script form and become
            // undefined.
            duk_push_undefined (c);
        }
    }

    void pushFunction (duk_context* c, const juce::var::NativeFunction& function)
    {
        // A var that wraps a script function pushes the original function back. A function passed
        // out and in again therefore stays the same script object.
        if (auto* caller = function.target<ScriptFunctionCaller>())
        {
            pushRetained (c, caller->retained->id);
            return;
        }

        // Any other native function gets a heap copy stored on a varargs C function. The finaliser
        // deletes that copy when the script object is collected.
        duk_push_c_function (c, callNative, DUK_VARARGS);
        auto holder = std::make_unique<juce::var::NativeFunction> (function);
        duk_push_c_function (c, finaliseNative, 1);
        duk_set_finalizer (c, -2);
        // Ownership leaves the unique_ptr only when the pointer is stored on the function object.
        duk_push_pointer (c, holder.release());
        duk_put_prop_string (c, -2, nativeKey);
    }

    static duk_ret_t callNative (duk_context* c)
    {
        // With DUK_VARARGS, every argument the script passed is on the stack, so the top index
        // equals the argument count.
        const auto numArgs = duk_get_top (c);
        duk_push_current_function (c);
        duk_get_prop_string (c, -1, nativeKey);
        auto* function = static_cast<juce::var::NativeFunction*> (duk_get_pointer (c, -1));
        duk_pop_2 (c);
        // The pointer is null after finaliseNative has run, and an empty NativeFunction is also
        // rejected; both raise a TypeError in the script.
        if (function == nullptr || ! *function)
            return DUK_RET_TYPE_ERROR;

        auto& impl = from (c);
        // The inner block ends before duk_error, so args and every other C++ object it holds are
        // destroyed before Duktape longjmps.
        juce::String failure;
        {
            juce::Array<juce::var> args;
            for (duk_idx_t i = 0; i < numArgs; ++i)
                args.add (impl.toVar (c, i));

            try
            {
                // The native function receives an undefined this; the arguments point into the
                // local array.
                const auto result =
                    (*function) (juce::var::NativeFunctionArgs (juce::var(), args.begin(), args.size()));
                impl.push (c, result);
                return 1;
            }
            catch (const std::exception& error)
            {
                failure = error.what();
            }
        }
        // Raised outside the handler, so that nothing of ours is in flight when Duktape unwinds.
        (void)duk_error (c, DUK_ERR_ERROR, "%s", failure.toRawUTF8());
        // Never reached, because duk_error does not return.
        return 0;
    }

    static duk_ret_t finaliseNative (duk_context* c)
    {
        // A finaliser receives the object being finalised at index 0.
        duk_get_prop_string (c, 0, nativeKey);
        delete static_cast<juce::var::NativeFunction*> (duk_get_pointer (c, -1));
        duk_pop (c);
        // The stored pointer is cleared, so a call after finalisation hits the null check in
        // callNative instead of the deleted holder.
        duk_push_pointer (c, nullptr);
        duk_put_prop_string (c, 0, nativeKey);
        return 0;
    }

    juce::var toVar (duk_context* c, duk_idx_t index, int depth = 0)
    {
        duk_require_stack (c, 4);
        // An absolute index keeps pointing at the same value while recursion pushes and pops above
        // it.
        index = duk_normalize_index (c, index);
        switch (duk_get_type (c, index))
        {
        case DUK_TYPE_BOOLEAN:
            return duk_get_boolean (c, index) != 0;
        case DUK_TYPE_NUMBER:
        {
            const auto number = duk_get_number (c, index);
            const auto asInt = static_cast<int> (number);
            // Whole numbers inside int range become int vars, and everything else stays double.
            // For example, 3.0 gives int 3, 2.5 stays 2.5, and 3e9 stays a double.
            if (std::abs (number) < 2147483647.0 && static_cast<double> (asInt) == number)
                return asInt;
            return number;
        }
        case DUK_TYPE_STRING:
            return utf8At (c, index);
        case DUK_TYPE_OBJECT:
        case DUK_TYPE_LIGHTFUNC:
            if (depth > maxConversionDepth)
                return juce::var::undefined();
            // Lightfuncs also count as functions here, so they are retained as well.
            if (duk_is_function (c, index))
                return retain (c, index);
            if (duk_is_array (c, index))
            {
                juce::Array<juce::var> array;
                const auto length = duk_get_length (c, index);
                for (duk_size_t i = 0; i < length; ++i)
                {
                    duk_get_prop_index (c, index, static_cast<duk_uarridx_t> (i));
                    array.add (toVar (c, -1, depth + 1));
                    duk_pop (c);
                }
                return array;
            }
            // Typed arrays and other buffer objects are not converted.
            if (duk_is_buffer_data (c, index))
                return juce::var::undefined();
            {
                auto object = new juce::DynamicObject();
                // The var takes ownership at once, so the object is not leaked if a later step
                // fails.
                juce::var result (object);
                duk_enum (c, index, DUK_ENUM_OWN_PROPERTIES_ONLY);
                // Passing 1 asks duk_next to push both the key and the value, so each pass pops
                // two. The enumerator itself is popped after the loop.
                while (duk_next (c, -1, 1) != 0)
                {
                    const auto key = utf8At (c, -2);
                    object->setProperty (key, toVar (c, -1, depth + 1));
                    duk_pop_2 (c);
                }
                duk_pop (c);
                return result;
            }
        case DUK_TYPE_NONE:
        case DUK_TYPE_UNDEFINED:
        case DUK_TYPE_NULL:
        case DUK_TYPE_BUFFER:
        case DUK_TYPE_POINTER:
        default:
            return juce::var::undefined();
        }
    }

    //==============================================================================
    juce::var retain (duk_context* c, duk_idx_t index)
    {
        // Ids start at 1 and only increase, so a released id is never handed out again.
        const auto id = nextFunctionId++;
        duk_push_heap_stash (c);
        duk_get_prop_string (c, -1, retainedKey);
        duk_dup (c, index);
        duk_put_prop_index (c, -2, static_cast<duk_uarridx_t> (id));
        duk_pop_2 (c);
        ++numRetained;
        return juce::var::NativeFunction (
            ScriptFunctionCaller{std::make_shared<RetainedFunction> (weak_from_this(), id)});
    }

    // Stack trace: [stash, table, fn] becomes [fn, table] after duk_replace, then [fn] after the
    // pop. A released id pushes undefined.
    void pushRetained (duk_context* c, juce::int64 id)
    {
        duk_push_heap_stash (c);
        duk_get_prop_string (c, -1, retainedKey);
        duk_get_prop_index (c, -1, static_cast<duk_uarridx_t> (id));
        duk_replace (c, -3);
        duk_pop (c);
    }

    void releaseFunction (juce::int64 id)
    {
        // The count drops even when the stash entry cannot be deleted because the engine is
        // broken.
        --numRetained;
        try
        {
            // Release happens from a var destructor, outside any protected call, so the delete
            // runs through run.
            run (
                [id] (duk_context* c)
                {
                    duk_push_heap_stash (c);
                    duk_get_prop_string (c, -1, retainedKey);
                    duk_del_prop_index (c, -1, static_cast<duk_uarridx_t> (id));
                    duk_pop_2 (c);
                });
        }
        catch (const std::exception&)
        {
            // A stopped engine keeps what it holds; nothing else can be done here.
        }
    }

    juce::var callRetained (juce::int64 id, const juce::var::NativeFunctionArgs& args)
    {
        juce::var result;
        run (
            [&] (duk_context* c)
            {
                pushRetained (c, id);
                // Pushes undefined as the receiver, so the script function is called with an
                // undefined this.
                duk_push_undefined (c);
                for (int i = 0; i < args.numArguments; ++i)
                    push (c, args.arguments[i]);
                // A throw from the script function makes run throw Error, which
                // ScriptFunctionCaller reports.
                duk_call_method (c, args.numArguments);
                result = toVar (c, -1);
                duk_pop (c);
            });
        return result;
    }

    //==============================================================================
    // Leaves the global object, or the global object named target, on the stack.
    void pushTarget (duk_context* c, const juce::String& target)
    {
        duk_push_global_object (c);
        if (target.isEmpty())
            return;

        const auto name = target.toRawUTF8();
        // duk_get_prop_string pushes undefined for a missing property. A missing or non-object
        // value is replaced by a new empty object stored under target on the global object. Trace:
        // [global, obj, obj], then the put gives [global, obj], and duk_remove leaves [obj].
        if (! duk_get_prop_string (c, -1, name) || ! duk_is_object (c, -1))
        {
            duk_pop (c);
            duk_push_object (c);
            duk_dup (c, -1);
            duk_put_prop_string (c, -3, name);
        }
        // target is used as a single property name; dots in it are not followed as a path.
        duk_remove (c, -2);
    }

    static bool consoleLoggingRequested()
    {
        const auto* value = std::getenv (EcmascriptEngine::consoleSwitch);
        // The environment is read on every console call. Any value that parses to a non-zero
        // integer, such as "1", enables logging.
        return value != nullptr && juce::String (value).getIntValue() != 0;
    }

    void installConsole()
    {
        for (const auto* level : {"log", "info", "warn", "error", "debug"})
        {
            const juce::String levelName (level);
            // The console functions live inside the heap. Capturing Impl strongly would make the
            // heap own its owner, so only a weak reference is kept.
            std::weak_ptr<Impl> weak = weak_from_this();
            auto function = [weak, levelName] (const juce::var::NativeFunctionArgs& args) -> juce::var
            {
                juce::StringArray parts;
                for (int i = 0; i < args.numArguments; ++i)
                    parts.add (formatForConsole (args.arguments[i]));
                // The handler is looked up at call time, so setConsoleHandler takes effect for
                // functions installed earlier.
                if (auto locked = weak.lock(); locked != nullptr && locked->consoleHandler)
                    locked->consoleHandler (levelName, parts.joinIntoString (" "));
                else if (consoleLoggingRequested())
                    juce::Logger::writeToLog ("[" + levelName + "] " + parts.joinIntoString (" "));
                return juce::var::undefined();
            };
            run (
                [this, levelName, &function] (duk_context* c)
                {
                    pushTarget (c, "console");
                    // function is captured by reference; pushFunction copies it into its own
                    // holder before run returns.
                    pushFunction (c, function);
                    duk_put_prop_string (c, -2, levelName.toRawUTF8());
                    duk_pop (c);
                });
        }
    }

    // Owned by Impl and destroyed in ~Impl.
    duk_context* ctx = nullptr;
    // Set after a fatal error and never cleared.
    bool broken = false;
    juce::int64 nextFunctionId = 1;
    // Counts live RetainedFunction instances; read by getNumRetainedFunctions.
    int numRetained = 0;
    std::function<void (const Error&)> errorHandler;
    std::function<void (const juce::String&, const juce::String&)> consoleHandler;
};

//==============================================================================
EcmascriptEngine::EcmascriptEngine()
    : impl (std::make_shared<Impl>())
{
    // Called outside the Impl constructor because weak_from_this only works once make_shared has
    // finished.
    impl->initialise();
}

EcmascriptEngine::~EcmascriptEngine() = default;

juce::var EcmascriptEngine::evaluate (const juce::String& code, const juce::String& sourceName)
{
    juce::var result;
    impl->run (
        [&] (duk_context* c)
        {
            pushUtf8 (c, code);
            pushUtf8 (c, sourceName);
            // duk_compile expects the source and then the file name on the stack, and replaces
            // both with the compiled function. Eval mode makes the call's result the value of the
            // last statement.
            duk_compile (c, DUK_COMPILE_EVAL);
            duk_call (c, 0);
            result = impl->toVar (c, -1);
            duk_pop (c);
        });
    return result;
}

juce::var EcmascriptEngine::evaluate (const juce::File& file)
{
    // Checked before the engine is touched, so a missing file throws Error directly.
    if (! file.existsAsFile())
        throw Error ("script file not found: " + file.getFullPathName(), {});
    return evaluate (file.loadFileAsString(), file.getFileName());
}

void EcmascriptEngine::registerNativeMethod (const juce::String& name, juce::var::NativeFunction function)
{
    // The function is wrapped in a var so push installs it through pushFunction.
    registerNativeProperty ({}, name, juce::var (std::move (function)));
}

void EcmascriptEngine::registerNativeMethod (const juce::String& target,
                                             const juce::String& name,
                                             juce::var::NativeFunction function)
{
    registerNativeProperty (target, name, juce::var (std::move (function)));
}

void EcmascriptEngine::registerNativeProperty (const juce::String& name, const juce::var& value)
{
    registerNativeProperty ({}, name, value);
}

void EcmascriptEngine::registerNativeProperty (const juce::String& target,
                                               const juce::String& name,
                                               const juce::var& value)
{
    impl->run (
        [&] (duk_context* c)
        {
            impl->pushTarget (c, target);
            // Objects and arrays are converted into new script values, so later changes to the var
            // are not seen by the script.
            impl->push (c, value);
            duk_put_prop_lstring (c, -2, name.toRawUTF8(), name.getNumBytesAsUTF8());
            duk_pop (c);
        });
}

juce::var EcmascriptEngine::invoke (const juce::String& path, const juce::Array<juce::var>& args)
{
    juce::var result;
    impl->run (
        [&] (duk_context* c)
        {
            // For "a.b.c", parts becomes [a, b] after the last token is removed, and functionName
            // is c.
            auto parts = juce::StringArray::fromTokens (path, ".", {});
            const auto functionName = parts[parts.size() - 1];
            parts.removeRange (parts.size() - 1, 1);

            duk_push_global_object (c);
            for (const auto& part : parts)
            {
                // duk_type_error does not return; it throws inside the protected call, and run
                // turns it into Error.
                if (! duk_is_object (c, -1))
                    (void)duk_type_error (c, "%s is not a function", path.toRawUTF8());
                duk_get_prop_string (c, -1, part.toRawUTF8());
                // Each step replaces the parent with its child, so only the current object is on
                // the stack.
                duk_remove (c, -2);
            }
            if (! duk_is_object (c, -1))
                (void)duk_type_error (c, "%s is not a function", path.toRawUTF8());
            duk_get_prop_string (c, -1, functionName.toRawUTF8());
            if (! duk_is_function (c, -1))
                (void)duk_type_error (c, "%s is not a function", path.toRawUTF8());
            // call_method needs [function, this] order. The object that holds the function becomes
            // this.
            duk_swap (c, -1, -2); // the function, then its receiver
            for (const auto& argument : args)
                impl->push (c, argument);
            duk_call_method (c, static_cast<duk_idx_t> (args.size()));
            result = impl->toVar (c, -1);
            duk_pop (c);
        });
    return result;
}

void EcmascriptEngine::setErrorHandler (std::function<void (const Error&)> handler)
{
    impl->errorHandler = std::move (handler);
}

void EcmascriptEngine::setConsoleHandler (std::function<void (const juce::String&, const juce::String&)> handler)
{
    impl->consoleHandler = std::move (handler);
}

juce::int64 EcmascriptEngine::getHeapBytesInUse()
{
    // A process-wide counter, so it needs no engine instance.
    return heapBytesInUse.load();
}

int EcmascriptEngine::getNumRetainedFunctions() const
{
    return impl->numRetained;
}

void EcmascriptEngine::collectGarbage()
{
    impl->run (
        [] (duk_context* c)
        {
            // The second pass frees objects whose finalisers ran in the first pass, including
            // native function holders deleted by finaliseNative.
            duk_gc (c, 0);
            duk_gc (c, 0);
        });
}

} // namespace blueprint
