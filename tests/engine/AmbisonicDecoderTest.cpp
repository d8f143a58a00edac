/*
 * Tests AmbisonicDecoder, which turns ambisonic input channels into loudspeaker feeds. It uses a
 * table picked by output configuration and matrix set, restricted to the rows of the current
 * order. The fixture builds each decoder on the ApvtsManager of a real processor, so parameters
 * such as the W gain reach it. It sets the buses in a fixed sequence, enabling them, then an
 * ambisonic input of the order and a discrete output of the configuration's width, and prepares
 * last. run fills constant levels and decodes one block in place, so each output is a plain
 * weighted sum of the levels. The tests cover fixed stereo and mono mixes, W gain, configurations
 * without a table, order limits, accepted layouts, a round trip through AmbisonicEncoder,
 * allocation and odd block lengths.
 */
#include "engine/AmbisonicDecoder.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/AmbisonicEncoder.h"
#include "engine/SphericalHarmonics.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Builds a layout of exactly one input bus and one output bus.
Layout makeLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output)
{
    Layout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

/** 64 different ambisonic channel levels. */
std::array<float, 64> someAmbisonics()
{
    // (k * 7) % 13 steps through 0 to 12, so levels run from -0.3 to 0.3; for example k = 2 gives
    // 14 % 13 = 1, then 0.05 - 0.3 = -0.25.
    std::array<float, 64> levels{};
    for (std::size_t k = 0; k < 64; ++k)
        levels[k] = 0.05f * static_cast<float> ((k * 7) % 13) - 0.3f;
    return levels;
}

struct AmbisonicDecoderTest : ::testing::Test
{
    DodarirAudioProcessor owner;
    ApvtsManager& manager = *owner.getApvtsManager();
    juce::MidiBuffer midi;

    void setParameter (const char* id, float value)
    {
        auto* parameter = manager.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    // The std::max keeps at least one output channel when a configuration reports none. The order
    // is set before prepareToPlay so the decoder is prepared at that order.
    std::unique_ptr<AmbisonicDecoder> makeDecoder (int outputConfig, int matrixSet, int order, int blockSize = 64)
    {
        auto decoder = std::make_unique<AmbisonicDecoder> (&manager, outputConfig, matrixSet);
        decoder->enableAllBuses();
        decoder->setBusesLayout (
            makeLayout (ambisonicChannelSet (order),
                        juce::AudioChannelSet::discreteChannels (std::max (1, getNumChannels (outputConfig)))));
        decoder->setOrder (order);
        decoder->prepareToPlay (48000.0, blockSize);
        return decoder;
    }

    /** Constant levels on the first input channels of a 64-channel block; returns the block after decoding. */
    juce::AudioBuffer<float> run (AmbisonicDecoder& decoder, const std::array<float, 64>& levels, int numChannels = 64)
    {
        // The buffer has 64 channels so an order-7 input, (7 + 1)^2 = 64 channels, always fits.
        // Feeds overwrite the first channels in place. With a smaller numChannels the remaining
        // inputs stay zero.
        juce::AudioBuffer<float> buffer (64, 64);
        buffer.clear();
        for (int k = 0; k < numChannels; ++k)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (k), levels[static_cast<std::size_t> (k)], 64);
        decoder.processBlock (buffer, midi);
        return buffer;
    }
};
} // namespace

// Left is 0.5 W + 0.5 times channel 1 and right is 0.5 W - 0.5 times channel 1. This holds for
// orders 1 to 7 and both matrix sets. Every channel above the two feeds must come out exactly
// zero.
TEST_F (AmbisonicDecoderTest, StereoIsHalfWPlusOrMinusHalfTheLeftComponentAtEveryOrder)
{
    const auto levels = someAmbisonics();
    for (int order = 1; order <= 7; ++order)
        for (const auto matrixSet : {0, 1})
        {
            auto decoder = makeDecoder (ChannelConfigId::stereo, matrixSet, order);
            const auto out = run (*decoder, levels);
            EXPECT_FLOAT_EQ (out.getSample (0, 3), 0.5f * levels[0] + 0.5f * levels[1]) << order;
            EXPECT_FLOAT_EQ (out.getSample (1, 3), 0.5f * levels[0] - 0.5f * levels[1]) << order;
            for (int c = 2; c < 64; ++c)
                EXPECT_EQ (out.getMagnitude (c, 0, 64), 0.0f) << c;
        }
}

