#pragma once

#include "support/MessageLoop.h"

#include <functional>
#include <juce_events/juce_events.h>

namespace spatial_test
{
/** Change messages and posted calls arrive on later turns of the message loop (the test thread). */
inline void pumpMessages (int milliseconds = 30)
{
    pumpFor (milliseconds);
}

using ::pumpUntil;

struct ChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace spatial_test
