/*
 * Tests AmbisonicEncoder, which takes eight discrete inputs placed at the corners of the cube
 * configuration. Each ambisonic channel is expected to be the sum of every corner's level times
 * that channel's spherical harmonic at the corner. Encoder wraps a processor that already has its
 * layout and is prepared, and run encodes constant corner levels in place. expectedChannel
 * recomputes the same sums from the speaker positions, so all order checks compare against one
 * reference. The tests cover accepted layouts, a single corner, every order up to 7, lowering,
 * raising and clamping the order, odd and unprepared blocks, and allocation.
 */
#include "engine/AmbisonicEncoder.h"

#include "core/ChannelConfigs.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/SphericalHarmonics.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

Layout makeLayout (int inputs, const juce::AudioChannelSet& output)
{
    Layout layout;
    layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (inputs));
    layout.outputBuses.add (output);
    return layout;
}

struct Encoder
{
    AmbisonicEncoder processor;
    juce::MidiBuffer midi;

    // The layout result is checked so a rejected layout fails here instead of letting later checks
    // run on a half-set processor.
    explicit Encoder (const juce::AudioChannelSet& output, int blockSize = 64)
    {
        processor.enableAllBuses();
        EXPECT_TRUE (processor.setBusesLayout (makeLayout (8, output)));
        processor.prepareToPlay (48000.0, blockSize);
    }

    /** Constant levels on the eight corners; returns the block after encoding. */
    juce::AudioBuffer<float> run (const std::array<float, 8>& corners, int numSamples = 64)
    {
        // The buffer is as wide as the wider side. For example, 8 inputs into order 1's 4 outputs
        // gives 8 channels, and into order 7's 64 outputs gives 64.
        juce::AudioBuffer<float> buffer (
            std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), numSamples);
        buffer.clear();
        for (int i = 0; i < 8; ++i)
            juce::FloatVectorOperations::fill (
                buffer.getWritePointer (i), corners[static_cast<std::size_t> (i)], numSamples);
        processor.processBlock (buffer, midi);
        return buffer;
    }
};

const std::array<float, 8> someCorners{0.9f, -0.3f, 0.25f, 0.6f, -0.45f, 0.1f, 0.7f, -0.8f};

/** Expected channel k: the sum over the corners of level x Y_k(corner). */
double expectedChannel (const std::array<float, 8>& corners, int k)
{
    const auto positions = getSpeakerPositions (ChannelConfigId::cube);
    double sum = 0.0;
    for (std::size_t i = 0; i < 8; ++i)
    {
        // The speaker position is passed as (-y, x, z), and the result is indexed by channel k, up
        // to 64 values for order 7.
        const auto y = evaluateSphericalHarmonics7 (-positions[i].y, positions[i].x, positions[i].z);
        sum += corners[i] * y[static_cast<std::size_t> (k)];
    }
    return sum;
}

bool isSilent (const juce::AudioBuffer<float>& buffer, int channel)
{
    // Silent means every sample is exactly zero, not merely small.
    return buffer.getMagnitude (channel, 0, buffer.getNumSamples()) == 0.0f;
}
} // namespace

// Exactly eight inputs are required. Any ambisonic output is accepted, including discrete widths
// of 49 = (6 + 1)^2 and 64 = (7 + 1)^2. Seven or nine inputs, or a stereo output, are rejected.
TEST (AmbisonicEncoder, AcceptsEightCornersToAnyAmbisonicOutput)
{
    struct Case
    {
        int inputs;
        juce::AudioChannelSet output;
        bool accepted;
    };
    const Case cases[] = {
        {8, juce::AudioChannelSet::ambisonic (0), true},
        {8, juce::AudioChannelSet::ambisonic (1), true},
        {8, juce::AudioChannelSet::ambisonic (5), true},
        {8, juce::AudioChannelSet::discreteChannels (49), true},
        {8, juce::AudioChannelSet::discreteChannels (64), true},
        {7, juce::AudioChannelSet::ambisonic (1), false},
        {9, juce::AudioChannelSet::ambisonic (1), false},
        {8, juce::AudioChannelSet::stereo(), false},
    };
    for (const auto& c : cases)
    {
        AmbisonicEncoder encoder;
        encoder.enableAllBuses();
        EXPECT_EQ (encoder.setBusesLayout (makeLayout (c.inputs, c.output)), c.accepted)
            << c.inputs << " in, " << c.output.getDescription();
    }
    EXPECT_EQ (AmbisonicEncoder().getName(), "AmbisonicEncoder");
}

TEST (AmbisonicEncoder, EachCornerIsEncodedInItsOwnDirection)
{
    // Cube channel 1 is bottom front right: right (negative left), down, front.
    Encoder encoder (juce::AudioChannelSet::ambisonic (1));
    const auto out = encoder.run ({0, 1, 0, 0, 0, 0, 0, 0});
    // 0.28209479 is 1 / (2 sqrt pi), the W value for any direction. Each first-order channel is
    // sqrt(3 / (4 pi)) times a corner component of magnitude 1 / sqrt 3, which gives the same
    // magnitude.
    EXPECT_FLOAT_EQ (out.getSample (0, 10), 0.28209479f);
    EXPECT_NEAR (out.getSample (1, 10), -0.2820948, 2e-4);
    EXPECT_NEAR (out.getSample (2, 10), -0.2820948, 2e-4);
    EXPECT_NEAR (out.getSample (3, 10), 0.2820948, 2e-4);
}

