/*
 * Checks LevelAnalyzer as two threads would drive it: pushSamples copies each channel of a block
 * into that channel's ring, timerCallback measures a window from the rings and updates the levels,
 * and getPeakLevels and getRmsLevels read the result. setNumChannels and setSampleRate set how
 * many rings there are and how long the window is. The cases cover the window chosen for each
 * rate, steady and sine signals, the hold before levels fall, rings that overflow or got fewer
 * samples, zero channels, and preparation running while another thread keeps pushing.
 */
#include "core/LevelAnalyzer.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>

using namespace zozavodi;

namespace
{
// Builds a block in which every channel holds the same signal, sample i being signal(i), so one
// lambda sets all channels alike.
juce::AudioBuffer<float> makeBlock (int channels, int samples, const std::function<float (int)>& signal)
{
    juce::AudioBuffer<float> block (channels, samples);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            block.setSample (c, i, signal (i));
    return block;
}
} // namespace

TEST (LevelAnalyzer, WindowFollowsSampleRate)
{
    LevelAnalyzer analyser;
    EXPECT_EQ (analyser.getWindowSize(), 4096);
    // Each expected window is 0.03 of the rate: 44100 × 0.03 = 1323 and 96000 × 0.03 = 2880.
    analyser.setSampleRate (44100.0, 30.0, 60.0);
    EXPECT_EQ (analyser.getWindowSize(), 1323);
    analyser.setSampleRate (96000.0, 30.0, 60.0);
    EXPECT_EQ (analyser.getWindowSize(), 2880);
}

TEST (LevelAnalyzer, AnyRateGivesABoundedWindowThatStillMeasures)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double sampleRate;
        int window;
    };
    // Negative, zero, NaN, infinite and tiny rates all fall to minimumWindowSize, a huge finite
    // rate is held at maximumWindowSize, and 48000 gives the ordinary 1440.
    const Case cases[] = {{-48000.0, LevelAnalyzer::minimumWindowSize},
                          {0.0, LevelAnalyzer::minimumWindowSize},
                          {nan, LevelAnalyzer::minimumWindowSize},
                          {-inf, LevelAnalyzer::minimumWindowSize},
                          {0.001, LevelAnalyzer::minimumWindowSize},
                          {1.0, LevelAnalyzer::minimumWindowSize},
                          {inf, LevelAnalyzer::minimumWindowSize},
                          {1.0e300, LevelAnalyzer::maximumWindowSize},
                          {48000.0, 1440}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        LevelAnalyzer analyser;
        analyser.setNumChannels (1);
        analyser.setSampleRate (c.sampleRate, 30.0, 60.0);
        EXPECT_EQ (analyser.getWindowSize(), c.window);

        // A window that a block fills is measured at the next tick.
        analyser.pushSamples (makeBlock (1, 2048, [] (int) { return 0.25f; }));
        analyser.timerCallback();
        // The block has 2048 samples, so only a window no longer than that can be filled by one
        // push; for larger windows the level is left unchecked.
        if (c.window <= 2048)
            EXPECT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.25f);
    }
}

TEST (LevelAnalyzer, ConstantAndSineLevels)
{
    LevelAnalyzer analyser;
    analyser.setNumChannels (2);
    analyser.setSampleRate (48000.0, 30.0, 60.0);

    // Channel 1 is overwritten with a 1000 Hz sine: at 48000 Hz one period is 48 samples, so 1440
    // samples hold exactly 30 periods and the RMS is 1/√2 ≈ 0.7071; sample 12 lands on the crest,
    // so the peak is 1.
    auto block = makeBlock (2, 1440, [] (int) { return 0.5f; });
    block.applyGain (1, 0, 1440, 0.0f);
    for (int i = 0; i < 1440; ++i)
        block.setSample (
            1, i, std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * static_cast<float> (i) / 48000.0f));

    analyser.pushSamples (block);
    analyser.timerCallback();

    EXPECT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.5f);
    EXPECT_NEAR (analyser.getRmsLevels()[0], 0.5f, 1e-6f);
    EXPECT_NEAR (analyser.getPeakLevels()[1], 1.0f, 1e-3f);
    EXPECT_NEAR (analyser.getRmsLevels()[1], 0.7071f, 2e-3f);
}

TEST (LevelAnalyzer, BeforePrepareNeedsAFullRingOfOneChannel)
{
    LevelAnalyzer analyser;
    // Before any preparation the window is 4096: 4094 samples leave the peak at zero, and the
    // 4095th sample is enough for a measurement.
    analyser.pushSamples (makeBlock (1, 4094, [] (int) { return 0.25f; }));
    analyser.timerCallback();
    EXPECT_EQ (analyser.getPeakLevels()[0], 0.0f);

    analyser.pushSamples (makeBlock (1, 1, [] (int) { return 0.25f; }));
    analyser.timerCallback();
    EXPECT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.25f);
}

