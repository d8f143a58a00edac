#pragma once

#include <cmath>
#include <juce_audio_basics/juce_audio_basics.h>

/** The first sample of a channel above a tenth of its peak; -1 for a silent channel. */
inline int onset (const juce::AudioBuffer<float>& buffer, int channel)
{
    const float threshold = 0.1f * buffer.getMagnitude (channel, 0, buffer.getNumSamples());
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > threshold)
            return i;
    return -1;
}

/** The sum of a channel's squared samples. */
inline double energy (const juce::AudioBuffer<float>& buffer, int channel)
{
    double sum = 0.0;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return sum;
}
