/*
 * Checks how the manager's Cartesian position and its radius, azimuth and elevation view are
 * converted into each other. The free functions wrapAngle and calculateElevation are tested alone.
 * The fixture tests drive the ApvtsManager of a real processor through setPosition and the
 * spherical setters, then read back coordinates and display texts. Several tests depend on state
 * carried between calls: an elevation set at or beyond a right angle is still reported after later
 * setPosition calls, until an ordinary elevation is set. The last test builds its own
 * SphericalPositionManager over the same manager and pumps the message loop until automation from
 * another thread reaches it.
 */
#include "core/SphericalPositionManager.h"

#include "SpatialTestSupport.h"
#include "core/ApvtsManager.h"
#include "plugin/DodarirAudioProcessor.h"

#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;

namespace
{
constexpr double pi = 3.141592653589793;

// Each test gets a fresh processor, so the remembered direction and the over-the-pole state never
// carry over from an earlier test.
struct SphericalFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();

    void expectPosition (const Position3D& expected, double tolerance = 1.0e-5)
    {
        const auto p = manager.getPosition();
        EXPECT_NEAR (p.x, expected.x, tolerance);
        EXPECT_NEAR (p.y, expected.y, tolerance);
        EXPECT_NEAR (p.z, expected.z, tolerance);
    }
};
} // namespace

// Angles already inside [-pi, pi] are unchanged, and both ends stay as given. 2 pi folds to 0, and
// 13 needs two turns: 13 - 4 pi is about 0.434.
TEST (WrapAngle, FoldsIntoMinusPiToPi)
{
    const std::pair<double, double> cases[] = {
        {0.0, 0.0},
        {1.0, 1.0},
        {pi, pi},
        {-pi, -pi},
        {4.0, 4.0 - 2.0 * pi},
        {-4.0, -4.0 + 2.0 * pi},
        {7.0, 7.0 - 2.0 * pi},
        {-7.0, -7.0 + 2.0 * pi},
        {2.0 * pi, 0.0},
        {13.0, 13.0 - 4.0 * pi},
    };
    for (const auto& [angle, expected] : cases)
        EXPECT_NEAR (wrapAngle (angle), expected, 1.0e-12) << angle;
}

// The origin gives 0 instead of asin(0/0). For (1, 0, 1), z / r = 1 / sqrt 2, which gives pi / 4.
// A z of only -1e-3 still gives a full -pi / 2, so there is no threshold near the axis.
TEST (CalculateElevation, IsZeroAtTheOriginAndAsinElsewhere)
{
    EXPECT_EQ (calculateElevation ({0, 0, 0}), 0.0);
    EXPECT_NEAR (calculateElevation ({0, 0, 2}), pi / 2.0, 1.0e-12);
    EXPECT_NEAR (calculateElevation ({0, 0, -1.0e-3}), -pi / 2.0, 1.0e-12);
    EXPECT_NEAR (calculateElevation ({1, 0, 1}), pi / 4.0, 1.0e-12);
}

// Azimuth is measured from +y towards +x, so (1, 0, 0) reads 90 and (-1, 1, 0) reads -45. Angle
// texts are whole degrees and the radius text has two decimals, so sqrt 2 shows as 1.41.
TEST_F (SphericalFixture, FollowsXYZWithTexts)
{
    struct Case
    {
        Position3D position;
        double radius, azimuth, elevation;
        const char *azimuthText, *elevationText, *radiusText;
    };
    const Case cases[] = {
        {{1, 0, 0}, 1, pi / 2, 0, "90", "0", "1.00"},
        {{0, 0, 1}, 1, 0, pi / 2, "0", "90", "1.00"},
        {{0, -2, 0}, 2, pi, 0, "180", "0", "2.00"},
        {{-1, 1, 0}, std::sqrt (2.0), -pi / 4, 0, "-45", "0", "1.41"},
        {{0, 1, -1}, std::sqrt (2.0), 0, -pi / 4, "0", "-45", "1.41"},
    };
    for (const auto& c : cases)
    {
        manager.setPosition (c.position);
        EXPECT_NEAR (manager.getRadius(), c.radius, 1.0e-6);
        EXPECT_NEAR (manager.getAzimuth(), c.azimuth, 1.0e-6);
        EXPECT_NEAR (manager.getElevation(), c.elevation, 1.0e-6);
        EXPECT_EQ (manager.getAzimuthText(), c.azimuthText);
        EXPECT_EQ (manager.getElevationText(), c.elevationText);
        EXPECT_EQ (manager.getRadiusText(), c.radiusText);
    }
}

TEST_F (SphericalFixture, RadiusThroughZeroKeepsTheDirection)
{
    // At the origin the direction cannot be derived from x, y and z, so the pi / 4 read back after
    // radius 0 must come from the remembered direction.
    manager.setPosition ({1, 1, 0});
    manager.setRadius (0.0f);
    expectPosition ({0, 0, 0});
    EXPECT_NEAR (manager.getAzimuth(), pi / 4, 1.0e-6);

    // The three writes must not be recomputed one by one: (0.7, 0, 0) alone would read 90 degrees.
    manager.setRadius (1.0f);
    EXPECT_EQ (manager.getAzimuthText(), "45");
    EXPECT_NEAR (manager.getAzimuth(), pi / 4, 1.0e-5);
    expectPosition ({std::sqrt (0.5), std::sqrt (0.5), 0});
}

