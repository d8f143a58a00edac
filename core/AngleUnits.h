#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The one conversion between the degrees people see and type and the radians the parameters and
    the maths hold. Pure; any thread. */
struct AngleUnits
{
    static constexpr double degreesToRadians (double degrees) noexcept
    {
        return degrees * juce::MathConstants<double>::pi / 180.0;
    }

    static constexpr double radiansToDegrees (double radians) noexcept
    {
        return radians * 180.0 / juce::MathConstants<double>::pi;
    }
};
} // namespace zozavodi
