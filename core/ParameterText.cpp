/*
 * Turns typed text into parameter values: ownValueFor and radiansForDegreesText give values in the
 * parameter's own units, and the normalisedFor overloads give [0, 1] values for int, bool and
 * choice parameters. Numbers go through NumberText::read, so a trailing unit is allowed; text that
 * cannot be read gives the quiet NaN unreadable.
 */
#include "core/ParameterText.h"

#include "core/AngleUnits.h"
#include "core/NumberText.h"

#include <cmath>
#include <limits>
#include <utility>

namespace zozavodi
{
namespace
{
    // NaN compares unequal to everything, itself included, so it must be detected with std::isnan.
    constexpr float unreadable = std::numeric_limits<float>::quiet_NaN();

    // The framework's case folding follows the locale (a Turkish one folds 'I' to a dotless i).
    bool equalsIgnoringAsciiCase (const juce::String& a, const juce::String& b)
    {
        // Only A to Z fold, so "ON" matches "on" and non-ASCII letters must match exactly.
        const auto lower = [] (juce::juce_wchar c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; };
        for (auto p = a.getCharPointer(), q = b.getCharPointer();; ++p, ++q)
        {
            if (lower (*p) != lower (*q))
                return false;
            // Checked after comparing, so texts of different length fail at the first extra
            // character and equal ones return at their shared terminator.
            if (p.isEmpty())
                return true;
        }
    }

    // A switch's number: decimal digits with at most one point or comma, worth exactly 0 or 1.
    // "2", "0.5" or "+1" name no state of it.
    float readZeroOrOne (const juce::String& text)
    {
        auto digits = 0;
        auto separators = 0;
        // Counts whole digits from the first nonzero one, so leading zeros don't count: "001" has
        // one, "10" has two.
        auto significantWholeDigits = 0;
        auto firstWholeDigit = juce::juce_wchar (0);
        auto fractionIsZero = true;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (c == '.' || c == ',')
            {
                if (++separators > 1)
                    return unreadable;
            }
            else if (c >= '0' && c <= '9')
            {
                ++digits;
                // After a separator only zeros may follow: "1.00" stays 1, "0.5" is refused.
                if (separators > 0)
                    fractionIsZero = fractionIsZero && c == '0';
                else if ((significantWholeDigits > 0 || c != '0') && ++significantWholeDigits == 1)
                    firstWholeDigit = c;
            }
            else
            {
                return unreadable;
            }
        }
        // Refused: no digits at all, as in ".", a nonzero fraction, or a value of 10 or more.
        if (digits == 0 || ! fractionIsZero || significantWholeDigits > 1)
            return unreadable;
        // All whole digits zero, e.g. "0", "00" or ",0", reads as off.
        if (significantWholeDigits == 0)
            return 0.0f;
        return firstWholeDigit == '1' ? 1.0f : unreadable;
    }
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
    // Clamped then rounded: in a range of 1 to 7, "9" gives 7 and "2.6" gives 3, before
    // normalising.
    return parameter.convertTo0to1 (
        static_cast<float> (std::round (juce::jlimit (double (range.start), double (range.end), *number))));
}

float ParameterText::normalisedFor (const juce::AudioParameterBool& parameter, const juce::String& text)
{
    const auto trimmed = NumberText::trimBlanks (text);
    // Its own texts, through the base, where they are public.
    const auto& shown = static_cast<const juce::AudioProcessorParameter&> (parameter);
    // The parameter's own on and off texts come first, then fixed English words, all compared
    // ignoring ASCII case.
    const std::pair<juce::String, float> words[] = {{shown.getText (1.0f, 0), 1.0f},
                                                    {shown.getText (0.0f, 0), 0.0f},
                                                    {"on", 1.0f},
                                                    {"yes", 1.0f},
                                                    {"true", 1.0f},
                                                    {"off", 0.0f},
                                                    {"no", 0.0f},
                                                    {"false", 0.0f}};
    for (const auto& [word, value] : words)
        if (equalsIgnoringAsciiCase (trimmed, word))
            return value;
    return readZeroOrOne (trimmed);
}

float ParameterText::normalisedFor (const juce::AudioParameterChoice& parameter, const juce::String& text)
{
    // Choices match by exact text, case included; a number is accepted only where a choice's text
    // is that number.
    const auto index = parameter.choices.indexOf (NumberText::trimBlanks (text));
    return index >= 0 ? parameter.convertTo0to1 (static_cast<float> (index)) : unreadable;
}
} // namespace zozavodi
