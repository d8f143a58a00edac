#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** Input and output levels per channel of the current configuration, linear. Message thread. */
class IOLevelProviderInterface
{
public:
    virtual ~IOLevelProviderInterface() = default;

    virtual juce::Array<float> getInputPeakLevels() = 0;
    virtual juce::Array<float> getOutputPeakLevels() = 0;
    virtual juce::Array<float> getInputRmsLevels() = 0;
    virtual juce::Array<float> getOutputRmsLevels() = 0;
};
} // namespace zozavodi
