/*
 * Pins down the numeric laws used by the top graph and the gain node. These are the master-gain
 * curve from dB to linear, with its silence cut and its ceiling of 2, and the fade's level-to-gain
 * curve. They also include the fade's per-block step of 48 dB over 50 ms at any rate and block
 * size, and the gain node's ramp to a new target over exactly one block.
 */
#include "engine/GainProcessor.h"
#include "engine/MainProcessorGraph.h"

#include <gtest/gtest.h>

using zozavodi::GainProcessor;
using zozavodi::MainProcessorGraph;

TEST (MasterGainLaw, ThresholdAndClamp)
{
    struct Case
    {
        float gainDb;
        float linear;
    };
    // The law clamps at 2.0: 6.03 dB would be slightly above 2 and is held at 2, as are 12 and 120
    // dB. From -74.99 dB down, the output is exactly 0.
    const Case cases[] = {
        {-20.0f, 0.1f},
        {-6.0f, 0.501187f},
        {0.0f, 1.0f},
        {6.0f, 1.995262f},
        {6.03f, 2.0f},
        {12.0f, 2.0f},
        {120.0f, 2.0f},
        {-74.99f, 0.0f},
        {-75.0f, 0.0f},
        {-300.0f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (MainProcessorGraph::masterGainToLinear (c.gainDb), c.linear, 1.0e-5f) << c.gainDb;

    // Just above the threshold the law still gives its (tiny) gain: the cut is at -74.99, not below.
    EXPECT_GT (MainProcessorGraph::masterGainToLinear (-74.98f), 0.0f);
}

TEST (FadeLaw, LevelToGain)
{
    EXPECT_DOUBLE_EQ (MainProcessorGraph::fadeLevelToGain (0.0), 1.0);
    EXPECT_NEAR (MainProcessorGraph::fadeLevelToGain (-48.0), 0.00398107, 1.0e-8);
    EXPECT_DOUBLE_EQ (MainProcessorGraph::fadeLevelToGain (6.0), 1.0); // never above unity
    EXPECT_GT (MainProcessorGraph::fadeLevelToGain (-99.9), 0.0);
    // -100 dB gives exactly zero, while -99.9 dB still gives a positive gain.
    EXPECT_EQ (MainProcessorGraph::fadeLevelToGain (-100.0), 0.0);
}

TEST (FadeLaw, FullFadeTakesFiftyMillisecondsAtEveryRateAndBlockSize)
{
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    const int sizes[] = {1, 17, 441, 480, 1000, 4096};
    for (const auto rate : rates)
        for (const auto size : sizes)
        {
            // At 48 kHz a fade spans 2400 samples. With 1000-sample blocks that takes ceil(2.4) =
            // 3 blocks, and the third step is clamped at 0 dB.
            const auto fadeSamples = rate * 0.05;
            const auto expectedBlocks = static_cast<int> (std::ceil (fadeSamples / size));

            double level = MainProcessorGraph::fadeFloorDb;
            int blocks = 0;
            while (level < 0.0 && blocks < 100000)
            {
                const auto next = MainProcessorGraph::nextFadeLevelDb (level, true, rate, size);
                // Each step must match the closed form counted from the floor, so rounding across
                // many small blocks (such as size 1 at 192 kHz) must not build up.
                EXPECT_NEAR (next, std::min (0.0, -48.0 + 48.0 * (blocks + 1) * size / fadeSamples), 1.0e-9);
                level = next;
                ++blocks;
            }
            EXPECT_EQ (blocks, expectedBlocks) << rate << " Hz, " << size;

            // Fading back out from 0 dB must take the same number of blocks and land exactly on
            // -48, not merely near it.
            blocks = 0;
            while (level > -48.0 && blocks < 100000)
            {
                level = MainProcessorGraph::nextFadeLevelDb (level, false, rate, size);
                ++blocks;
            }
            EXPECT_EQ (blocks, expectedBlocks) << rate << " Hz, " << size;
            EXPECT_EQ (level, -48.0);
        }

    // The documented first step: 48 kHz, 480 samples.
    EXPECT_NEAR (MainProcessorGraph::nextFadeLevelDb (-48.0, true, 48000.0, 480), -38.4, 1.0e-12);
}

TEST (FadeLaw, NoRateCompletesTheFadeAtOnceWithoutNaN)
{
    // With no rate, a fade completes in one step in either direction. With zero samples, the level
    // stays where it is; neither case yields NaN.
    EXPECT_EQ (MainProcessorGraph::nextFadeLevelDb (-48.0, true, 0.0, 64), 0.0);
    EXPECT_EQ (MainProcessorGraph::nextFadeLevelDb (0.0, false, 0.0, 64), -48.0);
    EXPECT_EQ (MainProcessorGraph::nextFadeLevelDb (-20.0, true, 48000.0, 0), -20.0);
}

TEST (GainProcessor, RampsToANewTargetOverOneBlockThenHolds)
{
    GainProcessor gain;
    gain.setTargetGain (1.0f);
    gain.prepareToPlay (48000.0, 64);
    EXPECT_EQ (gain.getCurrentGain(), 1.0f);

    juce::AudioBuffer<float> block (2, 64);
    juce::MidiBuffer midi;

    // The ramp is linear from 1.0 toward 0.5 across the 64 samples: sample i is 1 − 0.5·i/64. The
    // last sample is therefore about 0.5078, and 0.5 itself is first held on the next block.
    gain.setTargetGain (0.5f);
    block.clear();
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, 64);
    gain.processBlock (block, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 64; ++i)
            ASSERT_NEAR (block.getSample (c, i), 1.0f - 0.5f * static_cast<float> (i) / 64.0f, 1.0e-6f) << i;

    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, 64);
    gain.processBlock (block, midi);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (block.getSample (1, i), 0.5f);
}

TEST (GainProcessor, StartsSilentAndRampsUpOnItsFirstBlock)
{
    // An unprepared gain node starts at 0 and ramps on its first block. Over 4 samples toward 2.0,
    // that gives 0, 0.5, 1.0 and 1.5, after which the current gain is 2.
    GainProcessor gain;
    EXPECT_EQ (gain.getName(), "Gain");
    juce::AudioBuffer<float> block (1, 4);
    juce::MidiBuffer midi;
    juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, 4);
    gain.setTargetGain (2.0f);
    gain.processBlock (block, midi);
    EXPECT_EQ (block.getSample (0, 0), 0.0f);
    EXPECT_NEAR (block.getSample (0, 3), 1.5f, 1.0e-6f);
    EXPECT_EQ (gain.getCurrentGain(), 2.0f);

    juce::AudioBuffer<float> empty (1, 0);
    // Even a zero-sample block completes the move, so the current gain jumps straight to the new
    // target.
    gain.setTargetGain (1.0f);
    gain.processBlock (empty, midi);
    EXPECT_EQ (gain.getCurrentGain(), 1.0f);
}
