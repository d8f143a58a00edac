/*
 * Tests that check the processor's behaviour from the outside: which bus layouts it accepts, which
 * channel configurations it offers for each bus, and how its level arrays follow the chosen
 * configuration. They also cover the sample rate it reports and its change notifications, what it
 * does on empty blocks or before preparation, and its output and allocations after valid or
 * invalid preparation. Each test builds its own processor and drives it directly, pumping the JUCE
 * message loop wherever deferred work or notifications have to run first.
 */
#include "plugin/DodarirAudioProcessor.h"

#include "core/ApvtsManager.h"
#include "engine/MainProcessorGraph.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zozavodi;

namespace
{
// Builds a layout with one input and one output bus, where a count of 0 gives a disabled bus and
// any other count gives JUCE's canonical set for that width.
juce::AudioProcessor::BusesLayout layoutOf (int in, int out)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in == 0 ? juce::AudioChannelSet::disabled()
                                   : juce::AudioChannelSet::canonicalChannelSet (in));
    layout.outputBuses.add (out == 0 ? juce::AudioChannelSet::disabled()
                                     : juce::AudioChannelSet::canonicalChannelSet (out));
    return layout;
}
} // namespace

TEST (DodarirAudioProcessor, BusLayoutRules)
{
    DodarirAudioProcessor processor;
    struct Case
    {
        int in, out;
        bool accepted;
    };
    // Every case lists input and output widths with the expected verdict: mono and stereo in any
    // mix pass, while a disabled side, three inputs or six outputs fail.
    const Case cases[] = {{1, 1, true},
                          {1, 2, true},
                          {2, 1, true},
                          {2, 2, true},
                          {0, 2, false},
                          {2, 0, false},
                          {3, 2, false},
                          {2, 6, false}};
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layoutOf (c.in, c.out)), c.accepted) << c.in << "/" << c.out;

    // Discrete two-channel sets carry no speaker names, and the test expects them to pass just
    // like named stereo.
    juce::AudioProcessor::BusesLayout discrete;
    discrete.inputBuses.add (juce::AudioChannelSet::discreteChannels (2));
    discrete.outputBuses.add (juce::AudioChannelSet::discreteChannels (2));
    EXPECT_TRUE (processor.checkBusesLayoutSupported (discrete));

    // A layout with no input bus at all, which differs from a disabled one, has to be rejected.
    juce::AudioProcessor::BusesLayout noInput;
    noInput.outputBuses.add (juce::AudioChannelSet::stereo());
    EXPECT_FALSE (processor.checkBusesLayoutSupported (noInput));
}

TEST (DodarirAudioProcessor, PreferredConfigsFollowTheBusWidth)
{
    DodarirAudioProcessor processor;
    // With the default layout, parameter index 0 offers {2, 3}, index 1 offers {1, 3, 4}, and
    // index 2 offers nothing; a mono bus then narrows the first two sets to {2} and {1}.
    EXPECT_EQ (processor.getPreferredChannelConfigs (0), (std::set<int>{2, 3}));
    EXPECT_EQ (processor.getPreferredChannelConfigs (1), (std::set<int>{1, 3, 4}));
    EXPECT_TRUE (processor.getPreferredChannelConfigs (2).empty());

    ASSERT_TRUE (processor.setBusesLayout (layoutOf (1, 1)));
    EXPECT_EQ (processor.getPreferredChannelConfigs (0), (std::set<int>{2}));
    EXPECT_EQ (processor.getPreferredChannelConfigs (1), (std::set<int>{1}));
}

