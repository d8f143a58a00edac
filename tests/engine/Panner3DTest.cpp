/*
 * Drives a Panner3D, built on a prepared processor's ApvtsManager, with 8-channel blocks. It
 * checks the corner gains, the 50 ms glides, the distance shelf, stereo sources and oversized
 * blocks, and that processing does not allocate. It also checks agreement with the positions,
 * gains and shelf coefficients the manager publishes, and bit-exact equality with a sum of
 * separately run ChannelSourceRenderers. The fixture prepares the processor and pumps the message
 * loop before creating the panner, so the managers' asynchronously computed state exists when the
 * panner first reads it. Most tests change parameters through setParameter, which settles the loop
 * afterwards. The allocation, automation and bit-exact tests set parameters directly, so the
 * panner itself must pick up each change inside processBlock.
 */
#include "engine/Panner3D.h"

#include "core/ApvtsManager.h"
#include "core/AttenuationCurve.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <thread>

using namespace zozavodi;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;
// Expected gain of every corner for a source at the listener: 0.35355339 squared is 0.125, so the
// squares of eight equal corners sum to 1.
constexpr float centreGain = 0.35355339f;

struct PannerFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    // Declared after processor, so the processor exists when this reference is bound; the panner
    // below shares this same manager.
    ApvtsManager& manager = *processor.getApvtsManager();
    std::unique_ptr<Panner3D> panner;

    void SetUp() override
    {
        // The processor is prepared and the loop settled before the panner is made, so the panner
        // starts against managers that have already published positions and attenuations.
        processor.prepareToPlay (sampleRate, blockSize);
        settle();
        panner = std::make_unique<Panner3D> (&manager);
        panner->prepareToPlay (sampleRate, blockSize);
    }

    // Positions and attenuations are recomputed asynchronously on the message thread.
    static void settle() { pumpFor (100); }

    void setParameter (const char* id, float value)
    {
        auto* parameter = manager.getParameterTree().getParameter (id);
        // Takes a plain value (for example 1.0 for x) and converts it to the 0..1 range the host
        // interface expects before notifying.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        settle();
    }

    // Fills only channel 0 with signal (start + i) and leaves the other seven silent, then runs
    // one block in place; start lets a caller continue a waveform across blocks, as the sine tests
    // do with block * blockSize.
    juce::AudioBuffer<float> process (const std::function<float (int)>& signal, int start = 0)
    {
        juce::AudioBuffer<float> buffer (8, blockSize);
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (0, i, signal (start + i));
        juce::MidiBuffer midi;
        panner->processBlock (buffer, midi);
        return buffer;
    }
};

// RMS of one channel from sample from to the end; from must be below the block length, or the
// division is by zero.
float rms (const juce::AudioBuffer<float>& buffer, int channel, int from)
{
    double sum = 0.0;
    for (int i = from; i < buffer.getNumSamples(); ++i)
        sum += static_cast<double> (buffer.getSample (channel, i)) * buffer.getSample (channel, i);
    return static_cast<float> (std::sqrt (sum / (buffer.getNumSamples() - from)));
}
} // namespace

TEST_F (PannerFixture, MonoSourceAtTheListenerFeedsAllCornersEqually)
{
    // One block with no move: the last sample of every channel should sit at the equal share.
    const auto out = process ([] (int) { return 1.0f; });
    for (int channel = 0; channel < 8; ++channel)
        EXPECT_NEAR (out.getSample (channel, blockSize - 1), centreGain, 1e-4f) << channel;
}

TEST_F (PannerFixture, MovingTheSourceGlidesLinearlyOverFiftyMilliseconds)
{
    process ([] (int) { return 1.0f; });
    setParameter (ParameterIds::x, 1.0f);

    // Right corners glide from the centre gain to 0.5, left ones to 0, over 2400 samples.
    std::vector<float> right, left;
    // Six blocks give 2880 samples, so the 2400-sample glide ends inside the fifth block and the
    // last 480 samples sit at the target.
    for (int block = 0; block < 6; ++block)
    {
        const auto out = process ([] (int) { return 1.0f; });
        for (int i = 0; i < blockSize; ++i)
        {
            right.push_back (out.getSample (1, i));
            left.push_back (out.getSample (0, i));
        }
    }

    const auto rampSamples = static_cast<size_t> (std::floor (sampleRate * 0.05));
    ASSERT_EQ (rampSamples, 2400u);
    for (size_t i = 0; i < rampSamples; ++i)
    {
        // The first sample is already one step along: at i = 0 the fraction is 1/2400, and at i =
        // 1199 it is 0.5, putting the right corner at 0.35355 + 0.14645 * 0.5 ≈ 0.42678.
        const auto fraction = static_cast<float> (i + 1) / static_cast<float> (rampSamples);
        EXPECT_NEAR (right[i], centreGain + (0.5f - centreGain) * fraction, 1e-4f) << i;
        EXPECT_NEAR (left[i], centreGain * (1.0f - fraction), 1e-4f) << i;
    }
    EXPECT_NEAR (right.back(), 0.5f, 1e-5f);
    EXPECT_NEAR (left.back(), 0.0f, 1e-6f);
}

