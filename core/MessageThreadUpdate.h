#pragma once

#include <juce_events/juce_events.h>

namespace zozavodi
{
/** Calls function with the target on the message thread: at once when called there, otherwise
    posted with the weak pointer and dropped if the target has died meanwhile. Posted calls are not
    merged. WeakPointer is a juce::WeakReference or a juce::Component::SafePointer, and must have
    been created on the message thread: copying it is safe from any thread, creating the first one
    is not. */
template <typename WeakPointer, typename Function>
void callOnMessageThread (const WeakPointer& target, Function function)
{
    // Both kinds of weak pointer give the live object, or nullptr, through operator->.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* live = target.operator->())
            function (*live);
        return;
    }

    juce::MessageManager::callAsync ([target, function]
                                     {
                                         if (auto* live = target.operator->())
                                             function (*live);
                                     });
}

/** Runs the target's update() on the message thread, as callOnMessageThread does. */
template <typename Target>
void updateOnMessageThread (const juce::WeakReference<Target>& target)
{
    callOnMessageThread (target, [] (Target& live) { live.update(); });
}
} // namespace zozavodi
