/*
 * Checks that NaN and infinite input samples behave as silence: first SampleGuard's scrubbing and
 * clipping on single values, then a whole DodarirAudioProcessor fed a damaged signal beside an
 * identical processor fed zeros in the same places. setChoice picks channel configurations through
 * the host-facing parameters, and ReadyProcessor prepares at 48000 Hz and waits for the graph
 * before any block is processed.
 */
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/SampleGuard.h"
#include "engine/MainProcessorGraph.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace zozavodi;

namespace
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Finds the ranged parameter with the given ID and sets it to the normalised value of the plain
// choice index; an ID with no match changes nothing.
void setChoice (juce::AudioProcessor& processor, const juce::String& id, int index)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (static_cast<float> (index)));
}

/** A processor with its graph built for the configuration and faded in. */
struct ReadyProcessor
{
    ReadyProcessor (int inputConfig, int outputConfig)
    {
        setChoice (processor, ParameterIds::inputChannelConfig, getChannelConfigIndex (inputConfig, 0));
        setChoice (processor, ParameterIds::outputChannelConfig, getChannelConfigIndex (outputConfig, 1));
        processor.prepareToPlay (48000.0, maxBlock);
        auto& top = *processor.getMainProcessorGraph();
        // Pumps the message loop until the top graph no longer reports a required configuration,
        // so blocks processed afterwards run through the configured graph; the check fails if that
        // does not happen within the limit given.
        EXPECT_TRUE (pumpUntil ([&] { return ! top.getRequiredGraphConfig().has_value(); }, 2000));
    }

    static constexpr int maxBlock = 4096;
    DodarirAudioProcessor processor;
};
} // namespace

TEST (SampleGuard, NonFiniteBecomesSilenceAndTheClipNeverReachesTheLimitFromNaN)
{
    // NaN of either sign and both infinities become 0 under both calls; finite values, including
    // the tiny 1e-30 and -0.0, pass scrubbing untouched, and clip only limits ±3 to ±2.
    const float samples[] = {0.5f, notANumber, -notANumber, infinity, -infinity, 3.0f, -3.0f, 1.0e-30f, -0.0f};
    const float expectedScrub[] = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 3.0f, -3.0f, 1.0e-30f, -0.0f};
    const float expectedClip[] = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, 2.0f, -2.0f, 1.0e-30f, -0.0f};
    constexpr auto count = static_cast<int> (std::size (samples));

    float scrubbed[count], clipped[count];
    std::copy (std::begin (samples), std::end (samples), scrubbed);
    std::copy (std::begin (samples), std::end (samples), clipped);
    SampleGuard::silenceNonFinite (scrubbed, count);
    SampleGuard::clip (clipped, count, 2.0f);
    for (int i = 0; i < count; ++i)
    {
        EXPECT_EQ (scrubbed[i], expectedScrub[i]) << i;
        EXPECT_EQ (clipped[i], expectedClip[i]) << i;
    }
}

// One damaged sample must act exactly as a zero there: two processors fed the same signal, one
// with NaN or infinity where the other has 0, give the same output, sample for sample, then and
// for as long as filter and convolution states would carry it.
TEST (DodarirAudioProcessor, NonFiniteInputSampleActsAsSilenceForEveryBlockSize)
{
    struct Configuration
    {
        const char* name;
        int input, output;
    };
    const Configuration configurations[] = {
        {"mono to mono", ChannelConfigId::monoInput, ChannelConfigId::monoOutput},
        {"stereo to stereo", ChannelConfigId::stereo, ChannelConfigId::stereo},
        {"mono to binaural", ChannelConfigId::monoInput, ChannelConfigId::binaural},
    };
    // Block sizes 1 to 9 put the damaged sample at or near block edges; 4096 equals the prepared
    // maximum block.
    const int blockSizes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 4096};
    const float badValues[] = {notANumber, infinity, -infinity};

    for (const auto& configuration : configurations)
    {
        ReadyProcessor damaged (configuration.input, configuration.output);
        ReadyProcessor clean (configuration.input, configuration.output);
        juce::MidiBuffer midi;
        juce::int64 position = 0;

        // Both buffers hold the same 0.25-amplitude sine on two channels, continued across calls
        // through position so neither processor sees a jump; a badAt of -1 matches no index and
        // gives a clean block. Output must stay finite, within ±2, and equal bit for bit to the
        // clean processor's.
        const auto run = [&] (int size, int badAt, float bad, const std::string& label)
        {
            juce::AudioBuffer<float> a (2, size), b (2, size);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                {
                    const auto sample =
                        static_cast<float> (0.25 * std::sin (0.01 * static_cast<double> (position + i)));
                    a.setSample (channel, i, i == badAt ? bad : sample);
                    b.setSample (channel, i, i == badAt ? 0.0f : sample);
                }
            position += size;
            damaged.processor.processBlock (a, midi);
            clean.processor.processBlock (b, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < size; ++i)
                {
                    const auto out = a.getSample (channel, i);
                    ASSERT_TRUE (std::isfinite (out) && std::abs (out) <= 2.0f)
                        << label << " ch " << channel << " @" << i;
                    ASSERT_EQ (out, b.getSample (channel, i)) << label << " ch " << channel << " @" << i;
                }
        };

        for (const auto size : blockSizes)
            for (const auto bad : badValues)
                for (const auto badAt : {0, size / 2, size - 1})
                {
                    const auto label = std::string (configuration.name) + ", block " + std::to_string (size) + ", " +
                                       std::to_string (bad) + " at " + std::to_string (badAt);
                    run (size, badAt, bad, label);
                    // Hosts vary the block size; one long block covers any latency and ringing.
                    run (ReadyProcessor::maxBlock, -1, 0.0f, label + " (after)");
                    // ASSERT failures inside run only return from the lambda, so the loops check
                    // for a fatal failure here and end the test.
                    if (::testing::Test::HasFatalFailure())
                        return;
                }
    }
}
