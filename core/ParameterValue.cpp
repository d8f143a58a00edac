#include "core/ParameterValue.h"

namespace zozavodi
{
float readParameterValue (const juce::RangedAudioParameter* parameter) noexcept
{
    if (parameter == nullptr)
        return 0.0f;
    // Written so that a NaN from a host reads as the bottom of the range.
    const auto normalised = parameter->getValue();
    return parameter->convertFrom0to1 (normalised > 0.0f ? juce::jmin (normalised, 1.0f) : 0.0f);
}

int readParameterIndex (const juce::RangedAudioParameter* parameter) noexcept
{
    return juce::roundToInt (readParameterValue (parameter));
}
} // namespace zozavodi
