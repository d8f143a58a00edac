/*
 * Checks, through a hosted instance of the built bundle, what a host reads of each of the first 24
 * parameters: its VST3 id, name, automation flag and default text. It then checks the texts at the
 * ends of a few ranges and how a normalised value maps to a plain one. The table below is read by
 * index, so its rows must stay in the order the instance lists its parameters. PluginHost creates
 * each instance and finds parameters by their string id.
 */
#include "support/PluginHost.h"

#include <gtest/gtest.h>

// What a DAW sees of the 24 parameters through the built bundle.
namespace
{
// One row per hosted parameter, in hosted order; a null defaultText skips the text check and is
// used only for the four link parameters.
struct Expected
{
    const char* id;
    const char* name;
    bool automatable;
    const char* defaultText;
};

const Expected parameters[] = {
    {"WChannelGain", "Density", true, "0.0"},
    {"MasterGain", "Master Gain", true, "0.0dB"},
    {"TranscodingOrder", "Transcoding Ambisonic Order", true, "7"},
    {"Panner3D_X", "X", true, "0.00"},
    {"Panner3D_Y", "Y", true, "0.00"},
    {"Panner3D_Z", "Z", true, "0.00"},
    {"Panner3D_YAW", "Yaw", true, "0"},
    {"Panner3D_PITCH", "Pitch", true, "0"},
    {"Panner3D_ROLL", "Roll", true, "0"},
    {"Width", "Width", true, "1.0"},
    {"Height", "Height", true, "1.0"},
    {"Depth", "Depth", true, "1.0"},
    {"WidthHeightLink", "Width Height Link", true, nullptr},
    {"HeightDepthLink", "Height Depth Link", true, nullptr},
    {"DepthWidthLink", "Depth Width Link", true, nullptr},
    {"DistanceGainAttStart", "Gain Attenuation Start", false, "1.00"},
    {"DistanceGainAttEnd", "Gain Attenuation End", false, "5.72"},
    {"DistanceGainAttCurve", "Gain Attenuation Curve", false, "Cosine"},
    {"DistanceEqGainAttStart", "EQ Attenuation Start", false, "1.00"},
    {"DistanceEqGainAttEnd", "EQ Attenuation End", false, "5.72"},
    {"DistanceEqGainAttCurve", "EQ Attenuation Curve", false, "Cosine"},
    {"DistanceAttLink", "Distance Attenuation Link", true, nullptr},
    {"InputChannelConfig", "Input Channel Config", false, "Mono"},
    {"OutputChannelConfig", "Output Channel Config", false, "Binaural(ZUD)"},
};
} // namespace

TEST (ParameterHost, NamesAutomationAndDefaultTexts)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);

    // The framework's VST3 wrapper appends its own "Bypass" after our 24.
    const auto& hosted = instance->getParameters();
    ASSERT_GE (hosted.size(), 24);

    int unautomatable = 0;
    for (int i = 0; i < 24; ++i)
    {
        const auto& expected = parameters[i];
        auto* parameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (hosted[i]);
        ASSERT_NE (parameter, nullptr);
        // The host sees the id that PluginHost::vst3ParameterId makes from the string id, not the
        // string itself, so both sides go through the same conversion.
        EXPECT_EQ (parameter->getParameterID(), PluginHost::vst3ParameterId (expected.id)) << expected.id;
        EXPECT_EQ (parameter->getName (64), expected.name) << expected.id;
        EXPECT_EQ (parameter->isAutomatable(), expected.automatable) << expected.id;
        if (expected.defaultText != nullptr)
            EXPECT_EQ (parameter->getCurrentValueAsText(), expected.defaultText) << expected.id;
        unautomatable += expected.automatable ? 0 : 1;
    }
    // The count comes from the table, not from the plug-in: the per-row check above already
    // compares each flag, and this guards the table itself against a flipped flag.
    EXPECT_EQ (unautomatable, 8);
}

TEST (ParameterHost, RangeEndTextsAndLinearMapping)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);

    auto* yaw = PluginHost::findParameter (*instance, "Panner3D_YAW");
    auto* masterGain = PluginHost::findParameter (*instance, "MasterGain");
    auto* width = PluginHost::findParameter (*instance, "Width");
    ASSERT_NE (yaw, nullptr);
    ASSERT_NE (masterGain, nullptr);
    ASSERT_NE (width, nullptr);

    EXPECT_EQ (yaw->getText (1.0f, 64), "180");
    EXPECT_EQ (yaw->getText (0.0f, 64), "-180");
    // Yaw runs linearly from -180 to 180, so normalised 0.625 gives -180 + 0.625 * 360 = 45.
    EXPECT_EQ (yaw->getText (0.625f, 64), "45");
    EXPECT_EQ (masterGain->getText (0.0f, 64), "-20.0dB");
    EXPECT_EQ (masterGain->getText (1.0f, 64), "12.0dB");

    // A linear mapping puts normalised 0.5 at the middle of Width's range, shown as 1.5; the text
    // is polled with waitUntil instead of being read at once after the set.
    width->setValueNotifyingHost (0.5f);
    EXPECT_TRUE (PluginHost::waitUntil ([width] { return width->getCurrentValueAsText() == "1.5"; }))
        << width->getCurrentValueAsText();
}
