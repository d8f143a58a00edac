/*
 * Tests the parameter manager that a fresh processor owns. It covers starting values, how reads
 * and writes treat unknown ids, clamping of what the host is told, start and end ordering of the
 * attenuation pairs, linked curves and scales, notification only on change, channel-configuration
 * choices, and which parameters are active for each configuration. Most tests watch host
 * notifications through a ParameterEventLog built on the processor, so a write that changes
 * nothing must leave its log empty. The last test uses a subclass with a fixed configuration
 * getter to reach configurations the choice lists cannot select.
 */
#include "core/ApvtsManager.h"

#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/BareProcessor.h"
#include "support/ParameterEventLog.h"

#include <gtest/gtest.h>
#include <map>
#include <vector>

using namespace zozavodi;

namespace
{
// Every test gets a new processor, so each parameter starts at its default. The manager is a
// reference into that processor and is valid only while the fixture lives.
struct ApvtsManagerFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();

    // Returns the host-facing index of an id. It dereferences whatever getParameter returns, so it
    // must only be given ids the manager knows.
    int indexOf (const char* id) { return manager.getParameter (id)->getParameterIndex(); }
};
} // namespace

TEST_F (ApvtsManagerFixture, FreshInstance)
{
    // Defaults are input 2 and output 4, and -1 for any direction other than 0 or 1. Width reads
    // 1.0 in plain units but 1/3 normalised, and its default is reported normalised.
    EXPECT_EQ (manager.getCurrentChannelConfig (0), 2);
    EXPECT_EQ (manager.getCurrentChannelConfig (1), 4);
    EXPECT_EQ (manager.getCurrentChannelConfig (2), -1);
    EXPECT_FLOAT_EQ (manager.getValue ("Width"), 1.0f);
    EXPECT_FLOAT_EQ (manager.getNormalisedValue ("Width"), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ (manager.getDefaultValue ("Width"), 1.0f / 3.0f);
    EXPECT_EQ (manager.getIntValue ("TranscodingOrder"), 7);
    EXPECT_FALSE (manager.getBoolValue ("DistanceAttLink"));
    EXPECT_EQ (manager.getNumScaleLinks(), 0);
    // There are 24 attenuation slots from the start, before any source configuration is chosen.
    EXPECT_EQ (manager.getSourceAttenuations().size(), 24u);
}

TEST_F (ApvtsManagerFixture, UnknownIdsReadNeutralAndWriteNothing)
{
    const test::ParameterEventLog host (processor);
    const juce::String unknown ("NoSuchParameter");

    // Reads of an unknown id fall back to nullptr, zero, false or an empty string instead of
    // failing.
    EXPECT_EQ (manager.getParameter (unknown), nullptr);
    EXPECT_EQ (manager.getValue (unknown), 0.0f);
    EXPECT_EQ (manager.getIntValue (unknown), 0);
    EXPECT_EQ (manager.getNormalisedValue (unknown), 0.0f);
    EXPECT_EQ (manager.getDefaultValue (unknown), 0.0f);
    EXPECT_EQ (manager.getValueText (unknown), "");
    EXPECT_FALSE (manager.getBoolValue (unknown));

    // Every writer must return without reaching the host. This includes gesture calls and
    // channel-config calls with direction 7 or -1.
    manager.beginChangeGesture (unknown);
    manager.setValueNotifyingHost (unknown, 0.5f);
    manager.setValue (unknown, 1.0f);
    manager.setBoolValue (unknown, true);
    manager.setIntValue (unknown, 3);
    manager.setCurveChoice (unknown, AttenuationCurve::Linear);
    manager.setScale (unknown, 0.5f);
    manager.endChangeGesture (unknown);
    manager.setChannelConfig (7, 3);
    manager.beginChannelConfigChangeGesture (-1);
    manager.endChannelConfigChangeGesture (-1);

    EXPECT_TRUE (host.sets().empty());
}

TEST_F (ApvtsManagerFixture, WritesClampTheNormalisedValueTheHostSees)
{
    const test::ParameterEventLog host (processor);

    // These are out-of-range inputs: 1.5 normalised, 10 and -10 where the position range ends at
    // ±3, a scale of 3.0, and a start of 50. Every report the host receives must still lie in
    // 0..1.
    manager.setValueNotifyingHost ("Width", 1.5f);
    manager.setValue ("Panner3D_X", 10.0f);
    manager.setPosition ({10.0, -10.0, 1.5});
    manager.setBoolValue ("WidthHeightLink", true);
    manager.setBoolValue ("HeightDepthLink", true);
    manager.setScale ("Depth", 3.0f);
    manager.setAttenuationStart ("DistanceGainAttStart", 50.0f);

    ASSERT_FALSE (host.sets().empty());
    for (const auto& [kind, index, value] : host.sets())
    {
        EXPECT_GE (value, 0.0f) << index;
        EXPECT_LE (value, 1.0f) << index;
    }
    // X is written twice, by setValue and by setPosition, and both report 1.0 even though the
    // second changes nothing. Y = -10 clamps to 0, and Z = 1.5 maps to (1.5 + 3) / 6 = 0.75.
    EXPECT_EQ (host.valuesOf (indexOf ("Panner3D_X")), (std::vector<float>{1.0f, 1.0f}));
    EXPECT_EQ (host.valuesOf (indexOf ("Panner3D_Y")), (std::vector<float>{0.0f}));
    EXPECT_EQ (host.valuesOf (indexOf ("Panner3D_Z")), (std::vector<float>{0.75f}));
}

TEST_F (ApvtsManagerFixture, SetPositionNormalisesEachCoordinate)
{
    // Each coordinate spans -3..3 linearly, so -3, 0 and 3 become 0, 0.5 and 1.
    manager.setPosition ({-3.0, 0.0, 3.0});
    EXPECT_EQ (manager.getNormalisedValue ("Panner3D_X"), 0.0f);
    EXPECT_EQ (manager.getNormalisedValue ("Panner3D_Y"), 0.5f);
    EXPECT_EQ (manager.getNormalisedValue ("Panner3D_Z"), 1.0f);

    // Values between the ends survive the round trip through normalised storage to within 1e-6.
    manager.setPosition ({1.25, -0.5, 2.0});
    const auto position = manager.getPosition();
    EXPECT_NEAR (position.x, 1.25, 1.0e-6);
    EXPECT_NEAR (position.y, -0.5, 1.0e-6);
    EXPECT_NEAR (position.z, 2.0, 1.0e-6);
}

TEST_F (ApvtsManagerFixture, AttenuationStartStaysBelowEndAndEndAboveStart)
{
    // Each row describes one call: the values set first, which setter runs on which id, and the
    // plain values expected afterwards. Ids not listed in after are not checked.
    struct Case
    {
        const char* name;
        bool link;
        std::map<const char*, float> before;
        bool start; // setAttenuationStart, else setAttenuationEnd
        const char* id;
        float value;
        std::map<const char*, float> after;
    };

    const char* gainStart = ParameterIds::distanceGainAttStart;
    const char* gainEnd = ParameterIds::distanceGainAttEnd;
    const char* eqStart = ParameterIds::distanceEqGainAttStart;
    const char* eqEnd = ParameterIds::distanceEqGainAttEnd;

    // A start at or past its end is pulled to end - 0.0001, so 3 becomes 2.9999. An end at or
    // below its start is pushed to start + 0.0001, so the default start of 1 gives 1.0001. Without
    // the link, the other pair keeps its default of 1.0 or 5.7157674.
    const Case cases[] = {
        {"start past end", false, {{gainEnd, 3.0f}}, true, gainStart, 4.0f, {{gainStart, 2.9999f}, {eqStart, 1.0f}}},
        {"start below end", false, {{gainEnd, 3.0f}}, true, gainStart, 2.0f, {{gainStart, 2.0f}}},
        {"start equal to end", false, {{eqEnd, 3.0f}}, true, eqStart, 3.0f, {{eqStart, 2.9999f}, {gainStart, 1.0f}}},
        {"end below start", false, {}, false, eqEnd, 0.5f, {{eqEnd, 1.0001f}, {gainEnd, 5.7157674f}}},
        {"end above start", false, {}, false, gainEnd, 2.5f, {{gainEnd, 2.5f}}},
        // With the link, only the given id's partner is consulted.
        {"linked starts",
         true,
         {{eqEnd, 3.0f}, {gainEnd, 1.5f}},
         true,
         eqStart,
         2.0f,
         {{gainStart, 2.0f}, {eqStart, 2.0f}}},
        {"linked ends", true, {{eqStart, 0.2f}}, false, gainEnd, 0.5f, {{gainEnd, 1.0001f}, {eqEnd, 1.0001f}}},
    };

    // In "linked starts" the gain start becomes 2 even though the gain end is 1.5, because only
    // the eq end is checked. In "linked ends" the eq end becomes 1.0001 even though its own start
    // is 0.2.
    for (const auto& c : cases)
    {
        // Resets the four ids through their normalised defaults, since getDefaultValue reports
        // normalised values. The link is set again for every row, so no case inherits the previous
        // one's state.
        for (const auto* id : {gainStart, gainEnd, eqStart, eqEnd})
            manager.setValueNotifyingHost (id, manager.getDefaultValue (id));
        for (const auto& [id, value] : c.before)
            manager.setValue (id, value);
        manager.setBoolValue (ParameterIds::distanceAttLink, c.link);

        if (c.start)
            manager.setAttenuationStart (c.id, c.value);
        else
            manager.setAttenuationEnd (c.id, c.value);

        for (const auto& [id, expected] : c.after)
            EXPECT_NEAR (manager.getValue (id), expected, 2.0e-6f) << c.name << ": " << id;
    }
}

TEST_F (ApvtsManagerFixture, CurveSetterHonoursTheLinkAndNotifiesOnlyOnChange)
{
    // Unlinked, only the named curve moves, and the gain curve keeps its default, Cosine.
    manager.setAttenuationCurve ("DistanceEqGainAttCurve", AttenuationCurve::Linear);
    EXPECT_EQ (manager.getValueText ("DistanceEqGainAttCurve"), "Linear");
    EXPECT_EQ (manager.getValueText ("DistanceGainAttCurve"), "Cosine");

    // Linked, a curve set on either id is copied to its partner.
    manager.setBoolValue ("DistanceAttLink", true);
    manager.setAttenuationCurve ("DistanceEqGainAttCurve", AttenuationCurve::Off);
    EXPECT_EQ (manager.getValueText ("DistanceEqGainAttCurve"), "Off");
    EXPECT_EQ (manager.getValueText ("DistanceGainAttCurve"), "Off");

    // Setting the curve it already has, or a choice with no matching curve (9), reaches neither
    // the host nor the stored value.
    const test::ParameterEventLog host (processor);
    manager.setAttenuationCurve ("DistanceGainAttCurve", AttenuationCurve::Off);
    manager.setCurveChoice ("DistanceGainAttCurve", static_cast<AttenuationCurve> (9));
    EXPECT_TRUE (host.sets().empty());
    EXPECT_EQ (manager.getValueText ("DistanceGainAttCurve"), "Off");
}

TEST_F (ApvtsManagerFixture, ScaleLinks)
{
    struct Case
    {
        bool widthHeight, heightDepth, depthWidth;
        const char* id;
        // Lists, as letters of WHD, the axes expected to end at the new normalised value.
        const char* moved; // of "WHD"
    };
    const Case cases[] = {
        {false, false, false, "Width", "W"},
        {false, false, false, "Depth", "D"},
        {true, false, false, "Width", "WH"},
        {true, false, false, "Height", "WH"},
        {true, false, false, "Depth", "D"},
        {false, true, false, "Height", "HD"},
        {false, true, false, "Depth", "HD"},
        {false, true, false, "Width", "W"},
        {false, false, true, "Depth", "WD"},
        {false, false, true, "Width", "WD"},
        {false, false, true, "Height", "H"},
        {true, true, false, "Depth", "WHD"},
        {true, false, true, "Height", "WHD"},
        {false, true, true, "Width", "WHD"},
        {true, true, true, "Height", "WHD"},
    };

    for (const auto& c : cases)
    {
        // Each axis is reset to plain 1.0, which is 1/3 normalised, so only an exact 0.8
        // afterwards shows that an axis moved.
        for (const auto* id : {"Width", "Height", "Depth"})
            manager.setValue (id, 1.0f);
        manager.setBoolValue ("WidthHeightLink", c.widthHeight);
        manager.setBoolValue ("HeightDepthLink", c.heightDepth);
        manager.setBoolValue ("DepthWidthLink", c.depthWidth);

        // setScale takes a normalised value and carries it along the links. One link moves its two
        // axes. Two or three links reach all three axes through a shared axis, as Depth does under
        // WH and HD.
        manager.setScale (c.id, 0.8f);

        juce::String moved;
        for (const auto& [letter, id] : {std::pair{"W", "Width"}, std::pair{"H", "Height"}, std::pair{"D", "Depth"}})
            if (manager.getNormalisedValue (id) == 0.8f)
                moved << letter;
        EXPECT_EQ (moved, c.moved) << c.widthHeight << c.heightDepth << c.depthWidth << " " << c.id;
    }
}

TEST_F (ApvtsManagerFixture, IntAndChannelConfigSettersNotifyOnlyOnChange)
{
    const test::ParameterEventLog host (processor);

    // Duplicates are dropped before the host. The first 3 notifies and the repeat does not. 12 is
    // clamped to the maximum of 7, which differs from 3 and so notifies, giving two reports in
    // total.
    manager.setIntValue ("TranscodingOrder", 3);
    manager.setIntValue ("TranscodingOrder", 3);
    EXPECT_EQ (manager.getIntValue ("TranscodingOrder"), 3);
    manager.setIntValue ("TranscodingOrder", 12);
    EXPECT_EQ (manager.getIntValue ("TranscodingOrder"), 7);
    EXPECT_EQ (host.valuesOf (indexOf ("TranscodingOrder")).size(), 2u);

    // Output 3 reads back as Stereo and notifies only once for the two calls.
    manager.setChannelConfig (1, 3);
    manager.setChannelConfig (1, 3);
    EXPECT_EQ (manager.getValueText ("OutputChannelConfig"), "Stereo");
    EXPECT_EQ (manager.getCurrentChannelConfig (1), 3);
    EXPECT_EQ (host.valuesOf (indexOf ("OutputChannelConfig")).size(), 1u);

    // Ids outside the edition's set for that direction are ignored, not mapped to the first choice.
    manager.setChannelConfig (1, 2);
    manager.setChannelConfig (1, 22);
    manager.setChannelConfig (0, 1);
    manager.setChannelConfig (0, 99);
    // After the ignored ids, both directions keep their last accepted values, 3 and 2.
    EXPECT_EQ (manager.getCurrentChannelConfig (1), 3);
    EXPECT_EQ (manager.getCurrentChannelConfig (0), 2);

    // Switching to other accepted ids works in both directions, and output 1 reads back as Mono.
    manager.setChannelConfig (0, 3);
    EXPECT_EQ (manager.getCurrentChannelConfig (0), 3);
    manager.setChannelConfig (1, 1);
    EXPECT_EQ (manager.getValueText ("OutputChannelConfig"), "Mono");
    EXPECT_EQ (manager.getCurrentChannelConfig (1), 1);
}

TEST_F (ApvtsManagerFixture, ActivityForTheEditionsConfigurations)
{
    struct Case
    {
        // Expected activity per row: position axes, width and depth, height, the three rotation
        // angles, and the ambisonic controls.
        int in, out;
        bool xyz, widthDepth, height, angles, ambisonicControls;
    };
    const Case cases[] = {
        {2, 4, true, false, false, false, false},
        {3, 4, true, true, false, true, false},
        {2, 3, true, false, false, false, true},
        {3, 3, true, true, false, true, true},
        {2, 1, true, false, false, false, true},
        {3, 1, true, true, false, true, true},
    };

    // Covers every combination of the edition's inputs {2, 3} and outputs {1, 3, 4}. Width, depth
    // and the angles follow a stereo input. Ambisonic controls are on for every output except 4.
    // Height is off in every row and MasterGain is on in every row.
    for (const auto& c : cases)
    {
        manager.setChannelConfig (0, c.in);
        manager.setChannelConfig (1, c.out);
        const auto context = juce::String (c.in) + " -> " + juce::String (c.out);

        EXPECT_EQ (manager.isPositionXYZActive(), c.xyz) << context;
        EXPECT_EQ (manager.isPositionXYActive(), c.xyz) << context;
        EXPECT_EQ (manager.isPositionYZActive(), c.xyz) << context;
        EXPECT_EQ (manager.isParameterActive ("Width"), c.widthDepth) << context;
        EXPECT_EQ (manager.isParameterActive ("Depth"), c.widthDepth) << context;
        EXPECT_EQ (manager.isParameterActive ("Height"), c.height) << context;
        for (const auto* id : {"Panner3D_YAW", "Panner3D_PITCH", "Panner3D_ROLL"})
            EXPECT_EQ (manager.isParameterActive (id), c.angles) << context << " " << id;
        EXPECT_EQ (manager.isParameterActive ("TranscodingOrder"), c.ambisonicControls) << context;
        EXPECT_EQ (manager.isParameterActive ("WChannelGain"), c.ambisonicControls) << context;
        EXPECT_TRUE (manager.isParameterActive ("MasterGain")) << context;
    }
}

namespace
{
/** Reaches the configurations the edition's choice lists cannot select. */
struct FixedConfigManager : ApvtsManager
{
    // The other two constructor arguments are nullptr. Only activity queries are made on this
    // manager.
    explicit FixedConfigManager (juce::AudioProcessor& p)
        : ApvtsManager (p, nullptr, nullptr)
    {
    }
    // isParameterActive sees whatever in and out the test writes. The starting 2 and 4 match a
    // fresh processor.
    int getCurrentChannelConfig (int io) override { return io == 0 ? in : out; }
    int in = 2, out = 4;
};
} // namespace

TEST (ApvtsManagerActivity, RuleOverTheWholeConfigurationTable)
{
    BareProcessor processor;
    FixedConfigManager manager (processor);

    struct Case
    {
        int in, out;
        const char* id;
        bool active;
    };
    // Rows reach ids the edition cannot select, such as 22, 47, 48, 51, 52, 55 and -1. Height, for
    // example, is active for inputs 1, 4, 22, 47 and -1, but not for 3 or 48.
    const Case cases[] = {
        {51, 3, "Panner3D_X", false},
        {48, 3, "Panner3D_Z", false},
        {22, 3, "Panner3D_Y", true},
        {3, 3, "Width", true},
        {2, 3, "Depth", false},
        {52, 3, "Width", false},
        {4, 3, "Height", true},
        {22, 3, "Height", true},
        {47, 3, "Height", true},
        {3, 3, "Height", false},
        {48, 3, "Height", false},
        {1, 3, "Height", true},
        {-1, 3, "Height", true},
        {3, 3, "TranscodingOrder", true},
        {51, 3, "TranscodingOrder", false},
        {3, 4, "TranscodingOrder", false},
        {3, 22, "TranscodingOrder", false},
        {3, 55, "TranscodingOrder", false},
        {3, 1, "WChannelGain", true},
        {3, 51, "WChannelGain", false},
        {3, 4, "WChannelGain", false},
        {4, 22, "WChannelGain", true},
        {48, 4, "WChannelGain", true},
        {1, 4, "WChannelGain", true},
        {47, 22, "WChannelGain", false},
        {2, 3, "Panner3D_YAW", false},
        {51, 3, "Panner3D_ROLL", true},
        {2, 4, "MasterGain", true},
        {51, 51, "DistanceAttLink", true},
    };

    for (const auto& c : cases)
    {
        manager.in = c.in;
        manager.out = c.out;
        // Only in and out change between rows, so each check reads that row's pair through the
        // override.
        EXPECT_EQ (manager.isParameterActive (c.id), c.active) << c.in << " -> " << c.out << " " << c.id;
    }
}
