/*
 * Maps ambisonic orders and configuration ids to channel sets and back, covering orders 6 and 7
 * with plain discrete sets told apart by their channel count.
 */
#include "engine/AmbisonicChannelSets.h"

#include "core/ChannelConfigs.h"

namespace zozavodi
{
juce::AudioChannelSet ambisonicChannelSet (int order)
{
    if (order < 0)
        return juce::AudioChannelSet::disabled();
    if (order < 6)
        return juce::AudioChannelSet::ambisonic (order);
    // Order 6 gives 49 channels and order 7 gives 64, the counts getChannelSetAmbisonicOrder reads
    // back.
    return juce::AudioChannelSet::discreteChannels ((order + 1) * (order + 1));
}

juce::AudioChannelSet channelSetForConfig (int configId)
{
    if (! isAmbisonic (configId))
        return juce::AudioChannelSet::disabled();
    return ambisonicChannelSet (getAmbisonicOrder (configId));
}

int getChannelSetAmbisonicOrder (const juce::AudioChannelSet& channelSet)
{
    const auto size = channelSet.size();
    if (size == 64)
        return 7;
    if (size == 49)
        return 6;
    return channelSet.getAmbisonicOrder();
}
} // namespace zozavodi
