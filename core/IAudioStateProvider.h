#pragma once

#include <juce_events/juce_events.h>

namespace zozavodi
{
/** Sample rate and block size. Broadcasts at the end of every prepareToPlay. */
class IAudioStateProvider : public juce::ChangeBroadcaster
{
public:
    virtual ~IAudioStateProvider() = default;

    virtual double getCurrentSampleRate() = 0;
    virtual int getCurrentBlockSize() = 0;
};
} // namespace zozavodi
