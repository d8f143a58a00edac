#pragma once

#include <juce_events/juce_events.h>

namespace zozavodi
{
/** Runs update on the target on the message thread: at once when called there, otherwise posted
    with the weak reference and dropped if the target has died meanwhile. Posted calls are not
    merged. The weak reference must have been created on the message thread: copying it is safe
    from any thread, creating the first one is not. */
template <typename Target>
void updateOnMessageThread (const juce::WeakReference<Target>& target)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (auto* live = target.get())
            live->update();
        return;
    }

    juce::MessageManager::callAsync ([target]
                                     {
                                         if (auto* live = target.get())
                                             live->update();
                                     });
}
} // namespace zozavodi
