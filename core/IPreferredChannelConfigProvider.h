#pragma once

#include <juce_events/juce_events.h>
#include <set>

namespace zozavodi
{
/** The configurations usable with the current bus width. Broadcasts after every bus-layout change. */
class IPreferredChannelConfigProvider : public juce::ChangeBroadcaster
{
public:
    virtual ~IPreferredChannelConfigProvider() = default;

    /** io 0 = input, 1 = output; any other io gives an empty set. */
    virtual std::set<int> getPreferredChannelConfigs (int io) = 0;
};
} // namespace zozavodi
