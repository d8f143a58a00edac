/*
 * Checks the fixed list of view type names: exactly thirty-two entries, none null, empty or
 * repeated, plus a sample of names at their indexes.
 */
#include "ui/ViewTypeNames.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using namespace zozavodi;

TEST (ViewTypeNames, ThirtyTwoDistinctNames)
{
    // A repeated name would make a later registration replace an earlier view type.
    juce::StringArray names;
    for (const auto* name : viewTypeNames)
    {
        ASSERT_NE (name, nullptr);
        EXPECT_TRUE (juce::String (name).isNotEmpty());
        EXPECT_FALSE (names.contains (name)) << name;
        names.add (name);
    }
    // The count is checked after the loop, so a list of any other length fails even when every
    // entry is valid.
    EXPECT_EQ (names.size(), 32);
}

TEST (ViewTypeNames, RegistrationOrder)
{
    struct Case
    {
        size_t index;
        const char* name;
    };
    const Case cases[]{
        {0, "LeftPanAreaView"},
        {2, "InputLevelMeterView"},
        {7, "KnobView"},
        {10, "GenericLabelView"},
        {24, "DistanceGainAttSelectView"},
        {28, "DistanceAttLinkSwitch"},
        {29, "ScaleLabelView"},
        {31, "ProductLogo"},
    };
    // Spot checks only; an index missing from the cases can change without failing here.
    for (const auto& c : cases)
        EXPECT_STREQ (viewTypeNames[c.index], c.name) << "at " << c.index;
}
