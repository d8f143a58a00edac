#include "core/ParameterText.h"

#include <cmath>
#include <limits>

namespace zozavodi
{
namespace
{
    constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();
} // namespace

std::optional<double> ParameterText::leadingNumber (const juce::String& text)
{
    // The framework's reader is locale-free but takes "nan" and "inf", and reads any text that is
    // not a number as 0; so the text must start like a number itself.
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    if (! juce::CharacterFunctions::isDigit (*p))
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

float ParameterText::ownValueFor (const juce::String& text)
{
    const auto number = leadingNumber (text);
    return number ? static_cast<float> (*number) : unreadable;
}

float ParameterText::radiansForDegreesText (const juce::String& text)
{
    const auto degrees = leadingNumber (text);
    return degrees ? static_cast<float> (*degrees * juce::MathConstants<double>::pi / 180.0) : unreadable;
}

float ParameterText::normalisedFor (const juce::AudioParameterInt& parameter, const juce::String& text)
{
    const auto number = leadingNumber (text);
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

    const auto number = leadingNumber (text);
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
