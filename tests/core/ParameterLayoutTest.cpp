/*
 * Tests the parameter layout the processor shows a host through its ApvtsManager: the order, IDs,
 * names and group of the 24 parameters, which ones are automatable, default and formatted texts,
 * range ends, and reading typed text back. Fixture gives each test a fresh processor plus helpers
 * that look a parameter up by ID and format a plain value through the host-facing getText. Texts
 * are checked to come out the same under a decimal-comma locale and the C locale, and to read back
 * to themselves.
 */
#include "core/ApvtsManager.h"
#include "core/AttenuationCurve.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace zozavodi;

namespace
{
struct Fixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();

    // Looks the ID up in the manager's parameter tree and records a test failure when it is
    // missing.
    juce::RangedAudioParameter& parameter (const char* id)
    {
        auto* p = manager.getParameterTree().getParameter (id);
        EXPECT_NE (p, nullptr) << id;
        return *p;
    }

    // Converts the plain value to the normalised 0 to 1 value a host uses, then asks for its text
    // limited to 64 characters.
    juce::String textAt (const char* id, float value)
    {
        auto& p = parameter (id);
        return p.getText (p.convertTo0to1 (value), 64);
    }
};
} // namespace

TEST_F (Fixture, HostOrderNamesAndGroup)
{
    // The expected host order; index i must match both the processor's parameter list and
    // ParameterIds::all, so the two stay in step.
    const char* ids[] = {"WChannelGain",
                         "MasterGain",
                         "TranscodingOrder",
                         "Panner3D_X",
                         "Panner3D_Y",
                         "Panner3D_Z",
                         "Panner3D_YAW",
                         "Panner3D_PITCH",
                         "Panner3D_ROLL",
                         "Width",
                         "Height",
                         "Depth",
                         "WidthHeightLink",
                         "HeightDepthLink",
                         "DepthWidthLink",
                         "DistanceGainAttStart",
                         "DistanceGainAttEnd",
                         "DistanceGainAttCurve",
                         "DistanceEqGainAttStart",
                         "DistanceEqGainAttEnd",
                         "DistanceEqGainAttCurve",
                         "DistanceAttLink",
                         "InputChannelConfig",
                         "OutputChannelConfig"};

    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), 24);
    for (int i = 0; i < 24; ++i)
    {
        EXPECT_EQ (dynamic_cast<juce::RangedAudioParameter*> (all[i])->getParameterID(), ids[i]) << i;
        EXPECT_STREQ (ParameterIds::all[static_cast<std::size_t> (i)], ids[i]) << i;
    }

    const auto& tree = processor.getParameterTree();
    // All 24 parameters sit in one subgroup, whose ID, name and separator must be exactly as
    // written.
    ASSERT_EQ (tree.getSubgroups (false).size(), 1);
    const auto* group = tree.getSubgroups (false).getFirst();
    EXPECT_EQ (group->getID(), "Gropup");
    EXPECT_EQ (group->getName(), "Global");
    EXPECT_EQ (group->getSeparator(), "|");
    EXPECT_EQ (group->getParameters (false).size(), 24);
    // Display names differ from IDs: the first parameter, WChannelGain, shows as "Density".
    EXPECT_EQ (all[0]->getName (64), "Density");
    EXPECT_EQ (all[2]->getName (64), "Transcoding Ambisonic Order");
}

TEST_F (Fixture, ExactlyTheEightDistanceAndConfigurationParametersAreUnautomatable)
{
    juce::StringArray unautomatable;
    for (auto* p : processor.getParameters())
        if (! p->isAutomatable())
            unautomatable.add (dynamic_cast<juce::RangedAudioParameter*> (p)->getParameterID());

    // StringArray equality is ordered, so the eight must come in host order, and every other
    // parameter, the four link parameters included, must stay automatable.
    EXPECT_EQ (unautomatable,
               (juce::StringArray{"DistanceGainAttStart",
                                  "DistanceGainAttEnd",
                                  "DistanceGainAttCurve",
                                  "DistanceEqGainAttStart",
                                  "DistanceEqGainAttEnd",
                                  "DistanceEqGainAttCurve",
                                  "InputChannelConfig",
                                  "OutputChannelConfig"}));
}

