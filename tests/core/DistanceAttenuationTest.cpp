/*
 * Tests distance attenuation from the curve functions upward. It covers the ratio and curve at
 * given distances, per-axis against spherical distance, the slot that hands equaliser coefficients
 * to a reader by version, and the manager that fills one slot per source with a gain and a
 * high-shelf design. The fixture tests run on a whole processor and pump messages before reading,
 * because slot updates land through the message loop. Coefficients need a sample rate, which only
 * prepareToPlay supplies.
 */
#include "SpatialTestSupport.h"
#include "core/ApvtsManager.h"
#include "core/AttenuationCurve.h"
#include "core/DistanceAttenuationManager.h"
#include "core/RotationMatrixManager.h"
#include "core/SourceGroupPositionManager.h"
#include "core/SpatialAttenuation.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace zozavodi;

namespace
{
// These are the default start and end distances. midway is their mean, (1 + 5.7157674) / 2 =
// 3.3578837, where the linear ratio is 0.5.
constexpr float defaultStart = 1.0f;
constexpr float defaultEnd = 5.7157674f;
constexpr float midway = 3.3578837f;

using Coefficients = SourceAttenuation::Coefficients;

std::vector<float> valuesOf (const Coefficients::Ptr& c)
{
    return {c->coefficients.begin(), c->coefficients.end()};
}

// Reads the version under the slot's own spin lock, as slotValues does for the coefficients.
std::uint32_t versionOf (const SourceAttenuation& slot)
{
    const juce::SpinLock::ScopedLockType lock (slot.lock);
    return slot.eqVersion;
}

std::vector<float> slotValues (SourceAttenuation& slot)
{
    const juce::SpinLock::ScopedLockType lock (slot.lock);
    return valuesOf (slot.eqCoefficients);
}

bool allFinite (const std::vector<float>& values)
{
    return std::all_of (values.begin(), values.end(), [] (float v) { return std::isfinite (v); });
}
} // namespace

TEST (AttenuationCurves, RatioAndCurveAtTheStatedDistances)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float distance, start, end;
        AttenuationCurve curve;
        float expected;
    };
    // At midway, Linear gives 0.5 and Cosine 0.70710677. Off stays 1 at any distance. The sign of
    // the distance is ignored. NaN and an unknown curve both give 0.
    const Case cases[] = {
        {0.5f, defaultStart, defaultEnd, AttenuationCurve::Cosine, 1.0f},
        {1.0f, defaultStart, defaultEnd, AttenuationCurve::Cosine, 1.0f},
        {midway, defaultStart, defaultEnd, AttenuationCurve::Cosine, 0.70710677f},
        {midway, defaultStart, defaultEnd, AttenuationCurve::Linear, 0.5f},
        {midway, defaultStart, defaultEnd, AttenuationCurve::Off, 1.0f},
        {defaultEnd, defaultStart, defaultEnd, AttenuationCurve::Cosine, 0.0f},
        {6.0f, defaultStart, defaultEnd, AttenuationCurve::Cosine, 0.0f},
        {6.0f, defaultStart, defaultEnd, AttenuationCurve::Linear, 0.0f},
        {6.0f, defaultStart, defaultEnd, AttenuationCurve::Off, 1.0f},
        {-0.5f, defaultStart, defaultEnd, AttenuationCurve::Linear, 1.0f},
        {-midway, defaultStart, defaultEnd, AttenuationCurve::Linear, 0.5f},
        // Start equal to end is a step, never 0/0.
        {2.0f, 2.0f, 2.0f, AttenuationCurve::Linear, 1.0f},
        {2.0f, 2.0f, 2.0f, AttenuationCurve::Cosine, 1.0f},
        {2.5f, 2.0f, 2.0f, AttenuationCurve::Linear, 0.0f},
        {0.0f, 0.0f, 0.0f, AttenuationCurve::Cosine, 1.0f},
        {2.0f, 3.0f, 1.0f, AttenuationCurve::Linear, 1.0f},
        {3.5f, 3.0f, 1.0f, AttenuationCurve::Linear, 0.0f},
        {nan, defaultStart, defaultEnd, AttenuationCurve::Linear, 0.0f},
        {midway, defaultStart, defaultEnd, static_cast<AttenuationCurve> (5), 0.0f},
    };

    for (const auto& c : cases)
    {
        // With start above end, the result is still a step at start, so 2 in 3..1 gives 1 and 3.5
        // gives 0.
        const auto value = applyAttenuationCurve (c.curve, getLinearAttenuationRatio (c.distance, c.start, c.end));
        EXPECT_NEAR (value, c.expected, 1.0e-6f)
            << c.distance << " in " << c.start << ".." << c.end << " curve " << static_cast<int> (c.curve);
    }
}