TEST (LevelAnalyzer, LevelsHoldThenFallAfterSilence)
{
    LevelAnalyzer analyser;
    analyser.setNumChannels (1);
    analyser.setSampleRate (48000.0, 30.0, 60.0);
    analyser.pushSamples (makeBlock (1, 1500, [] (int) { return 0.8f; }));
    analyser.timerCallback();
    ASSERT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.8f);

    // 61 samples remain: held first, then measured as a partial window once the hold has passed.
    analyser.timerCallback();
    EXPECT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.8f);

    const auto start = juce::Time::getMillisecondCounter();
    // Ticks about every 16 ms until the peak reaches zero, giving up after two seconds; the check
    // below then requires at least 60 ms to have passed, so the held level did not drop at once.
    while (analyser.getPeakLevels()[0] != 0.0f && juce::Time::getMillisecondCounter() - start < 2000)
    {
        juce::Thread::sleep (16);
        analyser.timerCallback();
    }
    EXPECT_EQ (analyser.getPeakLevels()[0], 0.0f);
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 60u);
}

TEST (LevelAnalyzer, ExtraChannelsAndOverflowAreDropped)
{
    LevelAnalyzer analyser;
    analyser.setNumChannels (1);
    analyser.setSampleRate (48000.0, 30.0, 60.0);

    // More than the ring holds: the oldest samples stay, the newest are dropped.
    auto block = makeBlock (3, 3000, [] (int i) { return i < 1439 ? 0.1f : 0.9f; });
    analyser.pushSamples (block);
    analyser.timerCallback();
    EXPECT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.1f);
    EXPECT_EQ (analyser.getPeakLevels().size(), 1);
}

TEST (LevelAnalyzer, NoChannelsGivesEmptyLevels)
{
    LevelAnalyzer analyser;
    // With zero channels the block's two channels are ignored and both level arrays stay empty.
    analyser.setNumChannels (0);
    analyser.pushSamples (makeBlock (2, 64, [] (int) { return 1.0f; }));
    analyser.timerCallback();
    EXPECT_TRUE (analyser.getPeakLevels().isEmpty());
    EXPECT_TRUE (analyser.getRmsLevels().isEmpty());
}

TEST (LevelAnalyzer, RingsThatGotFewerSamplesAreMeasuredOnlyOverWhatTheyHold)
{
    LevelAnalyzer analyser;
    analyser.setNumChannels (3);
    analyser.setSampleRate (48000.0, 30.0, 60.0);

    // Ring 0 decides the window; rings 1 and 2 got a shorter block, or none at all.
    analyser.pushSamples (makeBlock (2, 200, [] (int) { return 0.5f; }));
    analyser.pushSamples (makeBlock (1, 1300, [] (int) { return 0.25f; }));
    analyser.timerCallback();

    EXPECT_FLOAT_EQ (analyser.getPeakLevels()[0], 0.5f);
    EXPECT_FLOAT_EQ (analyser.getPeakLevels()[1], 0.5f);
    EXPECT_FLOAT_EQ (analyser.getRmsLevels()[1], 0.5f);
    EXPECT_EQ (analyser.getPeakLevels()[2], 0.0f);
    EXPECT_EQ (analyser.getRmsLevels()[2], 0.0f);
}

TEST (LevelAnalyzer, PreparationRacingTheAudioThreadNeverWritesIntoFreedRings)
{
    // Some hosts prepare an instance on one thread while still handing it blocks on another. Under
    // the address sanitizer a write into a ring being rebuilt is reported as a use after free.
    LevelAnalyzer analyser;
    std::atomic<bool> stop{false};
    std::thread audio (
        [&]
        {
            // Sample values step through 0, 0.1, … 0.6 by i % 7, so no measurement of these blocks
            // can exceed 0.6, which the final check relies on.
            const auto wide = makeBlock (8, 2048, [] (int i) { return static_cast<float> (i % 7) * 0.1f; });
            while (! stop.load())
                analyser.pushSamples (wide);
        });

    const double rates[] = {8000.0, 44100.0, 192000.0};
    // Cycles channel counts 1 to 8 and three rates, ticking every tenth pass, while the other
    // thread keeps pushing eight-channel blocks.
    for (int i = 0; i < 3000; ++i)
    {
        analyser.setNumChannels (1 + i % 8);
        analyser.setSampleRate (rates[i % 3], 30.0, 60.0);
        if (i % 10 == 0)
            analyser.timerCallback();
    }
    stop = true;
    audio.join();

    analyser.timerCallback();
    for (const auto level : analyser.getPeakLevels())
        EXPECT_LE (level, 0.6f + 1.0e-6f);
}
