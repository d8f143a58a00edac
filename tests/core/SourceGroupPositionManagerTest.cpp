/*
 * These tests cover how the source group's positions follow the processor's parameters, through
 * setting them and reading the list back. An X/Y/Z offset, Width, Height and Depth scaling and a
 * yaw/pitch/roll rotation apply, and every coordinate is clamped to a cube of ±3. The rotation
 * comes from a RotationMatrixManager and reaches the positions through its change broadcast, so
 * tests pump messages before reading. Further tests build their own RotationMatrixManager and
 * SourceGroupPositionManager on the same ApvtsManager. They check that an ambisonic input freezes
 * the list without change messages, and that automation from another thread only marks the list
 * stale for the message thread to recompute.
 */
#include "core/SourceGroupPositionManager.h"

#include "SpatialTestSupport.h"
#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/RotationMatrixManager.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <map>
#include <thread>

using namespace zozavodi;

namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;

struct SourceGroupFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();

    // Returns a fresh copy of the manager's current list.
    std::vector<Position3D> positions()
    {
        std::vector<Position3D> list;
        manager.getSourcePositions (list);
        return list;
    }
};

/** A configuration the edition's choice lists cannot select. */
struct FixedInput : ICurrentChannelConfigProvider
{
    // io 0 is the input; any other io reports stereo.
    int getCurrentChannelConfig (int io) override { return io == 0 ? input : ChannelConfigId::stereo; }
    int input = ChannelConfigId::stereo;
};
} // namespace

TEST_F (SourceGroupFixture, PlacesTheSourcesFromTheParameters)
{
    struct Case
    {
        const char* name;
        int input;
        std::map<const char*, float> values;
        std::vector<Position3D> expected;
    };
    // Input 3 is stereo and 2 is mono. The stereo defaults sit at unit distance 30 degrees either
    // side of the front: sin 30° = 0.5, cos 30° = 0.866. An X offset of 3 moves them to 2.5 and
    // 3.5, and the second is clamped to 3. With pitch halfPi, z becomes −y = −0.866. Height 0 does
    // not change that, since it scales z while z is still 0.
    const Case cases[] = {
        {"stereo defaults", 3, {}, {{-0.5, 0.8660254, 0}, {0.5, 0.8660254, 0}}},
        {"mono defaults", 2, {}, {{0, 0, 0}}},
        {"mono ignores scale and rotation",
         2,
         {{"Panner3D_X", 1.0f}, {"Panner3D_Y", -2.0f}, {"Panner3D_Z", 0.5f}, {"Width", 3.0f}, {"Panner3D_YAW", 1.0f}},
         {{1, -2, 0.5}}},
        {"offset clamped to the cube", 3, {{"Panner3D_X", 3.0f}}, {{2.5, 0.8660254, 0}, {3, 0.8660254, 0}}},
        {"width 0", 3, {{"Width", 0.0f}}, {{0, 0.8660254, 0}, {0, 0.8660254, 0}}},
        {"depth scales y", 3, {{"Depth", 2.0f}}, {{-0.5, 1.7320508, 0}, {0.5, 1.7320508, 0}}},
        {"yaw a quarter turn", 3, {{"Panner3D_YAW", halfPi}}, {{0.8660254, 0.5, 0}, {0.8660254, -0.5, 0}}},
        {"pitch a quarter turn", 3, {{"Panner3D_PITCH", halfPi}}, {{-0.5, 0, -0.8660254}, {0.5, 0, -0.8660254}}},
        {"height scales before the rotation",
         3,
         {{"Panner3D_PITCH", halfPi}, {"Height", 0.0f}},
         {{-0.5, 0, -0.8660254}, {0.5, 0, -0.8660254}}},
    };

    for (const auto& c : cases)
    {
        // Every parameter returns to its default between cases, so no case inherits the previous
        // one's values.
        for (const auto* id : {"Panner3D_X",
                               "Panner3D_Y",
                               "Panner3D_Z",
                               "Panner3D_YAW",
                               "Panner3D_PITCH",
                               "Panner3D_ROLL",
                               "Width",
                               "Height",
                               "Depth"})
            manager.setValueNotifyingHost (id, manager.getDefaultValue (id));
        manager.setChannelConfig (0, c.input);
        for (const auto& [id, value] : c.values)
            manager.setValue (id, value);
        // A rotation reaches the positions through the rotation manager's broadcast.
        spatial_test::pumpMessages();

        const auto list = positions();
        ASSERT_EQ (list.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_NEAR (list[i].x, c.expected[i].x, 1.0e-5) << c.name << " source " << i;
            EXPECT_NEAR (list[i].y, c.expected[i].y, 1.0e-5) << c.name << " source " << i;
            EXPECT_NEAR (list[i].z, c.expected[i].z, 1.0e-5) << c.name << " source " << i;
        }
    }
}