TEST_F (PannerFixture, ShelfCutsHighsOnlyWithDistance)
{
    // A 12 kHz sine at 48 kHz repeats every four samples (0, 1, 0, -1), so each whole block holds
    // whole periods and its RMS is exactly 1/√2, the 0.70710678 below.
    const auto highTone = [] (int i)
    { return std::sin (2.0f * juce::MathConstants<float>::pi * 12000.0f * static_cast<float> (i) / 48000.0f); };

    // Near the listener the shelf is flat: the corner carries the tone at its panning gain.
    juce::AudioBuffer<float> near;
    // Only the last of the four blocks is kept; the earlier ones run the shelf and carry the sine
    // on in phase through start.
    for (int block = 0; block < 4; ++block)
        near = process (highTone, block * blockSize);
    EXPECT_NEAR (rms (near, 5, 0), centreGain * 0.70710678f, 2e-3f);

    // Far away (distance ~4.2): the distance gain and the shelf both act; the tone drops
    // further than the distance gain alone explains.
    setParameter (ParameterIds::x, 3.0f);
    setParameter (ParameterIds::y, 3.0f);
    // Read from the manager after settling, so it is the gain at distance √18 ≈ 4.24 for (3, 3, 0)
    // under the current curve; the asserts require it to attenuate without silencing.
    const auto distanceGain = manager.getSourceAttenuations()[0].gain.load();
    ASSERT_GT (distanceGain, 0.0f);
    ASSERT_LT (distanceGain, 1.0f);

    juce::AudioBuffer<float> far;
    // Twelve blocks (5760 samples) outlast the 2400-sample glide from the centre, so the measured
    // block is at the far position.
    for (int block = 0; block < 12; ++block)
        far = process (highTone, block * blockSize);
    // Two edge corners at 0.70710678 each, times the distance gain, times the tone's RMS; the far
    // corner must fall below 80% of that, so the shelf accounts for the rest.
    const auto panned = 0.70710678f * distanceGain * 0.70710678f; // TFR/BFR share the edge at z = 0
    EXPECT_LT (rms (far, 5, 0), panned * 0.8f);
}

TEST_F (PannerFixture, StereoInputRendersOnlySourcesWithAPositionAndChannel)
{
    // 1.0 selects the stereo input config, which the bit-exact test pairs with two sources.
    setParameter (ParameterIds::inputChannelConfig, 1.0f);

    juce::AudioBuffer<float> buffer (8, blockSize);
    juce::MidiBuffer midi;
    // Eight blocks (3840 samples) outlast the 2400-sample glide; only channel 1, the second
    // source, carries signal.
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (1, i, 1.0f); // right source only
        panner->processBlock (buffer, midi);
    }
    // The right source at +30 degrees: right corners louder than left.
    EXPECT_GT (buffer.getSample (1, blockSize - 1), buffer.getSample (0, blockSize - 1));
    // The left corner still gets a share of the right source, not silence.
    EXPECT_GT (buffer.getSample (0, blockSize - 1), 0.0f);
}

TEST_F (PannerFixture, LongerBlockThanPreparedIsSilentBeyondThePreparedSize)
{
    // Twice the prepared size, with every sample of channel 0 at 1.
    juce::AudioBuffer<float> buffer (8, blockSize * 2);
    for (int i = 0; i < blockSize * 2; ++i)
        buffer.setSample (0, i, 1.0f);
    juce::MidiBuffer midi;
    panner->processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, blockSize - 1), centreGain, 1e-4f);
    // getMagnitude spans all channels from sample 480 for 480 samples, so every channel must be
    // silent past the prepared size, not only channel 0.
    EXPECT_EQ (buffer.getMagnitude (blockSize, blockSize), 0.0f);
}

