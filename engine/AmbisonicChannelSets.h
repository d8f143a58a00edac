#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zozavodi
{
/** The channel set of an ambisonic order: the framework's ambisonic set below order 6, else
    (order + 1)^2 discrete channels (the framework has no ambisonic sets above order 5). */
juce::AudioChannelSet ambisonicChannelSet (int order);

/** The ambisonic channel set of an ambisonic configuration id (FuMa ids get the ACN set of their
    order); the disabled set for every other id. */
juce::AudioChannelSet channelSetForConfig (int configId);

/** 7 for any 64-channel set, 6 for any 49-channel set, else the framework's ambisonic order
    (-1 when the set is not ambisonic). */
int getChannelSetAmbisonicOrder (const juce::AudioChannelSet& channelSet);

/** True if the range of configuration ids holds an ACN ambisonic id of order 1 to 3. */
template <typename Iterator> bool containsFirstToThirdOrderAmbisonicConfig (Iterator first, Iterator last)
{
    for (; first != last; ++first)
        if (*first == 51 || *first == 52 || *first == 53)
            return true;
    return false;
}
} // namespace zozavodi
