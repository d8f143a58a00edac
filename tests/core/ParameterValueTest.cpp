#include "core/ParameterValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zozavodi;

// Every reader of a parameter, on either thread, goes through these two; a value a host should
// never send must still read as a value of the parameter's range.
TEST (ParameterValue, ReadsTheHostsValueInTheParametersUnitsAndNeverLeavesTheRange)
{
    juce::AudioParameterFloat position ({"Position", 1}, "Position", -3.0f, 3.0f, 0.0f);
    juce::AudioParameterInt order ({"Order", 1}, "Order", 1, 7, 7);
    juce::AudioParameterChoice curve ({"Curve", 1}, "Curve", {"Off", "Linear", "Cosine"}, 2);

    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        juce::RangedAudioParameter* parameter;
        float normalised;
        float value;
        int index;
    };
    const Case cases[] = {
        {&position, 0.3f, -1.2f, -1},
        {&position, 1.0f, 3.0f, 3},
        {&position, nan, -3.0f, -3},
        {&order, 0.0f, 1.0f, 1},
        {&order, 0.5f, 4.0f, 4},
        {&curve, 0.5f, 1.0f, 1},
        {&curve, 1.0f, 2.0f, 2},
        {nullptr, 0.0f, 0.0f, 0},
    };
    for (const auto& c : cases)
    {
        if (c.parameter != nullptr)
            c.parameter->setValue (c.normalised);
        const auto name = c.parameter != nullptr ? c.parameter->getName (32) : juce::String ("null");
        EXPECT_FLOAT_EQ (readParameterValue (c.parameter), c.value) << name << " at " << c.normalised;
        EXPECT_EQ (readParameterIndex (c.parameter), c.index) << name << " at " << c.normalised;
    }
}
