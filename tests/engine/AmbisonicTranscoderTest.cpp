/*
 * Tests the transcoder that takes the eight corner signals of the panner's cube and renders them
 * for a loudspeaker output through ambisonics, at the order set by a parameter. A fixture builds
 * transcoders as the graph factory does and feeds them constant corner gains computed the panner's
 * way. The tests check output levels, left-right symmetry, the W density parameter, independence
 * from the order for mono and stereo, the fade out and in that an order change costs, and
 * allocation. A full-order encoder and decoder chain then serves as the reference that mono and
 * stereo must match bit for bit, and a last test checks what the factory builds.
 */
#include "engine/AmbisonicTranscoder.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/AmbisonicDecoder.h"
#include "engine/AmbisonicEncoder.h"
#include "engine/CubeCornerGains.h"
#include "engine/DecoderMatrices.h"
#include "engine/GraphFactory.h"
#include "engine/GraphInstance.h"
#include "engine/SphericalHarmonics.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
using Corners = std::array<float, 8>;

/** The panner's constant-power cube gains for one source (distance gain 1), in cube channel order. */
Corners cubeGains (double x, double y, double z)
{
    // h is half the side of the cube: t = (p + h) / (2h) below maps [-h, h] onto [0, 1].
    constexpr double h = 0.5773502691896258;
    constexpr double halfPi = 1.5707963267948966;
    double p[3] = {x, y, z};
    const auto largest = std::max ({std::abs (x), std::abs (y), std::abs (z)});
    // A point outside the cube is scaled towards the origin until its largest coordinate lies on a
    // face, so x = 1 becomes (h, 0, 0); points inside are left as they are.
    if (largest > h)
        for (auto& c : p)
            c *= h / largest;

    // Row k gives corner k's side on the x, y and z axes, with 1 for the positive side; corners 2k
    // and 2k + 1 differ only in x.
    const int sides[8][3] = {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 0, 1}};
    Corners gains{};
    for (std::size_t k = 0; k < 8; ++k)
    {
        float gain = 1.0f;
        for (int axis = 0; axis < 3; ++axis)
        {
            const auto t = (p[axis] + h) / (2.0 * h);
            // The positive side takes sin(t pi/2) and the negative side sin((1 - t) pi/2), so the
            // squares of the two sum to 1 on each axis. At the centre, t = 0.5 and each factor is
            // 0.7071, giving every corner 0.3536; at x = h, the negative-x corners get 0.
            gain *= static_cast<float> (sides[k][axis] == 1 ? std::sin (t * halfPi) : std::sin ((1.0 - t) * halfPi));
        }
        gains[k] = gain;
    }
    return gains;
}

// Swapping each even corner with the next flips only the x side, which mirrors the source in x.
Corners mirrored (const Corners& c)
{
    return {c[1], c[0], c[3], c[2], c[5], c[4], c[7], c[6]};
}

struct AmbisonicTranscoderTest : ::testing::Test
{
    static constexpr int blockSize = 64;

    DodarirAudioProcessor owner;
    ApvtsManager& manager = *owner.getApvtsManager();
    juce::MidiBuffer midi;

    void setParameter (const char* id, float value)
    {
        auto* parameter = manager.getParameterTree().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    /** Built as the graph factory builds it: 8 corners in, the configuration's channels out. */
    std::unique_ptr<AmbisonicTranscoder> makeTranscoder (int outputConfig)
    {
        auto transcoder = std::make_unique<AmbisonicTranscoder> (&manager, outputConfig);
        transcoder->enableAllBuses();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (8));
        layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (getNumChannels (outputConfig)));
        EXPECT_TRUE (transcoder->setBusesLayout (layout));
        transcoder->prepareToPlay (48000.0, blockSize);
        return transcoder;
    }

    juce::AudioBuffer<float> run (AmbisonicTranscoder& transcoder, const Corners& corners)
    {
        // At least eight channels, since the corners fill the first eight even when the output has
        // fewer. The rest are cleared, so anything found there came from the transcoder.
        juce::AudioBuffer<float> buffer (std::max (8, transcoder.getTotalNumOutputChannels()), blockSize);
        buffer.clear();
        for (int i = 0; i < 8; ++i)
            juce::FloatVectorOperations::fill (
                buffer.getWritePointer (i), corners[static_cast<std::size_t> (i)], blockSize);
        transcoder.processBlock (buffer, midi);
        return buffer;
    }

    /** The output in steady state at one order, from a transcoder that was built at it. */
    juce::AudioBuffer<float> steadyAt (int order, int outputConfig, const Corners& corners)
    {
        // A transcoder built after the order is set starts at that order, so its first block is
        // not faded and serves as the steady reference.
        setParameter (ParameterIds::transcodingOrder, static_cast<float> (order));
        auto transcoder = makeTranscoder (outputConfig);
        return run (*transcoder, corners);
    }
};