TEST (AttenuationCurves, NamesMapBackToCurves)
{
    EXPECT_EQ (getAttenuationCurveFromName ("Cosine"), AttenuationCurve::Cosine);
    EXPECT_EQ (getAttenuationCurveFromName ("Linear"), AttenuationCurve::Linear);
    EXPECT_EQ (getAttenuationCurveFromName ("Off"), AttenuationCurve::Off);
    // An unknown name maps to a curve that applyAttenuationCurve turns into 0, even at ratio 1.
    EXPECT_EQ (applyAttenuationCurve (getAttenuationCurveFromName ("Unknown"), 1.0f), 0.0f);
}

TEST (SpatialAttenuation, CubicMultipliesPerAxisRatiosSphericalUsesTheLength)
{
    struct Reader : SpatialAttenuation<float>
    {
        // Fixes start 1, end 3 and the linear curve, so only the distance mode differs between the
        // two readers.
        Reader (IParameterValueProvider& p, DistanceMode m)
            : SpatialAttenuation<float> (p)
            , mode (m)
        {
        }
        float getStart() override { return 1.0f; }
        float getEnd() override { return 3.0f; }
        AttenuationCurve getCurve() override { return AttenuationCurve::Linear; }
        DistanceMode getDistanceMode() override { return mode; }
        DistanceMode mode;
    };

    DodarirAudioProcessor processor;
    Reader cubic (*processor.getApvtsManager(), DistanceMode::Cubic);
    Reader spherical (*processor.getApvtsManager(), DistanceMode::Spherical);

    // Cubic: x = 2 gives 1 - (2 - 1) / 2 = 0.5, and y = 0.5 is inside the start, so the result is
    // 0.5. With y = -2.5 the y ratio is 0.25 and the product is 0.125. Spherical uses the length
    // instead: sqrt(4.25) for the first point and 2 for (0, 0, -2).
    EXPECT_FLOAT_EQ (cubic.getAttenuation ({2.0, 0.5, 0.0}), 0.5f);
    EXPECT_FLOAT_EQ (cubic.getAttenuation ({2.0, -2.5, 0.0}), 0.125f);
    EXPECT_FLOAT_EQ (spherical.getAttenuation ({2.0, 0.5, 0.0}), 1.0f - (std::sqrt (4.25f) - 1.0f) / 2.0f);
    EXPECT_FLOAT_EQ (spherical.getAttenuation ({0.0, 0.0, -2.0}), 0.5f);
}

TEST (SourceAttenuationSlot, ReaderCopiesOnlyNewCoefficientsWithoutAllocating)
{
    SourceAttenuation slot;
    std::array<float, 5> copied{};
    std::uint32_t seen = 0;
    // A new slot reports nothing to copy to a reader whose seen version is 0.
    EXPECT_FALSE (slot.copyEqCoefficientsIfChanged (seen, copied.data(), copied.size()));

    const auto first = Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, 0.5f);
    slot.setEqCoefficients (first);
    {
        const ScopedAllocationCounter counter;
        // The copy into the caller's five values happens once per new design and allocates
        // nothing.
        EXPECT_TRUE (slot.copyEqCoefficientsIfChanged (seen, copied.data(), copied.size()));
        EXPECT_FALSE (slot.copyEqCoefficientsIfChanged (seen, copied.data(), copied.size()));
        EXPECT_EQ (counter.getCount(), 0u);
    }
    EXPECT_EQ (std::vector<float> (copied.begin(), copied.end()), valuesOf (first));

    // An equal design is still a new object, and may even sit where a freed one was.
    slot.setEqCoefficients (Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, 0.5f));
    // Change detection goes by version rather than by content, so the equal design is still
    // reported.
    EXPECT_TRUE (slot.copyEqCoefficientsIfChanged (seen, copied.data(), copied.size()));
}

