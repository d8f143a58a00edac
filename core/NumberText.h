#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace zozavodi
{
/** Numbers in the texts hosts and users see and type, the same in every locale. printf and strtod
    follow the process's LC_NUMERIC, which hosts may set to the user's locale; the framework's
    reader does not, but ends a number at a comma ("1,5" is 1) and reads any other text as 0.
    Pure; any thread (the writers allocate, so not the audio thread). */
struct NumberText
{
    /** The number a text starts with, after any blanks (see isBlank): an optional sign, ASCII digits with one
        optional decimal separator, an optional exponent; what follows (a unit such as "dB") is
        ignored. The separator may be a point or a comma, as users of comma locales type it; a
        second separator before more digits ("1,000.5", "1.2.3", "1e3.5") makes the text unreadable
        rather than cut short. Nothing when the text starts otherwise, for numbers beyond a double's range
        (too large, or too small to tell from zero) and for numbers of more than 128 characters. */
    static std::optional<double> read (const juce::String& text);

    /** The number that is the whole text, blanks around it allowed, read as `read` reads it; nothing
        when anything else follows ("3x", "1e", "0x10"). For values given alone, as on a command
        line, where a trailing word is a typo rather than a unit. */
    static std::optional<double> readWhole (const juce::String& text);

    /** Blanks around a number are ASCII space, tab, CR and LF only, as in the saved state: the
        framework's test for white space follows the process's locale, so an em space would be
        a blank under one host and text under another. */
    static bool isBlank (juce::juce_wchar c) noexcept;
    /** text without the blanks at its ends. */
    static juce::String trimBlanks (const juce::String& text);

    /** value with exactly `decimalPlaces` digits after a point, rounded as printf's "%.Nf" in the C
        locale ("-2.68", "-0.00"); 0 gives a whole number without a point. */
    static juce::String fixed (double value, int decimalPlaces);

    /** value with at most `significantDigits` (1 to 17) significant digits, trailing zeros dropped
        and an exponent for very large or small values, as printf's "%.Ng" in the C locale ("3",
        "-0.5", "3.14159", "1e+20"); 17 digits read back to the same double. */
    static juce::String significant (double value, int significantDigits);

    /** A finite double limited to the float range before narrowing, which would be undefined
        beyond it. */
    static float toFloat (double value) noexcept;
};
} // namespace zozavodi