/** Every channel of out is reference times the ramp from startGain to endGain over the block. */
void expectRamp (const juce::AudioBuffer<float>& out,
                 const juce::AudioBuffer<float>& reference,
                 int channels,
                 float startGain,
                 float endGain,
                 const char* what)
{
    const auto n = out.getNumSamples();
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
        {
            // Sample i gets start + (end - start) * i / n, so sample 0 takes the start gain and
            // the last stops one step short of the end: a ramp from 1 to 0 over 64 samples ends at
            // 1/64.
            const auto gain = startGain + (endGain - startGain) * static_cast<float> (i) / static_cast<float> (n);
            ASSERT_NEAR (out.getSample (c, i), gain * reference.getSample (c, i), 1e-6)
                << what << ", channel " << c << ", sample " << i;
        }
}
} // namespace

TEST_F (AmbisonicTranscoderTest, StereoAndMonoLevelsOfThePannedCube)
{
    struct Case
    {
        const char* what;
        int outputConfig;
        double x;
        float expected[2];
    };
    // At the centre every corner is 0.3536; both stereo channels are equal, and mono carries twice
    // one stereo channel. At X = 1 only the positive-x corners sound, and that feeds channel 1
    // alone.
    const Case cases[] = {
        {"stereo, centre", ChannelConfigId::stereo, 0.0, {0.398942f, 0.398942f}},
        {"stereo, X = 1", ChannelConfigId::stereo, 1.0, {0.0f, 0.564190f}},
        {"stereo, X = 0.5", ChannelConfigId::stereo, 0.5, {0.059256f, 0.561069f}},
        {"mono, centre", ChannelConfigId::monoOutput, 0.0, {0.797885f, 0.0f}},
        {"mono, X = 1", ChannelConfigId::monoOutput, 1.0, {0.564190f, 0.0f}},
    };

    for (const auto& c : cases)
    {
        auto transcoder = makeTranscoder (c.outputConfig);
        const auto out = run (*transcoder, cubeGains (c.x, 0.0, 0.0));
        for (int channel = 0; channel < getNumChannels (c.outputConfig); ++channel)
            for (const auto sample : {0, blockSize - 1})
                EXPECT_NEAR (out.getSample (channel, sample), c.expected[channel], 1e-5)
                    << c.what << ", channel " << channel;
        // Channels past the output's count, up to the eight corners, must be zeroed by the
        // transcoder, since the corner input was written there.
        for (int channel = getNumChannels (c.outputConfig); channel < 8; ++channel)
            EXPECT_EQ (out.getMagnitude (channel, 0, blockSize), 0.0f) << c.what;
    }
}