TEST (DodarirAudioProcessor, LevelArraysFollowTheConfiguration)
{
    DodarirAudioProcessor processor;
    auto& parameters = processor.getApvtsManager()->getParameterTree();

    // "Stereo" on a mono bus: two entries, the second 0.
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (1, 1)));
    processor.prepareToPlay (48000.0, 512);
    // A normalised value of 1.0 selects the last choice, which the comment above calls "Stereo";
    // the second level entry stays 0 because the mono bus has no second channel.
    parameters.getParameter ("InputChannelConfig")->setValueNotifyingHost (1.0f);
    EXPECT_EQ (processor.getInputPeakLevels().size(), 2);
    EXPECT_EQ (processor.getInputPeakLevels()[1], 0.0f);

    // "Mono" on a stereo bus: one entry.
    ASSERT_TRUE (processor.setBusesLayout (layoutOf (2, 2)));
    processor.prepareToPlay (48000.0, 512);
    // A normalised value of 0.0 selects the first choice, so on a stereo bus both the peak array
    // and the RMS array shrink to a single entry.
    parameters.getParameter ("InputChannelConfig")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor.getInputPeakLevels().size(), 1);
    EXPECT_EQ (processor.getInputRmsLevels().size(), 1);
}

TEST (DodarirAudioProcessor, SampleRateIsZeroBeforePrepareAndEachPrepareBroadcasts)
{
    DodarirAudioProcessor processor;
    EXPECT_EQ (processor.getCurrentSampleRate(), 0.0);

    // Counts the change callbacks it receives from the processor.
    struct Counter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter;
    // The cast selects the addChangeListener reached through IAudioStateProvider, so the listener
    // goes on the broadcaster that interface exposes.
    static_cast<IAudioStateProvider&> (processor).addChangeListener (&counter);

    for (int i = 0; i < 2; ++i)
    {
        processor.prepareToPlay (48000.0, 256);
        // Pumping the loop after each prepare delivers that call's notification by itself, so both
        // calls can be counted and the total can reach two.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    EXPECT_EQ (counter.count, 2);
    EXPECT_EQ (processor.getCurrentSampleRate(), 48000.0);
    EXPECT_EQ (processor.getCurrentBlockSize(), 256);
    static_cast<IAudioStateProvider&> (processor).removeChangeListener (&counter);
}

TEST (DodarirAudioProcessor, ZeroSampleBlockAndBlockBeforePrepareAreSafe)
{
    DodarirAudioProcessor processor;
    juce::MidiBuffer midi;

    // Before prepareToPlay the mapper has no table; it must not write past it, and nothing is
    // rendered yet.
    juce::AudioBuffer<float> early (2, 64);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (early.getWritePointer (c), 0.5f, 64);
    // The buffer is filled with 0.5 beforehand, so a magnitude of 0 shows the unprepared processor
    // cleared the output.
    processor.processBlock (early, midi);
    for (int c = 0; c < 2; ++c)
        EXPECT_EQ (early.getMagnitude (c, 0, 64), 0.0f) << "channel " << c;

    // An empty block is no time: the fade-in that preparation starts is still all ahead.
    processor.prepareToPlay (48000.0, 64);
    auto& top = *processor.getMainProcessorGraph();
    juce::AudioBuffer<float> empty (2, 0);
    // A zero-length block moves no time forward, so the fade has to stay closed at its floor
    // level.
    processor.processBlock (empty, midi);
    EXPECT_EQ (top.getFadeState(), MainProcessorGraph::FadeState::closed);
    EXPECT_EQ (top.getFadeLevelDb(), MainProcessorGraph::fadeFloorDb);

    processor.processBlock (early, midi);
    EXPECT_EQ (top.getFadeState(), MainProcessorGraph::FadeState::fadingIn);
    // The expected level rises linearly in dB from -48 over 2400 samples; one 64-sample block
    // gives -48 + 48 × 64 / 2400 = -46.72 dB.
    EXPECT_NEAR (top.getFadeLevelDb(), -48.0 + 48.0 * 64.0 / 2400.0, 1.0e-9);
}

TEST (DodarirAudioProcessor, ProcessingDoesNotAllocate)
{
    DodarirAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    // Warm-up blocks, with the message loop pumped between them, let any deferred setup run before
    // counting starts.
    for (int warmUp = 0; warmUp < 10; ++warmUp)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
        processor.processBlock (block, midi);
    }

    std::size_t allocations = 0;
    for (int i = 0; i < 100; ++i)
    {
        // Each block is refilled with 0.5 because processing overwrites it in place, and the test
        // wants the same non-silent input every time.
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 512; ++s)
                block.setSample (c, s, 0.5f);
        // The counter lives only around processBlock, so the refill above is never counted.
        const ScopedAllocationCounter counter;
        processor.processBlock (block, midi);
        allocations += counter.getCount();
    }
    EXPECT_EQ (allocations, 0u);
}

