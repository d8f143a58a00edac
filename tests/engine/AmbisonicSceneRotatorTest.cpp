/*
 * Tests the scene rotator, which reads yaw, pitch and roll from the parameter manager and rotates
 * the ambisonic channels of each block in place. A fixture owns a plugin processor for its
 * parameter tree, sets the angles through the parameters, and builds rotators with a layout of at
 * least four channels per side before preparing them. Plane waves built from reference harmonics
 * go in. The output is checked against the harmonics of the direction turned by the angles as read
 * back from the parameters. Further tests cover layouts, block lengths, channel counts, unprepared
 * and non-ambisonic rotators, and allocation on the audio thread.
 */
#include "engine/AmbisonicSceneRotator.h"

#include "ReferenceHarmonics.h"
#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
constexpr int blockSize = 64;

struct SceneRotatorFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();

    // Each angle goes through convertTo0to1 and setValueNotifyingHost, the same path a host change
    // takes.
    void setAngles (float yaw, float pitch, float roll)
    {
        const std::pair<const char*, float> values[] = {
            {ParameterIds::yaw, yaw}, {ParameterIds::pitch, pitch}, {ParameterIds::roll, roll}};
        for (auto [id, value] : values)
        {
            auto* parameter = manager.getParameterTree().getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        }
    }

    // The angles as the rotator reads them back, after the parameters' own rounding.
    reference::Direction rotated (reference::Direction d)
    {
        return reference::rotate (d,
                                  manager.getValue (ParameterIds::yaw),
                                  manager.getValue (ParameterIds::pitch),
                                  manager.getValue (ParameterIds::roll));
    }

    std::unique_ptr<AmbisonicSceneRotator>
    makeRotator (int inputConfig, int outputConfig, int preparedBlockSize = blockSize)
    {
        auto rotator = std::make_unique<AmbisonicSceneRotator> (&manager, inputConfig, outputConfig);
        rotator->enableAllBuses();
        juce::AudioProcessor::BusesLayout layout;
        // An order below 1 still gets four channels. A loudspeaker configuration reports order -1,
        // which would give (0)^2 = 0 channels, and the layout check tested below rejects fewer
        // than four on either side.
        const auto channelsOf = [] (int order) { return juce::jmax (4, (order + 1) * (order + 1)); };
        layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (channelsOf (rotator->getInputOrder())));
        layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (channelsOf (rotator->getOutputOrder())));
        // A rejected layout is recorded as a failure, but the rotator is still prepared and
        // returned.
        EXPECT_TRUE (rotator->setBusesLayout (layout));
        rotator->prepareToPlay (48000.0, preparedBlockSize);
        return rotator;
    }

    // Each channel holds the constant value of its harmonic for d, so every sample in a channel is
    // the same; numChannels must not exceed the 64 harmonics.
    static juce::AudioBuffer<float> planeWave (reference::Direction d, int numChannels, int numSamples = blockSize)
    {
        const auto y = reference::harmonics (d);
        juce::AudioBuffer<float> buffer (numChannels, numSamples);
        for (int channel = 0; channel < numChannels; ++channel)
            juce::FloatVectorOperations::fill (
                buffer.getWritePointer (channel), float (y[size_t (channel)]), numSamples);
        return buffer;
    }

    // Every channel the buffer has is compared with the harmonics of d; a tolerance of 0 demands
    // the values bit for bit.
    static void
    expectPlaneWave (const juce::AudioBuffer<float>& buffer, reference::Direction d, double tolerance = 1e-3)
    {
        const auto y = reference::harmonics (d);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                ASSERT_NEAR (buffer.getSample (channel, i), float (y[size_t (channel)]), tolerance)
                    << "channel " << channel << ", sample " << i;
    }

    juce::MidiBuffer midi;
};
} // namespace