TEST_F (SourceGroupFixture, EveryCoordinateStaysInsideTheCube)
{
    // Stereo, so two sources are checked each round.
    manager.setChannelConfig (0, 3);
    juce::Random random (11);
    const char* ids[] = {"Panner3D_X",
                         "Panner3D_Y",
                         "Panner3D_Z",
                         "Panner3D_YAW",
                         "Panner3D_PITCH",
                         "Panner3D_ROLL",
                         "Width",
                         "Height",
                         "Depth"};
    for (int round = 0; round < 40; ++round)
    {
        for (const auto* id : ids)
            manager.setValueNotifyingHost (id, random.nextFloat());
        spatial_test::pumpMessages (2);
        for (const auto& p : positions())
            for (const auto c : {p.x, p.y, p.z})
            {
                EXPECT_LE (c, 3.0);
                EXPECT_GE (c, -3.0);
            }
    }
}

TEST_F (SourceGroupFixture, AmbisonicInputKeepsTheLastListAndStaysQuiet)
{
    // Lets the input become ambisonic, which the processor's own choices cannot select.
    FixedInput configs;
    RotationMatrixManager rotation (manager);
    SourceGroupPositionManager sourceGroup (rotation, manager, configs, manager);
    spatial_test::ChangeCounter counter;
    sourceGroup.addChangeListener (&counter);

    std::vector<Position3D> before, after;
    sourceGroup.getSourcePositions (before);
    ASSERT_EQ (before.size(), 2u);

    // With ambisonic input, moves of the offset and the yaw must leave the last list as it was and
    // send nothing, even after 50 pumps.
    configs.input = ChannelConfigId::firstAmbisonic;
    manager.setValue ("Panner3D_X", 1.0f);
    manager.setValue ("Panner3D_YAW", 1.0f);
    spatial_test::pumpMessages (50);
    sourceGroup.getSourcePositions (after);
    EXPECT_EQ (after, before);
    EXPECT_EQ (counter.count, 0);

    // Back to stereo, one change is enough for a recomputation and a broadcast.
    configs.input = ChannelConfigId::stereo;
    manager.setValue ("Panner3D_X", 0.5f);
    EXPECT_TRUE (spatial_test::pumpUntil ([&] { return counter.count > 0; }));
    sourceGroup.getSourcePositions (after);
    EXPECT_NE (after, before);
    sourceGroup.removeChangeListener (&counter);
}

TEST_F (SourceGroupFixture, AutomationFromAnotherThreadIsDoneOnTheMessageThreadWithoutPosting)
{
    manager.setChannelConfig (0, 3);
    auto rotation = std::make_unique<RotationMatrixManager> (manager);
    // Here the manager itself supplies the channel configuration, stereo as set above.
    auto sourceGroup = std::make_unique<SourceGroupPositionManager> (*rotation, manager, manager, manager);

    std::size_t allocations = 0;
    auto* x = manager.getParameter ("Panner3D_X");
    // Twenty automation steps from a thread other than the message thread, with every allocation
    // on that thread counted.
    std::thread automation (
        [x, &allocations]
        {
            const ScopedAllocationCounter counter;
            for (int i = 1; i <= 20; ++i)
                x->setValueNotifyingHost (0.5f + 0.01f * static_cast<float> (i));
            allocations = counter.getCount();
        });
    automation.join();
    // The notification only marks the list stale: nothing is posted, so nothing is allocated.
    EXPECT_EQ (allocations, 0u);

    std::vector<Position3D> list;
    sourceGroup->getSourcePositions (list);
    // The first stereo source still has its default x of −0.5.
    EXPECT_NEAR (list[0].x, -0.5, 1.0e-6) << "the notification thread must not compute";

    // The left source sits 0.5 to the left of the offset, so its x is the offset minus 0.5.
    const auto expectedX = manager.getX() - 0.5;
    EXPECT_TRUE (spatial_test::pumpUntil (
        [&]
        {
            sourceGroup->getSourcePositions (list);
            return std::abs (list[0].x - expectedX) < 1.0e-6;
        }));

    // A manager that dies while stale stops its timer with it.
    std::thread lateAutomation ([this] { manager.getParameter ("Panner3D_X")->setValueNotifyingHost (0.25f); });
    lateAutomation.join();
    // The source group goes before the rotation manager it refers to. The pumps afterwards give
    // any leftover timer the chance to fire on the destroyed objects.
    sourceGroup.reset();
    rotation.reset();
    spatial_test::pumpMessages (50);
}