TEST_F (Fixture, DefaultTexts)
{
    // Decimal places differ by parameter: one for the gains and dimensions, two for positions and
    // distances, none for angles and the order; the four link parameters are not checked here.
    const std::pair<const char*, const char*> cases[] = {
        {"WChannelGain", "0.0"},
        {"MasterGain", "0.0dB"},
        {"TranscodingOrder", "7"},
        {"Panner3D_X", "0.00"},
        {"Panner3D_Y", "0.00"},
        {"Panner3D_Z", "0.00"},
        {"Panner3D_YAW", "0"},
        {"Panner3D_PITCH", "0"},
        {"Panner3D_ROLL", "0"},
        {"Width", "1.0"},
        {"Height", "1.0"},
        {"Depth", "1.0"},
        {"DistanceGainAttStart", "1.00"},
        {"DistanceGainAttEnd", "5.72"},
        {"DistanceGainAttCurve", "Cosine"},
        {"DistanceEqGainAttStart", "1.00"},
        {"DistanceEqGainAttEnd", "5.72"},
        {"DistanceEqGainAttCurve", "Cosine"},
        {"InputChannelConfig", "Mono"},
        {"OutputChannelConfig", "Binaural(ZUD)"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ (manager.getValueText (id), text) << id;
}

TEST_F (Fixture, ExactRangeEnds)
{
    // The yaw range ends are exactly the float nearest pi; the default of DistanceEqGainAttEnd is
    // the normalised form of 5.7157674, which DefaultTexts shows as "5.72".
    EXPECT_EQ (parameter ("Panner3D_YAW").getNormalisableRange().end, 3.1415927f);
    EXPECT_EQ (parameter ("Panner3D_YAW").getNormalisableRange().start, -3.1415927f);
    EXPECT_EQ (parameter ("DistanceGainAttStart").getNormalisableRange().end, 5.1961522f);
    EXPECT_EQ (parameter ("DistanceEqGainAttEnd").getDefaultValue(),
               parameter ("DistanceEqGainAttEnd").convertTo0to1 (5.7157674f));
}

TEST_F (Fixture, ValueTexts)
{
    // Angles are stored in radians and shown in whole degrees: pi shows as 180 and pi/4 as 45.
    EXPECT_EQ (textAt ("Panner3D_YAW", 3.1415927f), "180");
    EXPECT_EQ (textAt ("Panner3D_YAW", -3.1415927f), "-180");
    EXPECT_EQ (textAt ("Panner3D_PITCH", 3.1415927f / 4.0f), "45");
    EXPECT_EQ (textAt ("MasterGain", -20.0f), "-20.0dB");
    EXPECT_EQ (textAt ("MasterGain", 12.0f), "12.0dB");
    EXPECT_EQ (textAt ("MasterGain", -6.5f), "-6.5dB");
    EXPECT_EQ (textAt ("WChannelGain", -1.5f), "-1.5");
    EXPECT_EQ (textAt ("Panner3D_X", -1.25f), "-1.25");
    EXPECT_EQ (textAt ("TranscodingOrder", 3.0f), "3");
    // A value that shows as zero shows no sign, as the text reads back as zero.
    EXPECT_EQ (textAt ("WChannelGain", -0.03f), "0.0");
    EXPECT_EQ (textAt ("MasterGain", -0.04f), "0.0dB");
    EXPECT_EQ (textAt ("Panner3D_X", -0.004f), "0.00");
    EXPECT_EQ (textAt ("Panner3D_X", -0.006f), "-0.01");
}

TEST_F (Fixture, NormalisedValuesMapLinearly)
{
    // Normalised 0.5 gives 1.5 for Width and 0 for Panner3D_X, the midpoints of their ranges under
    // a linear mapping.
    parameter ("Width").setValueNotifyingHost (0.5f);
    parameter ("Panner3D_X").setValueNotifyingHost (0.5f);
    EXPECT_FLOAT_EQ (manager.getValue ("Width"), 1.5f);
    EXPECT_FLOAT_EQ (manager.getValue ("Panner3D_X"), 0.0f);

    // Choice index 1 is "Linear", and getIntValue returns that same index, which equals the enum's
    // value.
    parameter ("DistanceGainAttCurve").setValueNotifyingHost (parameter ("DistanceGainAttCurve").convertTo0to1 (1.0f));
    EXPECT_EQ (manager.getValueText ("DistanceGainAttCurve"), "Linear");
    EXPECT_EQ (manager.getIntValue ("DistanceGainAttCurve"), static_cast<int> (AttenuationCurve::Linear));
}

// Hosts may run in the user's locale; the tests' main runs them in one with a decimal comma.
TEST_F (Fixture, EveryTextIsTheSameInEveryLocaleAndReadsBackToItself)
{
    // Without a comma locale the comparison below would compare C against C and prove nothing, so
    // the test skips instead.
    if (*std::localeconv()->decimal_point != ',')
        GTEST_SKIP() << "needs a locale with a decimal comma: ./scripts/setup generates de_DE.UTF-8";

    // Fine enough to reach values just below zero that show as zero ("-0.0" once).
    constexpr int steps = 1000;
    // Collects the text of every parameter at 1001 evenly spaced normalised values from 0 to 1.
    const auto allTexts = [this]
    {
        std::vector<juce::String> texts;
        for (auto* p : processor.getParameters())
            for (int i = 0; i <= steps; ++i)
                texts.push_back (p->getText (static_cast<float> (i) / steps, 64));
        return texts;
    };
    const auto underComma = allTexts();
    const std::string commaLocale = std::setlocale (LC_ALL, nullptr);
    std::setlocale (LC_ALL, "C");
    const auto underC = allTexts();
    // Restores the comma locale before comparing, so the read-back check below runs under it.
    std::setlocale (LC_ALL, commaLocale.c_str());
    EXPECT_EQ (underComma, underC);

    for (auto* p : processor.getParameters())
        for (int i = 0; i <= steps; ++i)
        {
            const auto text = p->getText (static_cast<float> (i) / steps, 64);
            // The value read need not equal the one written, since texts round, but its text must
            // be the same string, so reading a shown value never changes what is shown.
            const auto read = p->getValueForText (text);
            ASSERT_FALSE (std::isnan (read)) << p->getName (64) << " '" << text << "'";
            EXPECT_EQ (p->getText (read, 64), text) << p->getName (64);
        }
}

TEST_F (Fixture, ADecimalCommaTypedReadsAsThePointAndANumberThatIsNotWhatItSeemsIsRefused)
{
    // Yaw is typed in degrees, so 10.5 is expected as 10.5 × pi/180 radians.
    constexpr double degree = 3.141592653589793 / 180.0;
    const struct
    {
        const char* id;
        const char* typed;
        double expected; // NaN: refused
    } cases[] = {
        {"Panner3D_X", "1,5", 1.5},
        {"Panner3D_X", "-2,68", -2.68},
        {"MasterGain", "-6,5", -6.5},
        {"MasterGain", "-6,5dB", -6.5},
        {"Panner3D_YAW", "10,5", 10.5 * degree},
        {"Width", "0,5", 0.5},
        {"DistanceGainAttStart", "1,25", 1.25},
        {"TranscodingOrder", "3,4", 3.0},
        {"Panner3D_X", "1,000.5", std::nan ("")},
        {"MasterGain", "1.000,5", std::nan ("")},
    };
    // Each read is compared in plain units after convertFrom0to1, within 1e-5; TranscodingOrder
    // reads "3,4" as 3.
    for (const auto& c : cases)
    {
        auto& p = parameter (c.id);
        const auto read = p.getValueForText (c.typed);
        // getValueForText gives NaN for a refused text, so NaN is what marks a refusal here.
        if (std::isnan (c.expected))
            EXPECT_TRUE (std::isnan (read)) << c.id << " '" << c.typed << "'";
        else
            EXPECT_NEAR (p.convertFrom0to1 (read), c.expected, 1.0e-5) << c.id << " '" << c.typed << "'";
    }
}

TEST (AttenuationCurveTable, IndicesFollowTheTableOrder)
{
    // Each curve's index is its place in the table; a value with no entry, here 7, gives 3, one
    // past the index of Off.
    EXPECT_EQ (getAttenuationCurveIndex (AttenuationCurve::Cosine), 0);
    EXPECT_EQ (getAttenuationCurveIndex (AttenuationCurve::Linear), 1);
    EXPECT_EQ (getAttenuationCurveIndex (AttenuationCurve::Off), 2);
    EXPECT_EQ (getAttenuationCurveIndex (static_cast<AttenuationCurve> (7)), 3);
}
