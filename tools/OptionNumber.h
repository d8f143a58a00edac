#pragma once

#include "core/NumberText.h"

#include <cmath>
#include <optional>

namespace zozavodi
{
/** A number given to a dev tool's option, read as the plug-in reads typed values (NumberText):
    "x", "3x" or "0x10" is refused rather than taken as 0 or 3, as the framework's lenient readers
    take them. Any thread. */
struct OptionNumber
{
    /** The value of `option` in `text`, a number from `minimum` to `maximum` (whole when asked);
        nothing otherwise, with a one-line message in `error`. */
    static std::optional<double> read (const juce::String& option,
                                       const juce::String& text,
                                       double minimum,
                                       double maximum,
                                       bool whole,
                                       juce::String& error)
    {
        const auto value = NumberText::readWhole (text);
        if (value && *value >= minimum && *value <= maximum && (! whole || *value == std::floor (*value)))
            return value;
        error = option + " is " + (whole ? "a whole number" : "a number") + " from " +
                NumberText::significant (minimum, 10) + " to " + NumberText::significant (maximum, 10) + ", not \"" +
                text + "\"";
        return std::nullopt;
    }

    /** The same for a whole number that an int holds. */
    static std::optional<int>
    readInt (const juce::String& option, const juce::String& text, int minimum, int maximum, juce::String& error)
    {
        const auto value = read (option, text, minimum, maximum, true, error);
        return value ? std::optional<int> (static_cast<int> (*value)) : std::nullopt;
    }
};
} // namespace zozavodi