TEST_F (SceneRotatorFixture, OrdersComeFromTheConfigurations)
{
    const struct
    {
        // An order of -1 marks a configuration that is not ambisonic. Input and output orders are
        // taken independently, so 51 -> 53 gives 1 and 3.
        int input, output, inputOrder, outputOrder;
    } cases[] = {
        {51, 53, 1, 3},
        {53, 51, 3, 1},
        {57, 57, 7, 7},
        {48, 4, 1, 1},
        {50, 3, 3, 3},
        {55, 22, 5, 5},
        {2, 4, -1, -1},
    };
    for (const auto& c : cases)
    {
        AmbisonicSceneRotator rotator (&manager, c.input, c.output);
        EXPECT_EQ (rotator.getInputOrder(), c.inputOrder) << c.input << " -> " << c.output;
        EXPECT_EQ (rotator.getOutputOrder(), c.outputOrder) << c.input << " -> " << c.output;
    }

    // The parameters of this edition name loudspeaker configurations only.
    AmbisonicSceneRotator fromParameters (&manager);
    EXPECT_EQ (fromParameters.getInputOrder(), -1);
}

TEST_F (SceneRotatorFixture, LayoutsNeedFourChannelsOnEachSide)
{
    const struct
    {
        int inputs, outputs;
        bool supported;
    } cases[] = {{4, 4, true}, {16, 4, true}, {4, 64, true}, {3, 4, false}, {4, 2, false}, {0, 4, false}};

    AmbisonicSceneRotator rotator (&manager, 53, 53);
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.inputs > 0)
            layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (c.inputs));
        layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (c.outputs));
        EXPECT_EQ (rotator.isBusesLayoutSupported (layout), c.supported) << c.inputs << " -> " << c.outputs;
    }
}

TEST_F (SceneRotatorFixture, ZeroAnglesPassTheSceneUnchanged)
{
    setAngles (0.0f, 0.0f, 0.0f);
    auto rotator = makeRotator (57, 57);
    juce::AudioBuffer<float> buffer (64, blockSize);
    // Seeded so that a failure repeats, with values in [-1, 1) on all 64 channels of order 7.
    juce::Random random (7);
    for (int channel = 0; channel < 64; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);
    // The copy is taken before processing because processBlock works in place.
    juce::AudioBuffer<float> input (buffer);

    rotator->processBlock (buffer, midi);
    for (int channel = 0; channel < 64; ++channel)
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (buffer.getSample (channel, i), input.getSample (channel, i), 1e-6f) << channel << ", " << i;
}

TEST_F (SceneRotatorFixture, QuarterYawTurnsAFrontPlaneWaveToTheRight)
{
    // At order 3, all 16 channels must match the right-hand wave, not only the first four.
    setAngles (juce::MathConstants<float>::halfPi, 0.0f, 0.0f);
    auto rotator = makeRotator (53, 53);
    auto buffer = planeWave ({1.0, 0.0, 0.0}, 16);
    rotator->processBlock (buffer, midi);
    expectPlaneWave (buffer, {0.0, -1.0, 0.0});
}

TEST_F (SceneRotatorFixture, EveryChannelOfEveryOrderFollowsTheRotatedDirection)
{
    // Orders 4 to 7 included: the matrix reaches every channel the layouts can carry.
    const reference::Direction direction = reference::normalised ({0.6, -0.48, 0.64});
    for (const int config : {51, 52, 53, 54, 55, 56, 57})
    {
        setAngles (-2.1f, 1.2f, -0.4f);
        auto rotator = makeRotator (config, config);
        // The channel count comes from the prepared layout: 16 for 53 and 64 for 57.
        const int numChannels = rotator->getTotalNumOutputChannels();
        auto buffer = planeWave (direction, numChannels);
        const auto w = buffer.getSample (0, 0);

        rotator->processBlock (buffer, midi);
        SCOPED_TRACE (config);
        expectPlaneWave (buffer, rotated (direction));
        // W must come out exactly as it went in, since its matrix entry is 1. The last sample is
        // checked so the whole block is covered.
        EXPECT_EQ (buffer.getSample (0, blockSize - 1), w);
    }
}

