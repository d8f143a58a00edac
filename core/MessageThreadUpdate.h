#pragma once

#include <atomic>
#include <functional>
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

    juce::MessageManager::callAsync (
        [target, function]
        {
            if (auto* live = target.operator->())
                function (*live);
        });
}

/** Runs an update on the message thread for notifications that may come from any thread. On the
    message thread it runs at once; from any other thread (the audio thread among them) it only
    marks the update stale, which a timer of its own picks up, so the notifying thread never
    allocates, locks or posts a message. Repeated requests before the timer fires merge into one
    update. Made and destroyed on the message thread. */
class StaleUpdate : private juce::Timer
{
public:
    /** Frequent enough for the views that follow the managers. */
    static constexpr int timerHz = 30;

    explicit StaleUpdate (std::function<void()> updateFunction)
        : update (std::move (updateFunction))
    {
        startTimerHz (timerHz);
    }

    ~StaleUpdate() override { stopTimer(); }

    /** Any thread. */
    void request()
    {
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            stale.store (false, std::memory_order_relaxed);
            update();
            return;
        }
        stale.store (true, std::memory_order_release);
    }

    /** Message thread: runs a pending update now rather than at the next tick. */
    void flush()
    {
        if (stale.exchange (false, std::memory_order_acquire))
            update();
    }

    bool isStale() const noexcept { return stale.load (std::memory_order_acquire); }

private:
    void timerCallback() override { flush(); }

    std::function<void()> update;
    std::atomic<bool> stale{false};

    JUCE_DECLARE_NON_COPYABLE (StaleUpdate)
};
} // namespace zozavodi