TEST_F (PannerFixture, ProcessingAndShelfUpdatesDoNotAllocate)
{
    juce::AudioBuffer<float> buffer (8, blockSize);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;
    // Raw normalized values with no settle, so the message loop never runs: the panner itself must
    // derive a new position and shelf inside processBlock, with x going from 0.6 to 0.98 and the
    // EQ start from 0 to 0.95.
    auto* x = manager.getParameter (ParameterIds::x);
    auto* start = manager.getParameter (ParameterIds::distanceEqGainAttStart);
    for (int block = 0; block < 20; ++block)
    {
        // A new position and shelf for the panner to compute in every block.
        x->setValueNotifyingHost (0.6f + 0.02f * static_cast<float> (block));
        start->setValueNotifyingHost (0.05f * static_cast<float> (block));
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        // Scoped to processBlock alone; the clear and the impulse written before it are not
        // counted.
        const ScopedAllocationCounter counter;
        panner->processBlock (buffer, midi);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST_F (PannerFixture, AudioPathAgreesWithTheManagersForAnyHeldValues)
{
    using Curve = AttenuationCurve;
    const char* const angles[] = {
        ParameterIds::x, ParameterIds::y, ParameterIds::z, ParameterIds::yaw, ParameterIds::pitch, ParameterIds::roll};
    const char* const scales[] = {ParameterIds::width, ParameterIds::height, ParameterIds::depth};
    const char* const links[] = {ParameterIds::widthHeightLink,
                                 ParameterIds::heightDepthLink,
                                 ParameterIds::depthWidthLink,
                                 ParameterIds::distanceAttLink};
    const char* const starts[] = {ParameterIds::distanceGainAttStart, ParameterIds::distanceEqGainAttStart};
    const char* const ends[] = {ParameterIds::distanceGainAttEnd, ParameterIds::distanceEqGainAttEnd};
    const char* const curves[] = {ParameterIds::distanceGainAttCurve, ParameterIds::distanceEqGainAttCurve};

    // The managers follow each other through change messages: run the loop until all have run.
    const auto runPendingMessages = []
    {
        // Each round posts a marker and runs the loop until it has run, so everything queued
        // before it has been handled; the four rounds also drain messages those handlers post in
        // turn, up to that depth.
        for (int round = 0; round < 4; ++round)
        {
            auto done = std::make_shared<bool> (false);
            juce::MessageManager::callAsync ([done] { *done = true; });
            while (! *done)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        }
    };

    // A fixed seed makes all 150 trials repeat exactly from run to run.
    juce::Random random (0x5eed17);
    int clamped = 0;
    std::set<int> curvesSeen;
    for (int trial = 0; trial < 150; ++trial)
    {
        // Each trial picks mono or stereo, so the number of sources, and the positions compared
        // below, change between trials.
        manager.setChannelConfig (0, random.nextBool() ? ChannelConfigId::stereo : ChannelConfigId::monoInput);
        for (const auto* id : links)
            manager.setBoolValue (id, random.nextBool());
        for (const auto* id : angles)
            manager.setValueNotifyingHost (id, random.nextFloat());
        // Through the editor's path, so that the links resolve as they do for the user.
        for (int i = 0; i < 2; ++i)
            manager.setScale (scales[random.nextInt (3)], random.nextFloat());
        for (int i = 0; i < 2; ++i)
        {
            // The end is drawn from [0.5, 8.5) and set before the start, which is drawn from [0,
            // 5).
            manager.setAttenuationEnd (ends[i], 0.5f + 8.0f * random.nextFloat());
            manager.setAttenuationStart (starts[i], 5.0f * random.nextFloat());
            manager.setAttenuationCurve (curves[i], static_cast<Curve> (random.nextInt (3)));
        }
        runPendingMessages();
        // One silent block lets the panner take up the held values; its output is not checked.
        process ([] (int) { return 0.0f; });

        std::vector<Position3D> positions;
        manager.getSourcePositions (positions);
        ASSERT_EQ (panner->getNumSources(), static_cast<int> (positions.size())) << "trial " << trial;
        curvesSeen.insert (manager.getIntValue (ParameterIds::distanceGainAttCurve));
        curvesSeen.insert (manager.getIntValue (ParameterIds::distanceEqGainAttCurve));

        auto& slots = manager.getSourceAttenuations();
        for (size_t i = 0; i < positions.size(); ++i)
        {
            const auto& ours = panner->getSourcePosition (i);
            EXPECT_NEAR (ours.x, positions[i].x, 1.0e-6) << "trial " << trial << ", source " << i;
            EXPECT_NEAR (ours.y, positions[i].y, 1.0e-6) << "trial " << trial << ", source " << i;
            EXPECT_NEAR (ours.z, positions[i].z, 1.0e-6) << "trial " << trial << ", source " << i;
            // A coordinate of exactly ±3.0 counts as on a wall; more than 20 such hits across all
            // trials are required at the end.
            for (const auto c : {ours.x, ours.y, ours.z})
                clamped += std::abs (c) == 3.0 ? 1 : 0;

            EXPECT_NEAR (panner->getDistanceGain (i), slots[i].gain.load(), 1.0e-6f)
                << "trial " << trial << ", source " << i;

            // The slot's lock is held while its coefficients are read and compared with the
            // panner's shelf.
            const juce::SpinLock::ScopedLockType lock (slots[i].lock);
            ASSERT_NE (slots[i].eqCoefficients, nullptr);
            const auto& theirs = slots[i].eqCoefficients->coefficients;
            const auto& shelf = panner->getShelfCoefficients (i);
            ASSERT_EQ (theirs.size(), static_cast<int> (shelf.size()));
            for (size_t k = 0; k < shelf.size(); ++k)
                EXPECT_NEAR (shelf[k], theirs[static_cast<int> (k)], 1.0e-6f)
                    << "trial " << trial << ", source " << i << ", coefficient " << k;
        }
    }
    // The table reached the cube's walls and every curve.
    EXPECT_GT (clamped, 20);
    // All three curve values 0, 1 and 2 must have been drawn at least once across the trials.
    EXPECT_EQ (curvesSeen, (std::set<int>{0, 1, 2}));
}

TEST_F (PannerFixture, AutomationTakesEffectInTheBlockItArrivesInWithoutTheMessageThread)
{
    process ([] (int) { return 1.0f; });

    // Set from another thread, as a host's audio thread does, and processed before the message
    // loop runs: the managers have not moved, the panner has.
    auto* x = manager.getParameter (ParameterIds::x);
    // Set on a separate thread and joined, so the change lands before the next block while no
    // message loop has run in between.
    std::thread automation ([x] { x->setValueNotifyingHost (x->convertTo0to1 (1.0f)); });
    automation.join();
    process ([] (int) { return 1.0f; });

    std::vector<Position3D> published;
    manager.getSourcePositions (published);
    // The manager still publishes the centre because its update waits for the message loop; the
    // panner already renders x = 1, where the right corner's target gain is 0.5.
    EXPECT_EQ (published[0].x, 0.0);
    EXPECT_FLOAT_EQ (static_cast<float> (panner->getSourcePosition (0).x), 1.0f);
    EXPECT_FLOAT_EQ (panner->getRenderer (0).getTargetGain (1), 0.5f);
}

TEST_F (PannerFixture, OutputIsEachSourceRenderedAndSummedBitForBit)
{
    // The reference sums renderers fed with what the panner rendered with, the plain way: a
    // cleared mix that each source's cube channels are added to, copied to the cleared output.
    // The renderers themselves are checked against the framework's filters elsewhere.
    const auto noise = [] (int i)
    {
        // Integer hash of the sample index, an unsigned product and an xor-shift; dividing by 2^31
        // and subtracting 1 maps [0, 2^32) onto [-1, 1).
        auto v = static_cast<uint32_t> (i) * 2654435761u + 977u;
        v ^= v >> 15;
        return static_cast<float> (v) / 2147483648.0f - 1.0f;
    };
    auto* x = manager.getParameter (ParameterIds::x);
    auto* eqStart = manager.getParameter (ParameterIds::distanceEqGainAttStart);

    for (const auto stereo : {false, true})
    {
        SCOPED_TRACE (stereo ? "stereo input" : "mono input");
        setParameter (ParameterIds::inputChannelConfig, stereo ? 1.0f : 0.0f);
        // Prepared again after the config change, so each pass starts from fresh state, matching
        // the renderers that are created fresh below.
        panner->prepareToPlay (sampleRate, blockSize);

        // Kept across blocks, so their glide and filter state follows the panner's own from the
        // first block on.
        std::array<ChannelSourceRenderer, 2> renderers;
        for (auto& renderer : renderers)
            renderer.prepare (sampleRate);
        juce::AudioBuffer<float> mix (8, blockSize), single (8, blockSize);

        juce::MidiBuffer midi;
        size_t mismatches = 0;
        int sample = 0;
        // Sizes cycle through a full block, one sample, zero, a partial block, 30 samples past the
        // prepared size (rendered only up to 480) and an odd size.
        const int sizes[] = {blockSize, 1, 0, 100, blockSize + 30, 7, blockSize};
        for (int block = 0; block < 28; ++block)
        {
            // On the right face first, where the left corners carry zero gain (so signed zeros),
            // then moves and shelf changes while glides run; silence and negative zeros too.
            x->setValueNotifyingHost (block < 10 ? x->convertTo0to1 (1.0f)
                                                 : 0.2f + 0.1f * static_cast<float> (block % 5));
            // The EQ start cycles through normalized 0, 0.1, 0.2 and 0.3, so the shelf keeps
            // changing.
            eqStart->setValueNotifyingHost (0.1f * static_cast<float> (block % 4));
            const auto size = sizes[block % 7];
            // Ten channels, two more than the panner outputs, all filled; the reference clears
            // them, so the panner must leave channels 8 and 9, and every sample past 480, at
            // positive zero.
            juce::AudioBuffer<float> input (10, size);
            for (int channel = 0; channel < input.getNumChannels(); ++channel)
                for (int i = 0; i < size; ++i)
                    input.setSample (
                        channel, i, block % 6 == 4 ? (i % 2 == 0 ? -0.0f : 0.0f) : noise (sample + i + 7919 * channel));
            sample += size;

            auto actual = input;
            panner->processBlock (actual, midi);

            // Under the same denormal mode as the panner's block.
            const juce::ScopedNoDenormals noDenormals;
            const auto rendered = juce::jmin (blockSize, size);
            auto expected = input;
            mix.clear();
            for (int source = 0; source < panner->getNumSources(); ++source)
            {
                auto& renderer = renderers[static_cast<size_t> (source)];
                const auto index = static_cast<size_t> (source);
                // Set from what the panner reports after its block, so the reference renders with
                // exactly the values the panner rendered with.
                renderer.setSource (panner->getSourcePosition (index),
                                    panner->getDistanceGain (index),
                                    panner->getShelfCoefficients (index));
                single.clear();
                auto* in = input.getWritePointer (source);
                // A mono view of this source's input channel, covering only the samples the panner
                // renders.
                const juce::dsp::AudioBlock<float> inBlock (&in, 1, static_cast<size_t> (rendered));
                juce::dsp::AudioBlock<float> outBlock (
                    single.getArrayOfWritePointers(), 8, static_cast<size_t> (rendered));
                renderer.process (juce::dsp::ProcessContextNonReplacing<float> (inBlock, outBlock));
                for (int channel = 0; channel < 8; ++channel)
                    mix.addFrom (channel, 0, single, channel, 0, rendered);
            }
            expected.clear();
            for (int channel = 0; channel < 8; ++channel)
                expected.copyFrom (channel, 0, mix, channel, 0, rendered);

            for (int channel = 0; channel < expected.getNumChannels(); ++channel)
                mismatches += static_cast<size_t> (std::memcmp (actual.getReadPointer (channel),
                                                                expected.getReadPointer (channel),
                                                                sizeof (float) * static_cast<size_t> (size)) != 0);
        }
        // Mono input yields one source and stereo input yields two.
        EXPECT_EQ (panner->getNumSources(), stereo ? 2 : 1);
        EXPECT_EQ (mismatches, 0u);
    }
}

TEST (Panner3DLayout, AcceptsAnyTableWidthIntoEightChannels)
{
    DodarirAudioProcessor processor;
    Panner3D panner (processor.getApvtsManager());
    const auto layout = [] (int in, int out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (juce::AudioChannelSet::discreteChannels (in));
        l.outputBuses.add (juce::AudioChannelSet::discreteChannels (out));
        return l;
    };
    EXPECT_TRUE (panner.checkBusesLayoutSupported (layout (1, 8)));
    EXPECT_TRUE (panner.checkBusesLayoutSupported (layout (24, 8)));
    // 17 inputs are refused, and so are 2 outputs, whatever the input count.
    EXPECT_FALSE (panner.checkBusesLayoutSupported (layout (17, 8)));
    EXPECT_FALSE (panner.checkBusesLayoutSupported (layout (2, 2)));
}