TEST_F (AmbisonicTranscoderTest, DensityBelowZeroDecibelsLowersWOnly)
{
    setParameter (ParameterIds::wChannelGain, -3.0f);
    auto transcoder = makeTranscoder (ChannelConfigId::stereo);
    const auto out = run (*transcoder, cubeGains (0.0, 0.0, 0.0));
    // At the centre only W carries signal, so the -3 dB density scales the whole output: 0.398942
    // times 10^(-0.15) = 0.7079 gives 0.282429.
    EXPECT_NEAR (out.getSample (0, 10), 0.282429f, 1e-5);
    EXPECT_NEAR (out.getSample (1, 10), 0.282429f, 1e-5);

    // Each side also takes the other side's corners, negated: 0.1410 ((1 + g) own - (1 - g) other).
    const Corners leftOnly{1, 0, 1, 0, 1, 0, 1, 0};
    const auto g = std::pow (10.0, -0.15);
    const auto sides = run (*transcoder, leftOnly);
    // With g = 0.7079 and four corners at 1, channel 0 gets 0.1410 * 1.7079 * 4 = 0.9636, and
    // channel 1 gets -0.1410 * 0.2921 * 4 = -0.1648.
    EXPECT_NEAR (sides.getSample (0, 10), 0.14104739588693907 * (1.0 + g) * 4.0, 2e-4);
    EXPECT_NEAR (sides.getSample (1, 10), -0.14104739588693907 * (1.0 - g) * 4.0, 2e-4);
}

TEST_F (AmbisonicTranscoderTest, SteadyMonoAndStereoDoNotDependOnTheTranscodingOrder)
{
    // The source is off every axis, so all bands carry signal; orders 1 to 6 must still give the
    // same mono and stereo as order 7.
    const auto corners = cubeGains (0.4, 1.2, -0.7);
    for (const auto config : {ChannelConfigId::monoOutput, ChannelConfigId::stereo})
    {
        const auto reference = steadyAt (7, config, corners);
        for (int order = 1; order <= 6; ++order)
        {
            const auto out = steadyAt (order, config, corners);
            for (int c = 0; c < getNumChannels (config); ++c)
                EXPECT_NEAR (out.getSample (c, 5), reference.getSample (c, 5), 1e-6) << "order " << order;
        }
    }
}

TEST_F (AmbisonicTranscoderTest, LeftRightMirroredInputMirrorsTheStereoOutput)
{
    // x = 1 and x = -2 lie beyond the cube and are clamped, so the mirror is also checked on a
    // face.
    for (const auto x : {0.3, 1.0, -2.0})
    {
        auto transcoder = makeTranscoder (ChannelConfigId::stereo);
        const auto corners = cubeGains (x, 0.8, 0.2);
        const auto out = run (*transcoder, corners);
        // The same transcoder serves both runs; with no order change, the second block is not
        // faded.
        const auto flipped = run (*transcoder, mirrored (corners));
        EXPECT_NEAR (out.getSample (0, 3), flipped.getSample (1, 3), 1e-6) << x;
        EXPECT_NEAR (out.getSample (1, 3), flipped.getSample (0, 3), 1e-6) << x;
    }
}

TEST_F (AmbisonicTranscoderTest, AnOrderChangeFadesOutOneBlockAndInTheNext)
{
    // "Quad" output, so that each order sounds different.
    const auto corners = cubeGains (0.4, 0.5, -0.2);
    // Fresh transcoders at orders 7 and 3 give the steady outputs that the fades are measured
    // against.
    const auto atSeven = steadyAt (7, 8, corners);
    const auto atThree = steadyAt (3, 8, corners);

    setParameter (ParameterIds::transcodingOrder, 7.0f);
    auto transcoder = makeTranscoder (8);
    expectRamp (run (*transcoder, corners), atSeven, 4, 1.0f, 1.0f, "block 1, not faded");

    setParameter (ParameterIds::transcodingOrder, 3.0f);
    // The fade-out block still renders the old order 7, ramped from 1 to 0; order 3 takes over
    // only with the next block.
    expectRamp (run (*transcoder, corners), atSeven, 4, 1.0f, 0.0f, "block 2, old order fading out");
    expectRamp (run (*transcoder, corners), atThree, 4, 0.0f, 1.0f, "block 3, new order fading in");
    expectRamp (run (*transcoder, corners), atThree, 4, 1.0f, 1.0f, "block 4");
}

