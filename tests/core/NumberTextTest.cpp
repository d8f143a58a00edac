/*
 * Tests NumberText's reading and writing of numbers. read takes the leading number of a text with
 * a point or a comma as decimal separator, and readWhole accepts a text only if it is one number
 * between ASCII blanks; both refuse non-finite, overflowing and ambiguous input and must not vary
 * with the C locale. fixed and significant must write exactly what printf writes in the C locale,
 * whatever locale the process runs in, and toFloat narrows a double into the float range.
 */
#include "core/NumberText.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <locale.h>

using namespace zozavodi;

TEST (NumberText, ReadsTheLeadingNumberWithAPointOrACommaAndNothingCutShort)
{
    // Worked: "1,000" reads as 1.0 because the comma is the decimal point; "2e" and "2e+" read 2
    // since an exponent without digits is left unread; "1e-999" is refused rather than read as
    // zero; and the long run of zeros ending in 1 is refused although its value is 1.
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"1.5", 1.5},
        {"1,5", 1.5},
        {"-6,5dB", -6.5},
        {"-6.5 dB", -6.5},
        {"  +2", 2.0},
        {".5", 0.5},
        {",5", 0.5},
        {"-,25", -0.25},
        {"3.", 3.0},
        {"1,", 1.0},
        {"1e3", 1000.0},
        {"1,5e1", 15.0},
        {"2.5E-1", 0.25},
        {"2e", 2.0},
        {"2e+", 2.0},
        {"1,000", 1.0},
        {"1.5, 2", 1.5},
        {"10,5\xc2\xb0", 10.5},
        // A second separator before digits: the number is not what it seems, so nothing is read.
        {"1,000.5", std::nullopt},
        {"1.000,5", std::nullopt},
        {"1.2.3", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {",", std::nullopt},
        {"+-1", std::nullopt},
        {"-+1", std::nullopt},
        {"dB 3", std::nullopt},
        {"nan", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"1e999", std::nullopt},
        {"1e-999", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // a digit, but not an ASCII one
        {"00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
         "00000000000000000000001",
         std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (NumberText::read (juce::String::fromUTF8 (text)), expected) << '"' << text << '"';
}

// Values given alone, as on a command line: a trailing word is a typo, not a unit.
TEST (NumberText, ReadsAWholeTextOrNothing)
{
    // Unlike read, readWhole refuses any trailing text, including a unit or an exponent without
    // digits such as "1e", and refuses hexadecimal forms such as "0x10".
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"3", 3.0},
        {"-0.25", -0.25},
        {" 1e3 ", 1000.0},
        {"1,5", 1.5},
        {" -2,5e1\t", -25.0},
        {"3x", std::nullopt},
        {"-6.5 dB", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
        {"+2", 2.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"1E-3", 0.001},
        {"0x10", std::nullopt},
        {"0x1p4", std::nullopt},
        {"1,000.5", std::nullopt},
        {"1.5, 2", std::nullopt},
        {"-inf", std::nullopt},
        {"infinity", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {".", std::nullopt},
        {"--1", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (NumberText::readWhole (text), expected) << '"' << text << '"';
}

// Blanks and separators must not depend on the locale a host runs in: the C library's test for
// white space takes an em space for one under de_DE.UTF-8 and for text under C.
TEST (NumberText, ReadsTheSameInEveryLocaleWhateverTheBlanksAndSeparators)
{
    // Only ASCII space, tab, CR and LF count as blanks: a Unicode space or a vertical tab before
    // the digits makes both reads fail, while one after the digits only stops readWhole. A
    // separator after an exponent with a digit following it refuses the number; with nothing after
    // it, as in "1e3.", read still takes 1000.
    const struct
    {
        const char* text;
        std::optional<double> leading;
        std::optional<double> whole;
    } cases[] = {
        {"\xe2\x80\x83"
         "5",
         std::nullopt,
         std::nullopt}, // em space
        {"\xe2\x80\x89"
         "5",
         std::nullopt,
         std::nullopt}, // thin space
        {"\xc2\xa0"
         "5",
         std::nullopt,
         std::nullopt}, // no-break space
        {"\xe3\x80\x80"
         "5",
         std::nullopt,
         std::nullopt}, // ideographic space
        {"5\xe2\x80\x83", 5.0, std::nullopt},
        {"\x0b"
         "5",
         std::nullopt,
         std::nullopt}, // vertical tab
        {" \t\r\n5 \t\r\n", 5.0, 5.0},
        {"1e3.5", std::nullopt, std::nullopt},
        {"1e3,5", std::nullopt, std::nullopt},
        {"1,5e1,5", std::nullopt, std::nullopt},
        {"1.5E-1.5", std::nullopt, std::nullopt},
        {"2e+3,0", std::nullopt, std::nullopt},
        {"1e3.", 1000.0, std::nullopt},
        {"1e3, 2", 1000.0, std::nullopt},
    };

    // The process locale is saved and restored at the end so later tests run in the locale the
    // tests' main set; a locale that is not installed is reported as a failure and skipped.
    const std::string processLocale = std::setlocale (LC_ALL, nullptr);
    for (const auto* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"})
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
        {
            ADD_FAILURE() << locale << " is missing: ./scripts/setup generates it";
            continue;
        }
        for (const auto& c : cases)
        {
            const auto text = juce::String::fromUTF8 (c.text);
            EXPECT_EQ (NumberText::read (text), c.leading) << locale << " '" << c.text << "'";
            EXPECT_EQ (NumberText::readWhole (text), c.whole) << locale << " '" << c.text << "'";
        }
        const auto emSpaced = juce::String::fromUTF8 ("\xe2\x80\x83On\xe2\x80\x83");
        // trimBlanks follows the same rule: the em spaces are kept, ASCII blanks are stripped, and
        // a text of blanks only becomes empty.
        EXPECT_EQ (NumberText::trimBlanks (emSpaced), emSpaced) << locale;
        EXPECT_EQ (NumberText::trimBlanks (" \tOn\r\n"), "On") << locale;
        EXPECT_EQ (NumberText::trimBlanks (" \t "), "") << locale;
    }
    std::setlocale (LC_ALL, processLocale.c_str());
}

TEST (NumberText, FixedMatchesPrintfInTheCLocale)
{
    // uselocale switches only this thread to the C locale while printf makes the expected texts,
    // and the previous locale is back in place before fixed runs.
    const auto c = newlocale (LC_ALL_MASK, "C", nullptr);
    ASSERT_NE (c, locale_t{});
    const auto previous = uselocale (c);
    std::vector<std::pair<double, int>> cases;
    // printf keeps the minus sign of -0.0 and -0.001, as in "-0" and "-0.00", so fixed must keep
    // it too; 0.005 and 0.015 test rounding of the binary value rather than the decimal written.
    for (const auto value : {0.0, -0.0, -0.001, 0.005, 0.015, 2.5, -2.68, 5.7157674, 12.0, -20.0, 1.0e20, 123.456})
        for (const auto places : {0, 1, 2})
            cases.emplace_back (value, places);
    // 601 values from -3.00 to 3.00 in steps of 0.01, computed in float and widened to double, so
    // they are float approximations of those decimals and test rounding at two places.
    for (int i = 0; i <= 600; ++i)
        cases.emplace_back (static_cast<double> (-3.0f + static_cast<float> (i) * 0.01f), 2);

    std::vector<std::string> expected;
    for (const auto& [value, places] : cases)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.*f", places, value);
        expected.emplace_back (text);
    }
    uselocale (previous);
    freelocale (c);

    // The texts are made in the locale the process runs in (a comma one under the tests' main).
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (NumberText::fixed (cases[i].first, cases[i].second).toStdString(), expected[i])
            << cases[i].first << " to " << cases[i].second << " places";
}

TEST (NumberText, SignificantMatchesPrintfInTheCLocale)
{
    const auto c = newlocale (LC_ALL_MASK, "C", nullptr);
    ASSERT_NE (c, locale_t{});
    const auto previous = uselocale (c);
    std::vector<std::pair<double, int>> cases;
    // Digit counts 1, 6 and 17 cover the shortest form, printf's default precision and the count
    // that round-trips a double.
    for (const auto value : {0.0, -0.5, 3.0, 3.14159265358979, -2.68, 1.0e20, 1.0e-7, 123456789.0, 0.1, 48000.0})
        for (const auto digits : {1, 6, 17})
            cases.emplace_back (value, digits);

    std::vector<std::string> expected;
    for (const auto& [value, digits] : cases)
    {
        char text[64];
        std::snprintf (text, sizeof (text), "%.*g", digits, value);
        expected.emplace_back (text);
    }
    uselocale (previous);
    freelocale (c);

    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ (NumberText::significant (cases[i].first, cases[i].second).toStdString(), expected[i])
            << cases[i].first << " to " << cases[i].second << " digits";

    // Seventeen digits read back to the same double, whatever the locale.
    for (const auto value : {0.1, -2.0 / 3.0, 1.0e-300, 6.02214076e23})
        EXPECT_EQ (NumberText::read (NumberText::significant (value, 17)), value) << value;
}

TEST (NumberText, ToFloatLimitsToTheFloatRange)
{
    constexpr auto largest = std::numeric_limits<float>::max();
    // Values beyond the float range are held at the largest finite float of the same sign rather
    // than becoming infinite; a value in range converts unchanged.
    EXPECT_EQ (NumberText::toFloat (1.0e300), largest);
    EXPECT_EQ (NumberText::toFloat (-1.0e300), -largest);
    EXPECT_EQ (NumberText::toFloat (1.5), 1.5f);
}