TEST (AmbisonicEncoder, EveryChannelOfEveryOrderIsTheSumOfTheCornersHarmonics)
{
    const juce::AudioChannelSet outputs[] = {juce::AudioChannelSet::ambisonic (0),
                                             juce::AudioChannelSet::ambisonic (1),
                                             juce::AudioChannelSet::ambisonic (3),
                                             juce::AudioChannelSet::ambisonic (5),
                                             ambisonicChannelSet (6),
                                             ambisonicChannelSet (7)};
    for (const auto& output : outputs)
    {
        Encoder encoder (output);
        const auto out = encoder.run (someCorners);
        // Channel count is max(8, output width), so orders 0 and 1 leave extra channels that must
        // stay silent.
        ASSERT_EQ (out.getNumChannels(), std::max (8, output.size()));
        for (int k = 0; k < output.size(); ++k)
            for (const auto sample : {0, 63})
                EXPECT_NEAR (out.getSample (k, sample), expectedChannel (someCorners, k), 1e-5)
                    << output.size() << " channels, channel " << k;
        for (int k = output.size(); k < out.getNumChannels(); ++k)
            EXPECT_TRUE (isSilent (out, k)) << k;
    }
}

TEST (AmbisonicEncoder, LoweredOrderSilencesTheChannelsAboveIt)
{
    // With order 2 inside an order-5 layout, the first (2 + 1)^2 = 9 channels are encoded and
    // channels 9 to 35 must be cleared.
    Encoder encoder (juce::AudioChannelSet::ambisonic (5));
    encoder.processor.setOrder (2);
    const auto out = encoder.run (someCorners);
    for (int k = 0; k < 36; ++k)
    {
        if (k < 9)
            EXPECT_NEAR (out.getSample (k, 5), expectedChannel (someCorners, k), 1e-5) << k;
        else
            EXPECT_TRUE (isSilent (out, k)) << k;
    }
}

TEST (AmbisonicEncoder, RaisedOrderTakesEffectWithoutANewPrepare)
{
    Encoder encoder (ambisonicChannelSet (7));
    encoder.processor.setOrder (2);
    // This second prepare runs while the order is 2. Raising the order later must still fill all
    // 64 channels without another prepare.
    encoder.processor.prepareToPlay (48000.0, 64); // prepared while the order is 2
    encoder.run (someCorners);

    encoder.processor.setOrder (7);
    const auto out = encoder.run (someCorners);
    for (int k = 0; k < 64; ++k)
        EXPECT_NEAR (out.getSample (k, 5), expectedChannel (someCorners, k), 1e-5) << k;
}

TEST (AmbisonicEncoder, OrderStaysWithinTheLayoutsOrder)
{
    // setOrder clamps to the range 0 to the layout's order, so 6 becomes 3 and -2 becomes 0. At
    // order 0 only W is written.
    Encoder encoder (juce::AudioChannelSet::ambisonic (3));
    encoder.processor.setOrder (6);
    EXPECT_EQ (encoder.processor.getOrder(), 3);
    encoder.processor.setOrder (-2);
    EXPECT_EQ (encoder.processor.getOrder(), 0);
    const auto out = encoder.run (someCorners);
    EXPECT_NEAR (out.getSample (0, 0), expectedChannel (someCorners, 0), 1e-6);
    for (int k = 1; k < 16; ++k)
        EXPECT_TRUE (isSilent (out, k)) << k;
}

TEST (AmbisonicEncoder, OddBlocksGiveDefinedResults)
{
    Encoder encoder (juce::AudioChannelSet::ambisonic (1), 32);

    // Longer than prepared: encoded over the prepared length, silent after it.
    const auto longer = encoder.run (someCorners, 50);
    EXPECT_NEAR (longer.getSample (0, 31), expectedChannel (someCorners, 0), 1e-6);
    EXPECT_EQ (longer.getMagnitude (0, 32, 18), 0.0f);

    juce::AudioBuffer<float> empty (8, 0);
    // A zero-sample block must pass through without any further expectation.
    encoder.processor.processBlock (empty, encoder.midi);

    // Never prepared: silence rather than a crash.
    AmbisonicEncoder unprepared;
    unprepared.enableAllBuses();
    unprepared.setBusesLayout (makeLayout (8, juce::AudioChannelSet::ambisonic (1)));
    juce::AudioBuffer<float> block (8, 16);
    block.clear();
    block.setSample (0, 0, 1.0f);
    // Sample 0 of channel 0 is 1, so an unprepared processor that passed input through would fail
    // the check.
    unprepared.processBlock (block, encoder.midi);
    EXPECT_EQ (block.getMagnitude (0, 16), 0.0f);
}

TEST (AmbisonicEncoder, ProcessingAndOrderChangesDoNotAllocate)
{
    Encoder encoder (ambisonicChannelSet (7), 256);
    juce::AudioBuffer<float> buffer (64, 256);
    buffer.clear();

    // The order cycles 0 to 7 so each block also changes the channels in use, and the counter
    // spans both setOrder and processBlock.
    const ScopedAllocationCounter allocations;
    for (int block = 0; block < 16; ++block)
    {
        encoder.processor.setOrder (block % 8);
        encoder.processor.processBlock (buffer, encoder.midi);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}
