/*
 * Checks the channel-configuration lookups against fixed ids. It covers the row counts of both
 * tables, channel counts, ambisonic orders and kinds, and name lookup per direction. It also
 * covers each direction's supported set and an id's index within it, filters by channel count, and
 * speaker positions. Bad ids either throw std::out_of_range or return a neutral value, and the
 * test pins which function does which.
 */
#include "core/ChannelConfigs.h"

#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace zozavodi;

TEST (ChannelConfigs, TablesHaveEveryRow)
{
    EXPECT_EQ (channelConfigTable.size(), 58u);
    EXPECT_EQ (speakerTable.size(), 58u);
}

TEST (ChannelConfigs, ChannelCounts)
{
    // -1 gives 0 channels rather than throwing. 100 throws for the channel count, as do 0 for the
    // name and 58 for the speaker positions.
    const std::pair<int, int> cases[] = {
        {-1, 0}, {1, 1}, {2, 1}, {4, 2}, {11, 6}, {22, 8}, {47, 24}, {48, 4}, {50, 16}, {54, 25}, {57, 64}};
    for (const auto& [id, channels] : cases)
        EXPECT_EQ (getNumChannels (id), channels) << id;

    EXPECT_THROW (getNumChannels (100), std::out_of_range);
    EXPECT_THROW (getChannelConfigName (0), std::out_of_range);
    EXPECT_THROW (getSpeakerPositions (58), std::out_of_range);
}

TEST (ChannelConfigs, AmbisonicOrderAndKinds)
{
    // Non-ambisonic ids and ids beyond the table give order -1 instead of throwing.
    EXPECT_EQ (getAmbisonicOrder (3), -1);
    EXPECT_EQ (getAmbisonicOrder (48), 1);
    EXPECT_EQ (getAmbisonicOrder (50), 3);
    EXPECT_EQ (getAmbisonicOrder (57), 7);
    EXPECT_EQ (getAmbisonicOrder (100), -1);
    EXPECT_TRUE (isFuMa (49));
    EXPECT_FALSE (isFuMa (51));
    EXPECT_TRUE (isAmbisonic (48));
    EXPECT_FALSE (isAmbisonic (47));
}

TEST (ChannelConfigs, NamesResolveByDirection)
{
    // Mono resolves to 2 for input and 1 for output, while Stereo and Binaural(ZUD) have one id in
    // both directions. Matching is exact and case-sensitive, so "mono", an unknown name and the
    // empty string all give -1.
    EXPECT_EQ (getChannelConfigFromName ("Mono", 0), 2);
    EXPECT_EQ (getChannelConfigFromName ("Mono", 1), 1);
    for (const auto io : {0, 1})
    {
        EXPECT_EQ (getChannelConfigFromName ("Stereo", io), 3);
        EXPECT_EQ (getChannelConfigFromName ("Binaural(ZUD)", io), 4);
    }
    EXPECT_EQ (getChannelConfigFromName ("8ch Cube", 1), 22);
    EXPECT_EQ (getChannelConfigFromName ("Invalid", 1), -1);
    EXPECT_EQ (getChannelConfigFromName ("mono", 0), -1);
    EXPECT_EQ (getChannelConfigFromName ("", 0), -1);
    EXPECT_EQ (getChannelConfigName (22), "8ch Cube");
}

TEST (ChannelConfigs, SupportedSetsAndIndices)
{
    EXPECT_EQ (getSupportedChannelConfigs (0), (std::set<int>{2, 3}));
    EXPECT_EQ (getSupportedChannelConfigs (1), (std::set<int>{1, 3, 4}));
    EXPECT_TRUE (getSupportedChannelConfigs (2).empty());
    // The index is the id's position in the direction's sorted set, so 4 is third in {1, 3, 4}. An
    // id outside the set, or a direction other than 0 or 1, gives -1.
    EXPECT_EQ (getChannelConfigIndex (4, 1), 2);
    EXPECT_EQ (getChannelConfigIndex (1, 1), 0);
    EXPECT_EQ (getChannelConfigIndex (2, 1), -1);
    EXPECT_EQ (getChannelConfigIndex (3, 0), 1);
    EXPECT_EQ (getChannelConfigIndex (3, 5), -1);
}

