/*
 * Implements the lane: valueAt interpolates linearly from `from` to `to` across a render's
 * samples, and apply sends that value for each block to the target parameter.
 */
#include "AutomationLane.h"

namespace zozavodi
{
AutomationLane::AutomationLane (juce::AudioProcessorParameter& target, float fromNormalised, float toNormalised)
    : parameter (target)
    , from (fromNormalised)
    , to (toNormalised)
{
}

float AutomationLane::valueAt (float from, float to, juce::int64 blockStart, juce::int64 totalSamples)
{
    // With fewer than two samples, totalSamples - 1 would be zero or less, so the start value is
    // returned.
    if (totalSamples < 2)
        return from;
    const auto position =
        juce::jlimit (0.0, 1.0, static_cast<double> (blockStart) / static_cast<double> (totalSamples - 1));
    return static_cast<float> (from + (to - from) * position);
}

void AutomationLane::apply (juce::int64 blockStart, juce::int64 totalSamples)
{
    const auto value = valueAt (from, to, blockStart, totalSamples);
    // The values are compared exactly, and the parameter is set only when they differ, so a flat
    // lane sends nothing block after block.
    if (value != parameter.getValue())
        parameter.setValue (value);
}
} // namespace zozavodi
