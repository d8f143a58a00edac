#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** A host's automation lane for one parameter: a straight line in normalised value from the
    first sample of a render to its last. Like a host, the render sends one value per block, the
    line's value at the block's first sample. */
class AutomationLane
{
public:
    AutomationLane (juce::AudioProcessorParameter& parameter, float fromNormalised, float toNormalised);

    /** The value for the block that starts at `blockStart` of a render `totalSamples` long. */
    static float valueAt (float from, float to, juce::int64 blockStart, juce::int64 totalSamples);

    /** Render thread: sends the block's value to the plug-in. */
    void apply (juce::int64 blockStart, juce::int64 totalSamples);

private:
    juce::AudioProcessorParameter& parameter;
    float from;
    float to;
};
} // namespace zozavodi