TEST (DodarirAudioProcessor, SettingsNoHostShouldSendLeaveItSilentAndBoundedAndAValidOnePlaysAgain)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double sampleRate;
        int maxBlock;
    };
    // Sample rates that are negative, zero, NaN, infinite, tiny or huge, and block sizes of zero
    // or below, are all settings no host should send.
    const Case cases[] = {{-48000.0, 512},
                          {0.0, 512},
                          {nan, 512},
                          {inf, 512},
                          {-inf, 512},
                          {0.001, 512},
                          {1.0e-300, 512},
                          {1.0e300, 512},
                          {48000.0, 0},
                          {48000.0, -1}};

    DodarirAudioProcessor processor;
    juce::MidiBuffer midi;
    const auto play = [&] (int blocks, int size)
    {
        juce::AudioBuffer<float> block (2, size);
        float peak = 0.0f;
        for (int b = 0; b < blocks; ++b)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                    block.setSample (c, i, 0.5f * std::sin (0.05f * static_cast<float> (b * size + i)));
            processor.processBlock (block, midi);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                {
                    EXPECT_TRUE (std::isfinite (block.getSample (c, i)));
                    peak = std::max (peak, std::abs (block.getSample (c, i)));
                }
        }
        return peak;
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.maxBlock));
        // Releasing before every prepare mirrors a host deactivating and then reactivating with
        // new settings.
        processor.releaseResources();
        processor.prepareToPlay (c.sampleRate, c.maxBlock);
        // The managers see no rate rather than this one.
        EXPECT_EQ (processor.getCurrentSampleRate(), 0.0);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (60);
        // After invalid settings the output must be exactly silent, not merely quiet, and every
        // sample must stay finite.
        EXPECT_EQ (play (4, 256), 0.0f);

        processor.releaseResources();
        processor.prepareToPlay (48000.0, 256);
        EXPECT_EQ (processor.getCurrentSampleRate(), 48000.0);
        // Forty 256-sample blocks come to 10240 samples, far past the 2400-sample fade-in, so the
        // peak clears 0.01 only if valid settings have restored playback.
        EXPECT_GT (play (40, 256), 0.01f);
    }
}

TEST (DodarirAudioProcessor, ReactivationWithTheSameSettingsKeepsTheGraphAndAllocatesNothing)
{
    DodarirAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto& top = *processor.getMainProcessorGraph();
    const auto* graph = top.getInstalledGraph();
    ASSERT_NE (graph, nullptr);

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < 8; ++b)
    {
        block.clear();
        // One impulse per block; eight 512-sample blocks (4096 samples) carry the fade past its
        // 2400 samples, so it is open before the rounds begin.
        block.setSample (0, 0, 1.0f);
        processor.processBlock (block, midi);
    }
    ASSERT_EQ (top.getFadeState(), MainProcessorGraph::FadeState::open);

    for (int round = 0; round < 3; ++round)
    {
        std::size_t allocations = 0;
        {
            // The counter covers both releaseResources and prepareToPlay, so the round passes only
            // if neither allocates.
            const ScopedAllocationCounter counter;
            processor.releaseResources();
            processor.prepareToPlay (48000.0, 512);
            allocations = counter.getCount();
        }
        EXPECT_EQ (allocations, 0u) << "round " << round;
        EXPECT_EQ (top.getInstalledGraph(), graph) << "round " << round;
        // Preparing again closes the fade even when the same graph is kept.
        EXPECT_EQ (top.getFadeState(), MainProcessorGraph::FadeState::closed);
    }

    // Another rate may rebuild; the first block after it starts the fade again.
    processor.releaseResources();
    processor.prepareToPlay (96000.0, 512);
    processor.processBlock (block, midi);
    EXPECT_EQ (top.getFadeState(), MainProcessorGraph::FadeState::fadingIn);
}
