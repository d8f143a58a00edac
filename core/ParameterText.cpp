#include "core/ParameterText.h"

#include "core/AngleUnits.h"
#include "core/NumberText.h"

#include <cmath>
#include <limits>

namespace zozavodi
{
namespace
{
    constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();
} // namespace

float ParameterText::ownValueFor (const juce::String& text)
{
    const auto number = NumberText::read (text);
    return number ? NumberText::toFloat (*number) : unreadable;
}

float ParameterText::radiansForDegreesText (const juce::String& text)
{
    const auto degrees = NumberText::read (text);
    return degrees ? NumberText::toFloat (AngleUnits::degreesToRadians (*degrees)) : unreadable;
}

float ParameterText::normalisedFor (const juce::AudioParameterInt& parameter, const juce::String& text)
{
    const auto number = NumberText::read (text);
    if (! number)
        return unreadable;
    const auto& range = parameter.getNormalisableRange();
    return parameter.convertTo0to1 (
        static_cast<float> (std::round (juce::jlimit (double (range.start), double (range.end), *number))));
}

float ParameterText::normalisedFor (const juce::AudioParameterBool&, const juce::String& text)
{
    const auto word = text.trim().toLowerCase();
    for (const auto* on : {"on", "yes", "true"})
        if (word == on)
            return 1.0f;
    for (const auto* off : {"off", "no", "false"})
        if (word == off)
            return 0.0f;

    const auto number = NumberText::read (text);
    if (! number)
        return unreadable;
    return std::abs (*number) >= 0.5 ? 1.0f : 0.0f;
}

float ParameterText::normalisedFor (const juce::AudioParameterChoice& parameter, const juce::String& text)
{
    const auto index = parameter.choices.indexOf (text.trim());
    return index >= 0 ? parameter.convertTo0to1 (static_cast<float> (index)) : unreadable;
}
} // namespace zozavodi