TEST_F (SceneRotatorFixture, AnAngleChangeTakesEffectAtTheNextBlock)
{
    setAngles (0.0f, 0.0f, 0.0f);
    auto rotator = makeRotator (53, 53);
    const reference::Direction front{1.0, 0.0, 0.0};
    auto buffer = planeWave (front, 16);
    rotator->processBlock (buffer, midi);
    expectPlaneWave (buffer, front);

    // The new angles must apply in full from the first block after the change, with no ramp from
    // the old matrix; both blocks must match the rotated direction.
    setAngles (0.3f, 0.5f, 0.7f);
    for (int block = 0; block < 2; ++block)
    {
        buffer = planeWave (front, 16);
        rotator->processBlock (buffer, midi);
        expectPlaneWave (buffer, rotated (front));
    }
}

TEST_F (SceneRotatorFixture, HigherInputThanOutputOrderRotatesTheOutputChannels)
{
    setAngles (1.7f, -2.9f, 2.2f);
    auto rotator = makeRotator (53, 51); // 16 channels in, 4 out: the graph hands it 16
    const reference::Direction direction = reference::normalised ({-0.36, 0.48, -0.8});
    auto buffer = planeWave (direction, 16);
    rotator->processBlock (buffer, midi);

    // A view on the first four channels only, since the output order is 1; the other twelve are
    // passed in without being checked.
    juce::AudioBuffer<float> firstOrder (buffer.getArrayOfWritePointers(), 4, blockSize);
    expectPlaneWave (firstOrder, rotated (direction));
}

TEST_F (SceneRotatorFixture, OddBlocksAndBuffersAreSafe)
{
    setAngles (0.3f, 0.5f, 0.7f);
    auto rotator = makeRotator (53, 53, 32);
    const reference::Direction front{1.0, 0.0, 0.0};

    // Longer than announced: every sample is still rotated.
    auto longBuffer = planeWave (front, 16, 100);
    rotator->processBlock (longBuffer, midi);
    expectPlaneWave (longBuffer, rotated (front));

    juce::AudioBuffer<float> empty (16, 0);
    // An empty block must go through without touching anything.
    rotator->processBlock (empty, midi);

    // Fewer channels than the layout: only those that exist are touched.
    auto narrow = planeWave (front, 6);
    rotator->processBlock (narrow, midi);
    // With six channels against a 16-channel layout, band 1 is complete and checked, while band 2
    // is cut short after two channels.
    juce::AudioBuffer<float> firstOrder (narrow.getArrayOfWritePointers(), 4, blockSize);
    expectPlaneWave (firstOrder, rotated (front));

    // Not prepared, or built for loudspeaker configurations: the block passes unchanged.
    AmbisonicSceneRotator unprepared (&manager, 53, 53);
    auto untouched = planeWave (front, 16);
    unprepared.processBlock (untouched, midi);
    // A tolerance of 0 means an unprepared rotator leaves every sample bit for bit.
    expectPlaneWave (untouched, front, 0.0);

    // Configurations 2 and 4 give order -1, so there is nothing ambisonic to rotate.
    auto loudspeakers = makeRotator (2, 4);
    auto notRotated = planeWave (front, 4);
    loudspeakers->processBlock (notRotated, midi);
    expectPlaneWave (notRotated, front, 0.0);
}

TEST_F (SceneRotatorFixture, NoAllocationPerBlock)
{
    setAngles (0.3f, 0.5f, 0.7f);
    auto rotator = makeRotator (57, 57);
    juce::AudioBuffer<float> buffer (64, blockSize);
    buffer.clear();

    for (int block = 0; block < 4; ++block)
    {
        // Every other block the angles move, so the matrix is rebuilt on the audio thread too.
        if (block % 2 == 1)
            setAngles (0.1f * float (block), -0.2f, 0.4f);
        // Counts only allocations made while it is alive, so setAngles above is not measured, only
        // processBlock.
        ScopedAllocationCounter allocations;
        rotator->processBlock (buffer, midi);
        EXPECT_EQ (allocations.getCount(), 0u) << "block " << block;
    }
}
