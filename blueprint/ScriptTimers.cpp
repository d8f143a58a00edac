/*
 * Implements the script timer functions around one shared Registry, which maps each timer id to a
 * juce::Timer entry holding the script callback and its extra arguments. The constructor registers
 * four native functions on the engine that capture only a weak pointer to the registry, so a call
 * that arrives after the ScriptTimers is destroyed returns undefined and touches nothing. When an
 * entry's timer fires, the registry copies the callback and arguments, drops the entry if it is
 * one-shot, and only then calls the function.
 */
#include "ScriptTimers.h"

#include <stdexcept>

namespace blueprint
{

struct ScriptTimers::Registry
{
    struct Entry : juce::Timer
    {
        Entry (Registry& ownerToUse, int timerId)
            : owner (ownerToUse)
            , id (timerId)
        {
        }
        void timerCallback() override { owner.fire (id); } // may delete this

        Registry& owner;
        int id;
        bool repeating = false;
        juce::var callback;
        juce::Array<juce::var> arguments;
    };

    // Throws invalid_argument when the first argument is not a function. Arguments from the third
    // on are handed to the callback when it fires. Ids count up from 1 and are never reused, so
    // clearing an old id cannot hit a newer timer.
    int add (const juce::var::NativeFunctionArgs& args, bool repeating)
    {
        if (args.numArguments < 1 || ! args.arguments[0].isMethod())
            throw std::invalid_argument (repeating ? "setInterval needs a function" : "setTimeout needs a function");

        // With no delay argument the delay is 0. For example, setTimeout(f, 0.5) starts a 1 ms
        // timer, and a delay of 5e9 is clamped to 2e9 so that the cast to int cannot overflow.
        const auto delayMs = args.numArguments > 1 ? static_cast<double> (args.arguments[1]) : 0.0;
        const auto id = nextId++;
        auto entry = std::make_unique<Entry> (*this, id);
        entry->repeating = repeating;
        entry->callback = args.arguments[0];
        for (int i = 2; i < args.numArguments; ++i)
            entry->arguments.add (args.arguments[i]);
        // juce::Timer's shortest period is 1 ms; a NaN or negative delay means "as soon as possible".
        entry->startTimer (delayMs >= 1.0 ? static_cast<int> (juce::jmin (delayMs, 2.0e9)) : 1);
        // Storing the entry after starting its timer is fine, because the callback can only run
        // later on the message thread.
        entries[id] = std::move (entry);
        return id;
    }

    void remove (const juce::var& id)
    {
        // Ids that are not numbers are ignored. A double id is truncated, so 3.7 clears timer 3,
        // and an unknown id leaves the map unchanged.
        if (id.isInt() || id.isInt64() || id.isDouble())
            entries.erase (static_cast<int> (id));
    }

    void fire (int id)
    {
        const auto found = entries.find (id);
        if (found == entries.end())
            return;

        // Copies: the callback may clear this timer, and a one-shot timer is gone before it runs.
        const auto function = found->second->callback.getNativeFunction();
        const auto arguments = found->second->arguments;
        // Erasing destroys the Entry whose timerCallback is running, so nothing from it may be
        // read after this line; the copies above carry what is needed.
        if (! found->second->repeating)
            entries.erase (found);

        // A script function var never throws; its errors go to the engine's error handler.
        function (juce::var::NativeFunctionArgs (juce::var(), arguments.begin(), arguments.size()));
    }

    std::map<int, std::unique_ptr<Entry>> entries;
    int nextId = 1;
};

ScriptTimers::ScriptTimers (EcmascriptEngine& engine)
    : registry (std::make_shared<Registry>())
{
    std::weak_ptr<Registry> weak = registry;

    auto adder = [weak] (bool repeating)
    {
        return [weak, repeating] (const juce::var::NativeFunctionArgs& args) -> juce::var
        {
            if (auto locked = weak.lock())
                return locked->add (args, repeating);
            return juce::var::undefined();
        };
    };
    auto remover = [weak] (const juce::var::NativeFunctionArgs& args) -> juce::var
    {
        if (auto locked = weak.lock(); locked != nullptr && args.numArguments > 0)
            locked->remove (args.arguments[0]);
        return juce::var::undefined();
    };

    engine.registerNativeMethod ("setTimeout", adder (false));
    engine.registerNativeMethod ("setInterval", adder (true));
    engine.registerNativeMethod ("clearTimeout", remover);
    engine.registerNativeMethod ("clearInterval", remover);
}

ScriptTimers::~ScriptTimers()
{
    // Destroying the entries stops their juce::Timers, so no callback can fire into a registry
    // that only the weak pointers still reach.
    clearAll();
}

int ScriptTimers::getNumPending() const
{
    return static_cast<int> (registry->entries.size());
}

void ScriptTimers::clearAll()
{
    registry->entries.clear();
}

} // namespace blueprint
