#pragma once

#include <functional>
#include <juce_events/juce_events.h>

namespace zozavodi
{
/** A timer whose tick runs a stored function. Message thread only. */
class CustomizableTimer : public juce::Timer
{
public:
    CustomizableTimer();
    /** Stops the timer, so no tick reaches an owner that is being destroyed. */
    ~CustomizableTimer() override;

    void setCallback (std::function<void()> newCallback) { callback = std::move (newCallback); }
    void timerCallback() override;

private:
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomizableTimer)
};
} // namespace zozavodi