TEST_F (AmbisonicTranscoderTest, AChangeDuringTheFadeInFadesOutAgain)
{
    const auto corners = cubeGains (0.4, 0.5, -0.2);
    const auto atThree = steadyAt (3, 8, corners);
    const auto atFive = steadyAt (5, 8, corners);

    setParameter (ParameterIds::transcodingOrder, 7.0f);
    auto transcoder = makeTranscoder (8);
    run (*transcoder, corners);
    setParameter (ParameterIds::transcodingOrder, 3.0f);
    run (*transcoder, corners);
    // Block 2 faded order 7 out. The change to 5 arrives before block 3, which would otherwise
    // have faded order 3 in.
    setParameter (ParameterIds::transcodingOrder, 5.0f);
    // Instead, block 3 renders order 3 ramped from full gain down to 0, and order 5 fades in at
    // block 4.
    expectRamp (run (*transcoder, corners), atThree, 4, 1.0f, 0.0f, "block 3, order 3 fading out");
    expectRamp (run (*transcoder, corners), atFive, 4, 0.0f, 1.0f, "block 4, order 5 fading in");
    expectRamp (run (*transcoder, corners), atFive, 4, 1.0f, 1.0f, "block 5");
}

TEST_F (AmbisonicTranscoderTest, ARaisedOrderIsHeardInFullAfterItsFade)
{
    const auto corners = cubeGains (-0.3, 0.9, 0.4);
    const auto atSeven = steadyAt (7, 8, corners);

    setParameter (ParameterIds::transcodingOrder, 2.0f);
    auto transcoder = makeTranscoder (8); // prepared at order 2
    run (*transcoder, corners);
    setParameter (ParameterIds::transcodingOrder, 7.0f);
    // Blocks 2 and 3 spend the fade out of order 2 and the fade in of 7. From block 4 on, the
    // output must equal that of a transcoder prepared at order 7.
    run (*transcoder, corners);
    run (*transcoder, corners);
    expectRamp (run (*transcoder, corners), atSeven, 4, 1.0f, 1.0f, "order 7 without a new prepare");
}

TEST_F (AmbisonicTranscoderTest, FivePointOnePointFiveFeedsItsTopLoudspeaker)
{
    // The eleventh loudspeaker, straight above, hears a source above and not one below.
    auto transcoder = makeTranscoder (30);
    // z = ±3 lies outside the cube and is clamped onto the top or bottom face.
    const auto above = run (*transcoder, cubeGains (0.0, 0.0, 3.0));
    const auto below = run (*transcoder, cubeGains (0.0, 0.0, -3.0));
    EXPECT_GT (above.getSample (10, 5), 0.01f);
    EXPECT_GT (above.getSample (10, 5), 4.0f * std::abs (below.getSample (10, 5)));
    EXPECT_EQ (above.getMagnitude (3, 0, blockSize), 0.0f); // low-frequency loudspeaker
}

TEST_F (AmbisonicTranscoderTest, LayoutsWithoutATableAreSilent)
{
    auto transcoder = makeTranscoder (5);
    const auto out = run (*transcoder, cubeGains (0.0, 0.0, 0.0));
    // getMagnitude without a channel takes the largest value over every channel, corner inputs
    // included, so the transcoder must clear all of them.
    EXPECT_EQ (out.getMagnitude (0, blockSize), 0.0f);
}

TEST_F (AmbisonicTranscoderTest, BlocksAndOrderChangesDoNotAllocate)
{
    auto transcoder = makeTranscoder (ChannelConfigId::stereo);
    juce::AudioBuffer<float> buffer (8, blockSize);
    buffer.clear();
    // One block runs first, outside any counted scope.
    run (*transcoder, cubeGains (0.0, 0.0, 0.0));

    std::size_t count = 0;
    for (int block = 0; block < 24; ++block)
    {
        // Every third block changes the order to 1 + block % 7, giving 1, 4, 7, 3, 6, 2, 5 and 1,
        // so both fade blocks and steady blocks are counted.
        if (block % 3 == 0)
            setParameter (ParameterIds::transcodingOrder, static_cast<float> (1 + block % 7));
        const ScopedAllocationCounter allocations;
        transcoder->processBlock (buffer, midi);
        count += allocations.getCount();
    }
    EXPECT_EQ (count, 0u);
}

