/*
 * These tests check that the static makeRotationMatrix turns positions the way the listener sees
 * them and equals a product of three elementary matrices. They also check that a
 * RotationMatrixManager built on the processor's parameters starts at identity and follows the
 * yaw, pitch and roll parameters. It must coalesce several quick changes into one change message.
 * The anonymous helpers multiply a matrix by a Position3D and build a 3x3 matrix from nine values
 * given row by row.
 */
#include "core/RotationMatrixManager.h"

#include "SpatialTestSupport.h"
#include "core/ApvtsManager.h"
#include "plugin/DodarirAudioProcessor.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float pi = juce::MathConstants<float>::pi;

// Treats v as a column vector: each output coordinate is one matrix row dotted with (x, y, z), so
// the identity returns v unchanged.
Position3D apply (const juce::dsp::Matrix<double>& m, const Position3D& v)
{
    return {m (0, 0) * v.x + m (0, 1) * v.y + m (0, 2) * v.z,
            m (1, 0) * v.x + m (1, 1) * v.y + m (1, 2) * v.z,
            m (2, 0) * v.x + m (2, 1) * v.y + m (2, 2) * v.z};
}

juce::dsp::Matrix<double>
rows (double a, double b, double c, double d, double e, double f, double g, double h, double i)
{
    // Filled row-major: k runs 0 to 8, with row k / 3 and column k % 3, so the sixth value (k = 5)
    // lands in row 1, column 2.
    juce::dsp::Matrix<double> m (3, 3);
    const double values[] = {a, b, c, d, e, f, g, h, i};
    for (size_t k = 0; k < 9; ++k)
        m (k / 3, k % 3) = values[k];
    return m;
}
} // namespace

TEST (RotationMatrix, TurnsTheGroupAsTheListenerSeesIt)
{
    // The axes as these constants use them: x to the right, y to the front, z up.
    const Position3D front{0, 1, 0}, right{1, 0, 0}, down{0, 0, -1}, up{0, 0, 1}, back{0, -1, 0};
    struct Case
    {
        const char* name;
        float yaw, pitch, roll;
        Position3D in, out;
    };
    // Worked case: for yaw halfPi the first row is (cos, sin, 0) = (0, 1, 0), so the front (0, 1,
    // 0) gives x = 1, and the second row (-1, 0, 0) gives y = 0: the right.
    const Case cases[] = {
        {"yaw takes the front to the right", halfPi, 0, 0, front, right},
        {"yaw takes the right to the back", halfPi, 0, 0, right, back},
        {"pitch takes the front down", 0, halfPi, 0, front, down},
        {"roll takes the right down", 0, 0, halfPi, right, down},
        {"negative roll takes the right up", 0, 0, -halfPi, right, up},
        {"half a turn of yaw", pi, 0, 0, front, back},
        // Order: roll acts first, then pitch, then yaw.
        {"roll before yaw", halfPi, 0, halfPi, right, down},
        {"pitch before yaw", halfPi, halfPi, 0, front, down},
        {"roll before pitch", 0, halfPi, halfPi, right, back},
    };

    for (const auto& c : cases)
    {
        const auto p = apply (RotationMatrixManager::makeRotationMatrix (c.yaw, c.pitch, c.roll), c.in);
        EXPECT_NEAR (p.x, c.out.x, 1.0e-6) << c.name;
        EXPECT_NEAR (p.y, c.out.y, 1.0e-6) << c.name;
        EXPECT_NEAR (p.z, c.out.z, 1.0e-6) << c.name;
    }
}

TEST (RotationMatrix, IsTheProductOfYawPitchAndNegatedRoll)
{
    // A fixed seed makes the 50 angle triples the same on every run.
    juce::Random random (7);
    for (int i = 0; i < 50; ++i)
    {
        // Each angle is drawn from [-pi, pi), covering all turns in both directions.
        const auto yaw = (random.nextFloat() * 2.0f - 1.0f) * pi;
        const auto pitch = (random.nextFloat() * 2.0f - 1.0f) * pi;
        const auto roll = (random.nextFloat() * 2.0f - 1.0f) * pi;
        const double cy = std::cos (yaw), sy = std::sin (yaw), cp = std::cos (pitch), sp = std::sin (pitch);
        const double cr = std::cos (-roll), sr = std::sin (-roll);

        // Applied to a column vector, the product acts right to left: the roll matrix first, then
        // pitch, then yaw, the order the first test's cases show.
        const auto expected = rows (cy, sy, 0, -sy, cy, 0, 0, 0, 1) * rows (1, 0, 0, 0, cp, sp, 0, -sp, cp) *
                              rows (cr, 0, -sr, 0, 1, 0, sr, 0, cr);
        const auto m = RotationMatrixManager::makeRotationMatrix (yaw, pitch, roll);

        for (size_t r = 0; r < 3; ++r)
            for (size_t c = 0; c < 3; ++c)
            {
                // The angles go into the message so a failing triple can be reproduced.
                EXPECT_NEAR (m (r, c), expected (r, c), 1.0e-6) << yaw << " " << pitch << " " << roll;
                // Rows orthonormal: a rotation keeps every distance.
                const auto dot = m (r, 0) * m (c, 0) + m (r, 1) * m (c, 1) + m (r, 2) * m (c, 2);
                EXPECT_NEAR (dot, r == c ? 1.0 : 0.0, 1.0e-6);
            }
    }
}

TEST (RotationMatrixManager, FollowsTheAngleParametersAndBroadcasts)
{
    DodarirAudioProcessor processor;
    auto& parameters = *processor.getApvtsManager();
    // A second manager on the same parameters, separate from whatever the processor holds.
    RotationMatrixManager manager (parameters);
    spatial_test::ChangeCounter counter;
    manager.addChangeListener (&counter);

    // Compared exactly, not within a tolerance: the default angles must give entries of exactly 0
    // and 1.
    const auto& identity = manager.getRotationMatrix();
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ (identity (r, c), r == c ? 1.0 : 0.0);

    parameters.setValue ("Panner3D_YAW", 0.5f);
    parameters.setValue ("Panner3D_PITCH", -1.0f);
    parameters.setValue ("Panner3D_ROLL", 2.0f);
    // The expected matrix is built from the values read back, so the test does not depend on how
    // setValue maps or limits its input.
    const auto expected = RotationMatrixManager::makeRotationMatrix (parameters.getValue ("Panner3D_YAW"),
                                                                     parameters.getValue ("Panner3D_PITCH"),
                                                                     parameters.getValue ("Panner3D_ROLL"));
    // Exact equality: the manager must call the same function on the same float values, not
    // accumulate its own rotation.
    for (size_t r = 0; r < 3; ++r)
        for (size_t c = 0; c < 3; ++c)
            EXPECT_EQ (manager.getRotationMatrix() (r, c), expected (r, c));

    // Three recomputations, one coalesced change message.
    EXPECT_TRUE (spatial_test::pumpUntil ([&] { return counter.count > 0; }));
    // Pumping again after the first message lets a late second message arrive before the count is
    // checked.
    spatial_test::pumpMessages();
    EXPECT_EQ (counter.count, 1);
    manager.removeChangeListener (&counter);
}
