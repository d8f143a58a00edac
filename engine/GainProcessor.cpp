/*
 * Scales every channel by the target gain, ramping across one block from the previous gain
 * whenever the target has changed.
 */
#include "engine/GainProcessor.h"

namespace zozavodi
{
void GainProcessor::prepareToPlay (double, int)
{
    // Starting at the target means the first block after preparation applies a flat gain rather
    // than a ramp.
    currentGain = getTargetGain();
}

void GainProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto target = getTargetGain();
    const auto numSamples = buffer.getNumSamples();

    if (target != currentGain)
    {
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            buffer.applyGainRamp (channel, 0, numSamples, currentGain, target);
        currentGain = target;
    }
    else
    {
        buffer.applyGain (currentGain);
    }
}
} // namespace zozavodi