// Radius 10 is cut to 3, the top of the y range, so (0, 1, 0) becomes (0, 3, 0). Azimuth 4 is
// wrapped to 4 - 2 pi and placed at x = sin 4, y = cos 4. Elevation 0.5 on radius 2 gives (0, 2
// cos 0.5, 2 sin 0.5).
TEST_F (SphericalFixture, SettersConvertToXYZ)
{
    manager.setPosition ({0, 1, 0});
    manager.setRadius (10.0f);
    EXPECT_FLOAT_EQ (manager.getY(), 3.0f);
    EXPECT_NEAR (manager.getRadius(), 3.0, 1.0e-6);

    manager.setPosition ({0, 1, 0});
    manager.setAzimuth (4.0f);
    EXPECT_NEAR (manager.getAzimuth(), 4.0 - 2.0 * pi, 1.0e-5);
    expectPosition ({std::sin (4.0), std::cos (4.0), 0});

    manager.setPosition ({0, 2, 0});
    manager.setElevation (0.5f);
    EXPECT_NEAR (manager.getElevation(), 0.5, 1.0e-5);
    expectPosition ({0, 2 * std::cos (0.5), 2 * std::sin (0.5)});
}

// Elevation 2 puts the point at (0, cos 2, sin 2), which is behind the listener. A plain
// conversion would read azimuth 180 and elevation pi - 2, but the manager keeps reporting 2 and 0.
// With the flag still set, (0, 1, 0) reads as elevation pi and azimuth 180, the point seen from
// the far side. Elevation -2 is reported as 2 pi - 2, about 4.28, which is shown as 245 degrees.
TEST_F (SphericalFixture, ElevationOverThePole)
{
    manager.setPosition ({0, 1, 0});
    manager.setElevation (2.0f);
    // Over the zenith to the far side, yet reported as set.
    expectPosition ({0, std::cos (2.0), std::sin (2.0)});
    EXPECT_NEAR (manager.getElevation(), 2.0, 1.0e-5);
    EXPECT_NEAR (manager.getAzimuth(), 0.0, 1.0e-5);

    // Dragging the offset keeps the over-the-pole view until an ordinary elevation is set.
    manager.setPosition ({0, 1, 0});
    EXPECT_NEAR (manager.getElevation(), pi, 1.0e-6);
    EXPECT_EQ (manager.getAzimuthText(), "180");
    manager.setElevation (0.5f);
    manager.setPosition ({0, 1, 0});
    EXPECT_NEAR (manager.getElevation(), 0.0, 1.0e-6);
    EXPECT_EQ (manager.getAzimuthText(), "0");

    manager.setElevation (-2.0f);
    EXPECT_NEAR (manager.getElevation(), pi + (pi - 2.0), 1.0e-5);
    EXPECT_EQ (manager.getElevationText(), "245");

    // Exactly a right angle counts as over the pole.
    manager.setElevation (0.0f);
    manager.setElevation (static_cast<float> (pi / 2));
    manager.setPosition ({0, 1, 0});
    EXPECT_NEAR (manager.getElevation(), pi, 1.0e-6);
}

// Radius, reported elevation and azimuth must all survive the azimuth edit to within 1e-5.
TEST_F (SphericalFixture, AzimuthEditOverThePoleStaysAccurate)
{
    manager.setPosition ({0, 1, 0});
    manager.setElevation (-2.0f); // reported as about 4.28, beyond the fast cosine's range
    const auto radius = manager.getRadius();
    manager.setAzimuth (1.0f);
    EXPECT_NEAR (manager.getRadius(), radius, 1.0e-5);
    EXPECT_NEAR (manager.getElevation(), pi + (pi - 2.0), 1.0e-5);
    EXPECT_NEAR (manager.getAzimuth(), 1.0, 1.0e-5);
}

// The processor's manager serves as all three constructor arguments. Normalised 1.0 on Panner3D_X
// is the top of the x range, expected just above 2.9. Straight after the join the radius is still
// 0, so the change only reaches this object through the message loop. A point on +x reads azimuth
// pi / 2, and an elevation of exactly -pi / 2 is enough to set the over-the-pole flag.
TEST_F (SphericalFixture, OwnManagerFollowsAutomationFromAnotherThread)
{
    SphericalPositionManager<double> spherical (manager, manager, manager);
    std::thread automation ([this] { manager.getParameter ("Panner3D_X")->setValueNotifyingHost (1.0f); });
    automation.join();
    EXPECT_EQ (spherical.getRadius(), 0.0);

    EXPECT_TRUE (spatial_test::pumpUntil ([&] { return spherical.getRadius() > 2.9; }));
    EXPECT_NEAR (spherical.getAzimuth(), pi / 2, 1.0e-6);
    EXPECT_FALSE (spherical.isOverThePole());
    spherical.setElevation (static_cast<float> (-pi / 2));
    EXPECT_TRUE (spherical.isOverThePole());
}
