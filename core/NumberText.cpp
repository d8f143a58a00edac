/*
 * Parses and formats numbers without the process locale. scanLeadingNumber copies a leading number
 * into an ASCII buffer, keeping the sign only for minus, any separator as a point and only a
 * complete exponent, then converts it with std::from_chars; read and readWhole differ only in
 * whether text may follow. The writers format through std::to_chars into a stack buffer after
 * clamping the precision.
 */
#include "core/NumberText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace zozavodi
{
namespace
{
    bool isAsciiDigit (juce::juce_wchar c) noexcept
    {
        return c >= '0' && c <= '9';
    }

    bool isSeparator (juce::juce_wchar c) noexcept
    {
        return c == '.' || c == ',';
    }

    // Room for the longest fixed text of a double (309 integer digits, 17 decimals, sign, point).
    juce::String charsText (double value, std::chars_format format, int precision)
    {
        std::array<char, 400> digits{};
        const auto [end, error] =
            std::to_chars (digits.data(), digits.data() + digits.size(), value, format, precision);
        // If to_chars still lacks room, an empty string is returned rather than a cut-off number.
        if (error != std::errc())
            return {};
        return juce::String (digits.data(), static_cast<size_t> (end - digits.data()));
    }

    struct Scanned
    {
        double value;
        juce::String::CharPointerType end; // the first character after the number
    };

    std::optional<Scanned> scanLeadingNumber (const juce::String& text)
    {
        // Copied as ASCII, with the separator as a point, for std::from_chars, which reads the C
        // locale's form whatever the process's locale. Longer numbers than this are refused.
        std::array<char, 128> ascii{};
        // Once 128 characters are used append refuses, and the whole scan fails rather than
        // truncating.
        size_t length = 0;
        const auto append = [&] (juce::juce_wchar c)
        {
            if (length == ascii.size())
                return false;
            ascii[length++] = static_cast<char> (c);
            return true;
        };

        auto p = text.getCharPointer();
        while (NumberText::isBlank (*p))
            ++p;
        // Only a minus is copied, since from_chars rejects a leading plus; "+2" is read by
        // skipping the sign.
        if (*p == '-')
            append (*p);
        if (*p == '-' || *p == '+')
            ++p;

        // A digit, or a separator before a digit, starts a number; "nan", "inf" and text do not.
        if (! (isAsciiDigit (*p) || (isSeparator (*p) && isAsciiDigit (*(p + 1)))))
            return std::nullopt;

        auto separatorSeen = false;
        for (;; ++p)
        {
            if (isAsciiDigit (*p))
            {
                if (! append (*p))
                    return std::nullopt;
            }
            else if (isSeparator (*p) && ! separatorSeen)
            {
                separatorSeen = true;
                if (! append ('.'))
                    return std::nullopt;
            }
            else
            {
                break;
            }
        }
        // A second separator followed by a digit refuses the text, e.g. "1,000.5"; one followed by
        // anything else ends the number, so "1.5." reads as 1.5.
        if (isSeparator (*p) && isAsciiDigit (*(p + 1)))
            return std::nullopt;

        // An exponent only with digits; "2e" and "2 e5" are 2 followed by other text.
        if (*p == 'e' || *p == 'E')
        {
            auto q = p + 1;
            // The sign is consumed through q only; with no digit after it p stays at the 'e', so
            // "2e+" reads as 2.
            const auto sign = *q == '+' || *q == '-' ? *q++ : juce::juce_wchar (0);
            if (isAsciiDigit (*q))
            {
                if (! append ('e') || (sign != 0 && ! append (sign)))
                    return std::nullopt;
                for (; isAsciiDigit (*q); ++q)
                    if (! append (*q))
                        return std::nullopt;
                p = q;
                // "1e3.5" is no number with an exponent, whatever was meant.
                if (isSeparator (*p) && isAsciiDigit (*(p + 1)))
                    return std::nullopt;
            }
        }

        auto value = 0.0;
        const auto [end, error] = std::from_chars (ascii.data(), ascii.data() + length, value);
        // end must reach length, so every copied character was consumed; values too large or too
        // small fail through the error.
        if (error != std::errc() || end != ascii.data() + length || ! std::isfinite (value))
            return std::nullopt;
        return Scanned{value, p};
    }
} // namespace

std::optional<double> NumberText::read (const juce::String& text)
{
    const auto scanned = scanLeadingNumber (text);
    return scanned ? std::optional<double> (scanned->value) : std::nullopt;
}

std::optional<double> NumberText::readWhole (const juce::String& text)
{
    const auto scanned = scanLeadingNumber (text);
    if (! scanned)
        return std::nullopt;
    auto p = scanned->end;
    while (isBlank (*p))
        ++p;
    // p.isEmpty() holds only at the terminator, so " 3 " reads as 3 and "3x" gives nothing.
    return p.isEmpty() ? std::optional<double> (scanned->value) : std::nullopt;
}

bool NumberText::isBlank (juce::juce_wchar c) noexcept
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

juce::String NumberText::trimBlanks (const juce::String& text)
{
    auto start = text.getCharPointer();
    while (isBlank (*start))
        ++start;
    auto end = start.findTerminatingNull();
    // end > start keeps an all-blank text from stepping back past start; such a text trims to an
    // empty string.
    while (end > start && isBlank (*(end - 1)))
        --end;
    return juce::String (start, end);
}

juce::String NumberText::significant (double value, int significantDigits)
{
    // Precision outside 1 to 17 is clamped: 0 gives one significant digit, 20 gives 17.
    return charsText (value, std::chars_format::general, juce::jlimit (1, 17, significantDigits));
}

juce::String NumberText::fixed (double value, int decimalPlaces)
{
    return charsText (value, std::chars_format::fixed, juce::jlimit (0, 17, decimalPlaces));
}

float NumberText::toFloat (double value) noexcept
{
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    // E.g. 1e40 becomes the float maximum, about 3.4e38, instead of an undefined conversion.
    return static_cast<float> (juce::jlimit (-largest, largest, value));
}
} // namespace zozavodi