TEST_F (AmbisonicTranscoderTest, EmptyBlockSpendsNoFade)
{
    const auto corners = cubeGains (0.0, 0.0, 0.0);
    const auto reference = steadyAt (7, ChannelConfigId::stereo, corners);
    auto transcoder = makeTranscoder (ChannelConfigId::stereo);
    setParameter (ParameterIds::transcodingOrder, 4.0f);
    juce::AudioBuffer<float> empty (8, 0);
    transcoder->processBlock (empty, midi);
    // The empty block sees the order change but must not use up the fade: the next real block
    // still renders order 7 ramped from 1 to 0.
    expectRamp (run (*transcoder, corners), reference, 2, 1.0f, 0.0f, "fade-out after an empty block");
}

namespace
{
/** Mono and stereo as they were rendered before the encoder left out what their tables do not
    read: all 64 channels of the full order encoded, then decoded with the stored tables. */
class FullOrderChain
{
public:
    // The encoder writes every channel of maxAmbisonicOrder and the decoder reads them all, so
    // nothing is left out between the two.
    FullOrderChain (ApvtsManager& manager, int outputConfig, int blockSize)
        : decoder (&manager, outputConfig, 1)
    {
        const auto fullOrder = ambisonicChannelSet (maxAmbisonicOrder);
        juce::AudioProcessor::BusesLayout encoderLayout, decoderLayout;
        encoderLayout.inputBuses.add (juce::AudioChannelSet::discreteChannels (8));
        encoderLayout.outputBuses.add (fullOrder);
        decoderLayout.inputBuses.add (fullOrder);
        decoderLayout.outputBuses.add (juce::AudioChannelSet::discreteChannels (getNumChannels (outputConfig)));
        encoder.enableAllBuses();
        EXPECT_TRUE (encoder.setBusesLayout (encoderLayout));
        decoder.enableAllBuses();
        EXPECT_TRUE (decoder.setBusesLayout (decoderLayout));
        encoder.prepareToPlay (48000.0, blockSize);
        decoder.prepareToPlay (48000.0, blockSize);
    }

    void setOrder (int order)
    {
        decoder.setOrder (order);
        encoder.setOrder (order);
    }

    /** The 8 corners of `input` in, the outputs in its first channels. */
    void process (juce::AudioBuffer<float>& input)
    {
        // The corners go into the first eight channels of a full-width work buffer, and encoding
        // and decoding then run on it in place.
        juce::AudioBuffer<float> work (maxAmbisonicChannels, input.getNumSamples());
        work.clear();
        for (int i = 0; i < 8; ++i)
            work.copyFrom (i, 0, input, i, 0, input.getNumSamples());
        encoder.processBlock (work, midi);
        decoder.processBlock (work, midi);
        // Everything but the first two channels is cleared, as a mono or stereo output must leave
        // them; only two are copied back.
        input.clear();
        for (int c = 0; c < 2; ++c)
            input.copyFrom (c, 0, work, c, 0, input.getNumSamples());
    }

private:
    AmbisonicEncoder encoder;
    AmbisonicDecoder decoder;
    juce::MidiBuffer midi;
};
} // namespace