// Mono copies W unchanged at the first and last sample, and clears everything else.
TEST_F (AmbisonicDecoderTest, MonoIsW)
{
    const auto levels = someAmbisonics();
    auto decoder = makeDecoder (ChannelConfigId::monoOutput, 1, 3);
    const auto out = run (*decoder, levels);
    EXPECT_FLOAT_EQ (out.getSample (0, 0), levels[0]);
    EXPECT_FLOAT_EQ (out.getSample (0, 63), levels[0]);
    for (int c = 1; c < 64; ++c)
        EXPECT_EQ (out.getMagnitude (c, 0, 64), 0.0f) << c;
}

// -3 dB is 10^(-3/20) = 10^-0.15, about 0.708, and applies only to the W term. The check at sample
// 0 rules out any ramp from the earlier 0 dB block.
TEST_F (AmbisonicDecoderTest, WChannelGainScalesOnlyWFromTheFirstSample)
{
    const auto levels = someAmbisonics();
    auto decoder = makeDecoder (ChannelConfigId::stereo, 1, 1);
    run (*decoder, levels); // at 0 dB

    setParameter (ParameterIds::wChannelGain, -3.0f);
    const auto g = std::pow (10.0f, -0.15f);
    const auto out = run (*decoder, levels);
    for (const auto sample : {0, 1, 63})
    {
        EXPECT_NEAR (out.getSample (0, sample), 0.5f * g * levels[0] + 0.5f * levels[1], 1e-6) << sample;
        EXPECT_NEAR (out.getSample (1, sample), 0.5f * g * levels[0] - 0.5f * levels[1], 1e-6) << sample;
    }
}

// These configuration IDs have an empty matrix view, and the decoder must clear all 64 channels
// rather than pass the input through.
TEST_F (AmbisonicDecoderTest, ConfigurationsWithoutATableAreSilent)
{
    const auto levels = someAmbisonics();
    for (const auto id : {5, 6, 7, 2, 51})
    {
        auto decoder = makeDecoder (id, 1, 3);
        EXPECT_TRUE (decoder->getMatrixView().isEmpty()) << id;
        const auto out = run (*decoder, levels);
        EXPECT_EQ (out.getMagnitude (0, 64), 0.0f) << id;
    }
}

// Configuration 30 has 11 outputs. Both matrix sets must feed every one of them audibly except
// channel 3, which must stay exactly silent.
TEST_F (AmbisonicDecoderTest, BothSetsFeedAllElevenLoudspeakersOfFivePointOnePointFive)
{
    const auto levels = someAmbisonics();
    for (const auto matrixSet : {0, 1})
    {
        auto decoder = makeDecoder (30, matrixSet, 3);
        const auto out = run (*decoder, levels);
        for (int s = 0; s < 11; ++s)
        {
            if (s == 3) // the low-frequency loudspeaker
                EXPECT_EQ (out.getMagnitude (s, 0, 64), 0.0f);
            else
                EXPECT_GT (out.getMagnitude (s, 0, 64), 1e-4f) << "set " << matrixSet << " speaker " << s;
        }
    }
}

// Changing the order keeps the same table pointer and only changes how much of it is used. Order 1
// uses 4 channels, order 3 uses (3 + 1)^2 = 16 across 12 speakers, and order 12 is cut to 7 with
// 64 channels.
TEST_F (AmbisonicDecoderTest, OrderSelectsTheRowsInUseOfTheSameTable)
{
    auto decoder = makeDecoder (26, 1, 1);
    const auto* table = decoder->getMatrixView().matrix;
    EXPECT_EQ (decoder->getMatrixView().numAmbisonicChannels, 4u);
    decoder->setOrder (3);
    EXPECT_EQ (decoder->getMatrixView().matrix, table);
    EXPECT_EQ (decoder->getMatrixView().numSpeakers, 12u);
    EXPECT_EQ (decoder->getMatrixView().numAmbisonicChannels, 16u);
    decoder->setOrder (12);
    EXPECT_EQ (decoder->getOrder(), 7);
    EXPECT_EQ (decoder->getMatrixView().numAmbisonicChannels, 64u);
}

// Zeroing inputs 4 to 63 must leave all eight feeds bit-identical, so order 1 reads only its (1 +
// 1)^2 = 4 inputs.
TEST_F (AmbisonicDecoderTest, InputChannelsAboveTheOrderAreIgnored)
{
    auto levels = someAmbisonics();
    auto decoder = makeDecoder (22, 1, 1);
    const auto full = run (*decoder, levels);
    for (std::size_t k = 4; k < 64; ++k)
        levels[k] = 0.0f;
    const auto firstOrderOnly = run (*decoder, levels);
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ (full.getSample (s, 7), firstOrderOnly.getSample (s, 7)) << s;
}