TEST (ChannelConfigs, ConfigsWithMaxChannels)
{
    // A limit of 0 excludes every id, including -1, whose count is 0.
    EXPECT_TRUE (getChannelConfigsWithMaxChannels (0).empty());
    EXPECT_EQ (getChannelConfigsWithMaxChannels (1), (std::set<int>{1, 2}));
    EXPECT_EQ (getChannelConfigsWithMaxChannels (2), (std::set<int>{1, 2, 3, 4}));

    std::set<int> upToEight;
    for (int id = 1; id <= 22; ++id)
        upToEight.insert (id);
    upToEight.insert (48);
    upToEight.insert (51);
    EXPECT_EQ (getChannelConfigsWithMaxChannels (8), upToEight);

    // Counts 1 to 16 are available, and beyond that only 24, 25, 36, 49 and 64.
    for (int n = 0; n <= 64; ++n)
    {
        const bool expected = (n >= 1 && n <= 16) || n == 24 || n == 25 || n == 36 || n == 49 || n == 64;
        EXPECT_EQ (isChannelCountAvailable (n), expected) << n;
    }
}

TEST (ChannelConfigs, SpeakerPositions)
{
    const auto expectNear = [] (const Position3D& p, double x, double y, double z, double tolerance = 1e-6)
    {
        EXPECT_NEAR (p.x, x, tolerance);
        EXPECT_NEAR (p.y, y, tolerance);
        EXPECT_NEAR (p.z, z, tolerance);
    };

    // Stereo speakers sit on the unit circle at ±30 degrees from straight ahead: x = ±sin 30° =
    // ±0.5 and y = cos 30° ≈ 0.866.
    const auto stereo = getSpeakerPositions (3);
    ASSERT_EQ (stereo.size(), 2u);
    expectNear (stereo[0], -0.5, 0.8660254, 0.0);
    expectNear (stereo[1], 0.5, 0.8660254, 0.0);

    // Input mono (2) sits at the origin and output mono (1) straight ahead. Ids 53 and -1 have no
    // positions and do not throw.
    expectNear (getSpeakerPositions (2).at (0), 0.0, 0.0, 0.0);
    expectNear (getSpeakerPositions (1).at (0), 0.0, 1.0, 0.0);
    EXPECT_TRUE (getSpeakerPositions (53).empty());
    EXPECT_TRUE (getSpeakerPositions (-1).empty());

    const auto fiveOne = getSpeakerPositions (11);
    ASSERT_EQ (fiveOne.size(), 6u);
    expectNear (fiveOne[3], 0.0, 0.0, 0.0);

    // The fast sine and cosine drift towards +-pi: the rear corners sit at y = -0.5773516.
    const auto cube = getSpeakerPositions (22);
    ASSERT_EQ (cube.size(), 8u);
    // Corners lie at ±0.57735, about 1/sqrt(3), so each is at distance 1 from the centre.
    const double signs[8][3] = {
        {-1, 1, -1}, {1, 1, -1}, {-1, -1, -1}, {1, -1, -1}, {-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}, {1, -1, 1}};
    for (size_t i = 0; i < 8; ++i)
    {
        const auto rear = signs[i][1] < 0;
        expectNear (
            cube[i], signs[i][0] * 0.57735, signs[i][1] * (rear ? 0.5773516 : 0.57735), signs[i][2] * 0.57735, 1e-5);
    }
    EXPECT_NEAR (cube[2].y, -0.5773516, 1e-7);

    // Raw table rows keep the same drift, so these checks use tolerances down to 1e-9.
    expectNear (speakerTable.at (3).position, -0.0000111, -1.0000735, 0.0, 1e-7);
    expectNear (speakerTable.at (8).position, -0.9999999995, -0.0000000066, 0.0, 1e-9);
    expectNear (speakerTable.at (9).position, 0.9999999995, -0.0000000066, 0.0, 1e-9);
    expectNear (speakerTable.at (39).position, 0.0, -0.0000000066, 0.9999999995, 1e-9);
    EXPECT_EQ (speakerTable.at (56).isLfe, 1);
}