TEST (SourceAttenuationSlot, ConcurrentReaderNeverSeesAMixedDesign)
{
    SourceAttenuation slot;
    // bright and dull are only references for comparison. The writer builds new objects that
    // alternate between these two gains.
    const auto bright = Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, 1.0f);
    const auto dull = Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, 0.01f);
    slot.setEqCoefficients (Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, 1.0f));

    std::atomic<bool> stop{false};
    std::atomic<int> mixed{0}, copies{0};
    // The reader copies whenever the version moves and counts any copy that matches neither
    // design.
    std::thread reader (
        [&]
        {
            std::array<float, 5> values{};
            std::uint32_t seen = 0;
            while (! stop.load())
                if (slot.copyEqCoefficientsIfChanged (seen, values.data(), values.size()))
                {
                    const std::vector<float> v (values.begin(), values.end());
                    mixed += (v != valuesOf (bright) && v != valuesOf (dull)) ? 1 : 0;
                    ++copies;
                }
        });

    // Keeps replacing until the reader has copied often enough to have overlapped the writer.
    for (int i = 0; i < 5000 || (copies.load() < 500 && i < 5000000); ++i)
        slot.setEqCoefficients (Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, i % 2 == 0 ? 1.0f : 0.01f));
    stop = true;
    reader.join();

    // At least one copy must have happened, or a zero count of mixed designs would prove nothing.
    EXPECT_GT (copies.load(), 0);
    EXPECT_EQ (mixed.load(), 0);
}

namespace
{
struct DistanceFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();
    // A reference into the manager's vector, which the processor's own machinery fills while the
    // test reads it.
    std::vector<SourceAttenuation>& slots = manager.getSourceAttenuations();

    std::vector<Position3D> positions()
    {
        std::vector<Position3D> list;
        manager.getSourcePositions (list);
        return list;
    }

    /** Prepares the processor and waits for the computation its broadcast causes. */
    void prepare (double sampleRate)
    {
        // A change in slot 0's version signals that the recomputation caused by prepareToPlay has
        // finished. The test fails if pumping gives up first.
        const auto before = versionOf (slots[0]);
        processor.prepareToPlay (sampleRate, 512);
        ASSERT_TRUE (spatial_test::pumpUntil ([&] { return versionOf (slots[0]) != before; }));
    }

    void settle() { spatial_test::pumpMessages (50); }

    void expectSlotsMatchTheirSources (double sampleRate)
    {
        const auto list = positions();
        ASSERT_FALSE (list.empty());
        for (size_t i = 0; i < list.size(); ++i)
        {
            EXPECT_FLOAT_EQ (slots[i].gain.load(), manager.getGainAttenuationAt (list[i])) << i;
            // The expected shelf uses the eq attenuation floored at 0.001, a 4 kHz corner and 1.0
            // as the third argument, at the given rate.
            const auto shelfGain = std::max (0.001f, manager.getEqAttenuationAt (list[i]));
            EXPECT_EQ (slotValues (slots[i]),
                       valuesOf (Coefficients::makeHighShelf (sampleRate, 4000.0f, 1.0f, shelfGain)))
                << i;
        }
    }
};
} // namespace

TEST_F (DistanceFixture, FlatAndUnityUntilTheFirstPrepare)
{
    // Before any prepare, each slot holds unity gain and a flat shelf designed at 48 kHz with a 2
    // kHz corner.
    const auto flat = valuesOf (Coefficients::makeHighShelf (48000.0, 2000.0f, 1.0f, 1.0f));
    settle();
    ASSERT_EQ (slots.size(), 24u);
    for (auto& slot : slots)
    {
        EXPECT_EQ (slot.gain.load(), 1.0f);
        EXPECT_EQ (slotValues (slot), flat);
    }

    // Without a sample rate a recomputation sets gains but keeps the coefficients.
    manager.setChannelConfig (0, 3);
    manager.setValue ("Panner3D_X", 3.0f);
    settle();
    // Slot 1's source is moved out by X = 3, so its gain drops while its coefficients stay flat.
    EXPECT_LT (slots[1].gain.load(), 1.0f);
    EXPECT_FLOAT_EQ (slots[1].gain.load(), manager.getGainAttenuationAt (positions()[1]));
    EXPECT_EQ (slotValues (slots[1]), flat);
}

TEST_F (DistanceFixture, ComputedAfterPrepareAtTheProcessorsRate)
{
    manager.setChannelConfig (0, 3);
    manager.setValue ("Panner3D_X", 3.0f);
    prepare (44100.0);
    expectSlotsMatchTheirSources (44100.0);
    // Slot 1's source moved further than slot 0's. Slot 2 has no source under stereo input, so it
    // stays at unity.
    EXPECT_LT (slots[1].gain.load(), slots[0].gain.load());
    EXPECT_EQ (slots[2].gain.load(), 1.0f);

    // A sample rate too low for a 4 kHz corner.
    prepare (8000.0);
    const auto shelfGain = std::max (0.001f, manager.getEqAttenuationAt (positions()[1]));
    // At 8 kHz a 4 kHz corner would sit at Nyquist, so the slot holds a 3600 Hz design instead,
    // and every coefficient is finite.
    EXPECT_EQ (slotValues (slots[1]), valuesOf (Coefficients::makeHighShelf (8000.0, 3600.0f, 1.0f, shelfGain)));
    EXPECT_TRUE (allFinite (slotValues (slots[1])));
}