// Leaving out the channels that the mono and stereo tables do not read must not change a bit:
// at every order the parameter offers, through order changes and their fades, for sources anywhere and at two
// densities.
TEST_F (AmbisonicTranscoderTest, MonoAndStereoMatchTheFullOrderChainBitForBit)
{
    const Position3D positions[] = {
        {0.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {-2.5, 2.0, 0.3}, {1.2, -0.7, -1.5}, {0.4, 0.1, 2.9}};
    // Pairs of equal orders give a change block followed by a fade-in block. The lone 4 is
    // followed at once by 6, so that change lands during its fade-in.
    const int orders[] = {7, 7, 3, 3, 1, 1, 5, 5, 2, 2, 4, 6, 6, 7, 7}; // the parameter's range

    for (const auto config : {ChannelConfigId::monoOutput, ChannelConfigId::stereo})
        for (const auto density : {0.0f, -4.5f})
            for (const auto& position : positions)
            {
                SCOPED_TRACE (juce::String (config) + ", density " + juce::String (density) + ", at " +
                              juce::String (position.x) + " " + juce::String (position.y) + " " +
                              juce::String (position.z));
                setParameter (ParameterIds::wChannelGain, density);
                setParameter (ParameterIds::transcodingOrder, 7.0f);
                auto transcoder = makeTranscoder (config);
                FullOrderChain reference (manager, config, blockSize);
                reference.setOrder (7);

                const auto gains = computeCubeCornerGains (position);
                // Seeded noise in [-0.5, 0.5), with each sample scaled by every corner's gain, as
                // one panned source feeds the cube.
                juce::Random random (5);
                int referenceOrder = 7;
                bool fadingIn = false;
                int mismatches = 0;
                for (const auto order : orders)
                {
                    setParameter (ParameterIds::transcodingOrder, static_cast<float> (order));
                    juce::AudioBuffer<float> block (8, blockSize);
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto sample = random.nextFloat() - 0.5f;
                        for (int c = 0; c < 8; ++c)
                            block.setSample (c, i, gains[static_cast<std::size_t> (c)] * sample);
                    }
                    juce::AudioBuffer<float> expected (block);
                    transcoder->processBlock (block, midi);

                    // The transcoder's fades, on the full chain: out at the old order, in at the new.
                    reference.process (expected);
                    // This mirrors the fade rule. A block with a new order renders the old order
                    // ramped to 0 and only then switches; the block after fades the new order in,
                    // unless it changes again and fades out instead.
                    if (order != referenceOrder)
                    {
                        expected.applyGainRamp (0, blockSize, 1.0f, 0.0f);
                        reference.setOrder (order);
                        referenceOrder = order;
                        fadingIn = true;
                    }
                    else if (fadingIn)
                    {
                        expected.applyGainRamp (0, blockSize, 0.0f, 1.0f);
                        fadingIn = false;
                    }

                    for (int c = 0; c < 8; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            mismatches += block.getSample (c, i) == expected.getSample (c, i) ? 0 : 1;
                }
                EXPECT_EQ (mismatches, 0);
            }
}

TEST (AmbisonicGraphs, FactoryBuildsTheAmbisonicProcessors)
{
    DodarirAudioProcessor host;
    GraphFactory factory;
    // Each call builds a fresh graph on the host's parameters at 48 kHz and 256 samples.
    const auto build = [&] (int input, int output) {
        return factory.createGraph (host.getApvtsManager(), {input, output}, 48000.0, 256);
    };

    // Mono input goes through a transcoder for the mono, stereo and 30 outputs; stereo input to 51
    // goes through an encoder.
    for (const auto output : {ChannelConfigId::monoOutput, ChannelConfigId::stereo, 30})
        EXPECT_NE (build (ChannelConfigId::monoInput, output)->transcoder, nullptr) << output;
    EXPECT_NE (build (ChannelConfigId::stereo, 51)->encoder, nullptr);

    // First-order input decodes with the computed tables, higher orders with the stored ones.
    const auto firstOrder = build (51, 8);
    ASSERT_NE (firstOrder->decoder, nullptr);
    EXPECT_EQ (firstOrder->decoder->getOrder(), 1);
    // The view's matrix must be the computed table for configuration 8 at order 1, and below, the
    // stored table at order 3.
    EXPECT_EQ (firstOrder->decoder->getMatrixView().matrix, getComputedDecoderMatrix (8, 1).matrix);
    const auto thirdOrder = build (53, 8);
    ASSERT_NE (thirdOrder->decoder, nullptr);
    EXPECT_EQ (thirdOrder->decoder->getOrder(), 3);
    EXPECT_EQ (thirdOrder->decoder->getMatrixView().matrix, getStoredDecoderMatrix (8, 3).matrix);
    // Binaural output is decoded over eight loudspeakers.
    EXPECT_EQ (build (52, ChannelConfigId::binaural)->decoder->getMatrixView().numSpeakers, 8u);
}
