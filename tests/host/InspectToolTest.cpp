#if DODARIR_HOSTING_TOOLS

#include "support/PluginHost.h"
#include "tools/HostParameterView.h"

#include <gtest/gtest.h>

TEST (InspectTool, ParametersAreListedByTheirIdTextNameAndValueText)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);

    juce::StringArray lines;
    for (const auto* parameter : instance->getParameters())
        lines.add (zozavodi::describeParameter (*parameter));

    EXPECT_TRUE (lines.contains ("MasterGain  \"Master Gain\" = 0.0dB")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("OutputChannelConfig  \"Output Channel Config\" = Binaural(ZUD)"));
    // Every parameter of ours is named by its string id; only the wrapper's bypass keeps a number.
    int numeric = 0;
    for (const auto& line : lines)
        numeric += line.upToFirstOccurrenceOf (" ", false, false).containsOnly ("0123456789") ? 1 : 0;
    EXPECT_EQ (numeric, lines.size() - 24);
}

#endif