TEST_F (DistanceFixture, FollowsParametersAndPositions)
{
    prepare (48000.0);
    manager.setChannelConfig (0, 3);
    settle();
    // Stereo sources sit at distance 1: no attenuation.
    EXPECT_FLOAT_EQ (slots[0].gain.load(), 1.0f);
    expectSlotsMatchTheirSources (48000.0);

    // With the link on, the curve and end set on the gain pair carry over to the eq pair, so both
    // pairs end at 2.
    manager.setBoolValue ("DistanceAttLink", true);
    manager.setAttenuationCurve ("DistanceGainAttCurve", AttenuationCurve::Linear);
    manager.setAttenuationEnd ("DistanceGainAttEnd", 2.0f);
    manager.setValue ("Panner3D_X", 3.0f);
    settle();

    const auto list = positions();
    // Beyond the end: silent, and the shelf at its floor.
    EXPECT_EQ (slots[1].gain.load(), 0.0f);
    EXPECT_EQ (manager.getEqAttenuationAt (list[1]), 0.0f);
    EXPECT_EQ (slotValues (slots[1]), valuesOf (Coefficients::makeHighShelf (48000.0, 4000.0f, 1.0f, 0.001f)));
    expectSlotsMatchTheirSources (48000.0);

    // Turning the eq curve off while linked turns the gain curve off too, so gain and eq
    // attenuation return to 1.
    manager.setAttenuationCurve ("DistanceEqGainAttCurve", AttenuationCurve::Off);
    settle();
    EXPECT_EQ (slots[1].gain.load(), 1.0f);
    EXPECT_EQ (manager.getEqAttenuationAt (list[1]), 1.0f);
}

TEST_F (DistanceFixture, MonoAfterStereoChangesOnlySlotZero)
{
    prepare (48000.0);
    manager.setChannelConfig (0, 3);
    manager.setValue ("Panner3D_X", 2.5f);
    settle();
    const auto gainOne = slots[1].gain.load();
    const auto versionOne = versionOf (slots[1]);
    const auto versionZero = versionOf (slots[0]);

    // Mono input leaves one source, so only slot 0 is recomputed while slot 1 keeps its gain and
    // version.
    manager.setChannelConfig (0, 2);
    settle();
    EXPECT_EQ (positions().size(), 1u);
    EXPECT_NE (versionOf (slots[0]), versionZero);
    EXPECT_EQ (slots[1].gain.load(), gainOne);
    EXPECT_EQ (versionOf (slots[1]), versionOne);
}

TEST_F (DistanceFixture, BothAttenuationsMeasureSphericalDistance)
{
    EXPECT_EQ (manager.getGainAttenuationDistanceMode(), DistanceMode::Spherical);
    EXPECT_EQ (manager.getEqAttenuationDistanceMode(), DistanceMode::Spherical);
    EXPECT_EQ (static_cast<int> (DistanceMode::Spherical), 1);
}

TEST (DistanceAttenuationManager, WithoutAnAudioStateKeepsTheFlatShelf)
{
    DodarirAudioProcessor processor;
    auto& manager = *processor.getApvtsManager();
    manager.setChannelConfig (0, 3);
    RotationMatrixManager rotation (manager);
    SourceGroupPositionManager sourceGroup (rotation, manager, manager, manager);
    // Built without an audio state, update still sets slot 0's gain but leaves the flat 48 kHz, 2
    // kHz shelf in place.
    DistanceAttenuationManager distance (sourceGroup, manager, nullptr);

    manager.setValue ("Panner3D_Y", -3.0f);
    distance.update();
    auto& slot = distance.getSourceAttenuations()[0];
    EXPECT_LT (slot.gain.load(), 1.0f);
    EXPECT_EQ (slotValues (slot), valuesOf (Coefficients::makeHighShelf (48000.0, 2000.0f, 1.0f, 1.0f)));
    // makeShelfCoefficients returns null rather than a design for a zero or negative sample rate.
    EXPECT_EQ (DistanceAttenuationManager::makeShelfCoefficients (0.0, 0.5f), nullptr);
    EXPECT_EQ (DistanceAttenuationManager::makeShelfCoefficients (-44100.0, 0.5f), nullptr);
}