// Any ambisonic input of order 1 or more is accepted whatever the output. A stereo input, or an
// order-0 ambisonic input, is rejected.
TEST_F (AmbisonicDecoderTest, AcceptsAmbisonicInputToAnyOutput)
{
    AmbisonicDecoder decoder (&manager, 3, 1);
    EXPECT_EQ (decoder.getName(), "AmbisonicDecoder");
    EXPECT_TRUE (decoder.isBusesLayoutSupported (
        makeLayout (juce::AudioChannelSet::ambisonic (1), juce::AudioChannelSet::mono())));
    EXPECT_TRUE (decoder.isBusesLayoutSupported (
        makeLayout (ambisonicChannelSet (7), juce::AudioChannelSet::discreteChannels (24))));
    EXPECT_FALSE (
        decoder.isBusesLayoutSupported (makeLayout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    EXPECT_FALSE (decoder.isBusesLayoutSupported (
        makeLayout (juce::AudioChannelSet::ambisonic (0), juce::AudioChannelSet::stereo())));
}

TEST_F (AmbisonicDecoderTest, CubeRoundTripThroughTheComputedTableKeepsTheFirstOrderField)
{
    // The cube's corners integrate products of first-order harmonics exactly, so encoding the
    // decoded feeds again gives the field back, scaled by sqrt(8 / (4 pi)).
    const std::array<float, 8> corners{0.9f, -0.3f, 0.25f, 0.6f, -0.45f, 0.1f, 0.7f, -0.8f};
    // Each call builds a fresh order-1 encoder from the eight cube corners, so the two encodings
    // share no state.
    const auto encode = [this] (const std::array<float, 8>& levels)
    {
        AmbisonicEncoder encoder;
        encoder.enableAllBuses();
        encoder.setBusesLayout (
            makeLayout (juce::AudioChannelSet::discreteChannels (8), juce::AudioChannelSet::ambisonic (1)));
        encoder.prepareToPlay (48000.0, 64);
        juce::AudioBuffer<float> buffer (8, 64);
        for (int i = 0; i < 8; ++i)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (i), levels[static_cast<std::size_t> (i)], 64);
        encoder.processBlock (buffer, midi);
        return buffer;
    };

    // Only the first four channels of the field are kept; the rest of firstOrder stays zero, and
    // run fills just those four inputs.
    const auto field = encode (corners);
    std::array<float, 64> firstOrder{};
    for (int k = 0; k < 4; ++k)
        firstOrder[static_cast<std::size_t> (k)] = field.getSample (k, 0);

    auto decoder = makeDecoder (ChannelConfigId::cube, 0, 1);
    const auto feeds = run (*decoder, firstOrder, 4);
    std::array<float, 8> feedLevels{};
    for (int s = 0; s < 8; ++s)
        feedLevels[static_cast<std::size_t> (s)] = feeds.getSample (s, 0);

    const auto again = encode (feedLevels);
    // sqrt(8 / (4 pi)) is about 0.798.
    const auto scale = std::sqrt (8.0 / (4.0 * juce::MathConstants<double>::pi));
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR (again.getSample (k, 0), scale * firstOrder[static_cast<std::size_t> (k)], 2e-4) << k;
}

TEST_F (AmbisonicDecoderTest, DecodingAndOrderChangesDoNotAllocate)
{
    // Configuration 47 at order 7 with 256-sample blocks is the largest case here. The order
    // cycles 0 to 7 so each block also changes the rows in use, and the counter spans both
    // setOrder and processBlock.
    auto decoder = makeDecoder (47, 1, 7, 256);
    juce::AudioBuffer<float> buffer (64, 256);
    buffer.clear();

    const ScopedAllocationCounter allocations;
    for (int block = 0; block < 16; ++block)
    {
        decoder->setOrder (block % 8);
        decoder->processBlock (buffer, midi);
    }
    EXPECT_EQ (allocations.getCount(), 0u);
}

TEST_F (AmbisonicDecoderTest, OddBlocksGiveDefinedResults)
{
    // Prepared for 32 samples, then fed an empty block and a 50-sample block.
    auto decoder = makeDecoder (ChannelConfigId::stereo, 1, 1, 32);
    juce::AudioBuffer<float> empty (64, 0);
    decoder->processBlock (empty, midi);

    juce::AudioBuffer<float> longer (64, 50);
    longer.clear();
    juce::FloatVectorOperations::fill (longer.getWritePointer (0), 1.0f, 50);
    decoder->processBlock (longer, midi);
    // Sample 31 is 0.5 W with W = 1 and channel 1 zero. Samples 32 to 49 lie past the prepared
    // length and must come out zero.
    EXPECT_FLOAT_EQ (longer.getSample (0, 31), 0.5f);
    EXPECT_EQ (longer.getMagnitude (0, 32, 18), 0.0f);
}
