/*
 * Tests a FuMa-to-ACN/SN3D channel converter. It covers the converter's route table, the converted
 * output for each full order, passthrough in every other mode, and routes whose source channel is
 * absent. It also feeds buffers that are longer than prepared, empty, or wider than third order,
 * and checks that no block allocates. Every input channel carries a constant that names it, so
 * each output's value shows which source and which gain reached it.
 */
#include "engine/FormatConverter.h"

#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
constexpr int blockSize = 32;

// One output channel's route: the input channel it reads and the factor it scales that input by.
struct Route
{
    int source;
    float gain;
};

// ACN output k takes FuMa channel source (W X Y Z R S T U V K L M N O P Q) times gain.
const Route fumaTable[] = {
    {0, 1.4142135f},
    {2, 1.0f},
    {3, 1.0f},
    {1, 1.0f},
    {8, 0.8660254f},
    {6, 0.8660254f},
    {4, 1.0f},
    {5, 0.8660254f},
    {7, 0.8660254f},
    {15, 0.7905694f},
    {13, 0.7453560f},
    {11, 0.8432741f},
    {9, 1.0f},
    {10, 0.8432741f},
    {12, 0.7453560f},
    {14, 0.7905694f},
};

// FuMa channel c carries the constant c + 1, so every output names its source.
juce::AudioBuffer<float> numberedChannels (int numChannels, int numSamples = blockSize)
{
    // Values start at 1 rather than 0, so a silenced output cannot pass for a copy of channel 0.
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int channel = 0; channel < numChannels; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), float (channel + 1), numSamples);
    return buffer;
}

std::unique_ptr<FormatConverter> makeConverter (int mode, int preparedBlockSize = blockSize)
{
    auto converter = std::make_unique<FormatConverter>();
    converter->setMode (mode);
    // The rate is fixed at 48 kHz. The prepared block size may be smaller than later buffers,
    // which the odd-block test relies on.
    converter->prepareToPlay (48000.0, preparedBlockSize);
    return converter;
}

void expectChannel (const juce::AudioBuffer<float>& buffer, int channel, float value)
{
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        ASSERT_NEAR (buffer.getSample (channel, i), value, 1e-6f) << "channel " << channel << ", sample " << i;
}
} // namespace

TEST (FormatConverter, FumaRoutesFollowTheTable)
{
    const auto routes = FormatConverter::getChannelRouting (FormatConverter::fumaToAcnSn3d);
    ASSERT_EQ (routes.size(), 16);
    for (int k = 0; k < 16; ++k)
    {
        EXPECT_EQ (routes[k].sourceChannel, fumaTable[k].source) << "ACN " << k;
        EXPECT_NEAR (routes[k].gain, fumaTable[k].gain, 1e-7f) << "ACN " << k;
    }

    // Only the FuMa mode has routes. Modes 0, 1, 3 and -1 all give an empty list, which is why
    // they pass audio through unchanged.
    for (const int mode : {0, 1, 3, -1})
        EXPECT_TRUE (FormatConverter::getChannelRouting (mode).isEmpty()) << mode;
}

TEST (FormatConverter, ConvertsEveryFullFumaOrder)
{
    // First order W X Y Z = 1 2 3 4 becomes ACN 1.4142135, 3, 4, 2; the higher orders use their full table.
    for (const int numChannels : {4, 9, 16})
    {
        SCOPED_TRACE (numChannels);
        auto converter = makeConverter (FormatConverter::fumaToAcnSn3d);
        auto buffer = numberedChannels (numChannels);
        juce::MidiBuffer midi;
        converter->processBlock (buffer, midi);
        for (int k = 0; k < numChannels; ++k)
            expectChannel (buffer, k, float (fumaTable[k].source + 1) * fumaTable[k].gain);
    }
}

TEST (FormatConverter, OtherModesPassEveryChannelUnchanged)
{
    for (const int mode : {0, 1, 3})
    {
        auto converter = makeConverter (mode);
        auto buffer = numberedChannels (16);
        juce::MidiBuffer midi;
        converter->processBlock (buffer, midi);
        for (int channel = 0; channel < 16; ++channel)
            expectChannel (buffer, channel, float (channel + 1));
    }
}

TEST (FormatConverter, ARouteWhoseSourceIsMissingLeavesItsChannelAlone)
{
    // Six channels: ACN 4 and 5 would read FuMa V (8) and T (6), which the buffer lacks.
    auto converter = makeConverter (FormatConverter::fumaToAcnSn3d);
    auto buffer = numberedChannels (6);
    juce::MidiBuffer midi;
    converter->processBlock (buffer, midi);
    for (int k = 0; k < 4; ++k)
        expectChannel (buffer, k, float (fumaTable[k].source + 1) * fumaTable[k].gain);
    // With only six channels present, ACN 4 and 5 cannot read their sources (channels 8 and 6), so
    // they keep their own inputs of 5 and 6.
    expectChannel (buffer, 4, 5.0f);
    expectChannel (buffer, 5, 6.0f);

    // A hand-made route list can name anything.
    const juce::Array<ChannelRoute> routes{
        ChannelRoute{1, 2.0f}, ChannelRoute{-1, 1.0f}, ChannelRoute{40, 1.0f}, ChannelRoute{0, 0.5f}};
    auto other = numberedChannels (4);
    // Channel 0 reads input 1 (value 2) times 2, giving 4. Sources -1 and 40 are out of range, so
    // channels 1 and 2 keep 2 and 3. Channel 3 reads input 0 times 0.5 and gets 0.5, not 4 × 0.5:
    // routes read the original inputs, not outputs already rewritten.
    converter->applyChannelRouting (other, routes);
    expectChannel (other, 0, 4.0f);
    expectChannel (other, 1, 2.0f);
    expectChannel (other, 2, 3.0f);
    expectChannel (other, 3, 0.5f);
}

TEST (FormatConverter, OddBlocksAreSafeAndFullyConverted)
{
    // The converter is prepared for 16 samples and then handed 50, so it must convert a block
    // longer than the one it was prepared for.
    auto converter = makeConverter (FormatConverter::fumaToAcnSn3d, 16);
    juce::MidiBuffer midi;

    auto longBuffer = numberedChannels (4, 50);
    converter->processBlock (longBuffer, midi);
    for (int k = 0; k < 4; ++k)
        expectChannel (longBuffer, k, float (fumaTable[k].source + 1) * fumaTable[k].gain);

    juce::AudioBuffer<float> empty (4, 0);
    // A zero-sample block only has to return without touching memory it does not have.
    converter->processBlock (empty, midi);

    // Wider than third order: the channels above 15 have no route and keep their input.
    auto wide = numberedChannels (20);
    converter->processBlock (wide, midi);
    // Channel 0 is W (1) times 1.4142135. Channel 19 has no route and stays 20.
    expectChannel (wide, 0, 1.4142135f);
    expectChannel (wide, 19, 20.0f);
}

TEST (FormatConverter, NoAllocationPerBlock)
{
    auto converter = makeConverter (FormatConverter::fumaToAcnSn3d);
    auto buffer = numberedChannels (16);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
    {
        // The counter is scoped to one block and starts with the first call, so even a lazy
        // first-block allocation would fail the test.
        ScopedAllocationCounter allocations;
        converter->processBlock (buffer, midi);
        EXPECT_EQ (allocations.getCount(), 0u) << "block " << block;
    }
}
