#include "EngineTestSupport.h"
#include "core/ParameterIds.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <thread>

using namespace enginetest;
using zozavodi::MainProcessorGraph;

// Meant to be run under ThreadSanitizer as well (a build with DODARIR_SANITIZE=thread): the
// message thread builds, installs and deletes graphs while an audio thread processes and another
// thread keeps switching the configuration, as automation or a host would.

namespace
{
/** Runs an "audio thread" over a processor until stopped; the host thread can pause it to call
    prepareToPlay or releaseResources, which hosts never do while processing. */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& p, int blockSize)
        : processor (p)
        , size (blockSize)
    {
        thread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    template <typename Function> void whilePaused (Function&& function)
    {
        pauseRequested = true;
        while (! paused && running)
            std::this_thread::yield();
        function();
        pauseRequested = false;
    }

    std::atomic<bool> running{true};
    std::atomic<bool> pauseRequested{false};
    std::atomic<bool> paused{false};
    std::atomic<int> blocks{0};
    std::atomic<int> badSamples{0};
    std::atomic<float> lastPeak{0.0f};

private:
    void run()
    {
        juce::AudioBuffer<float> block (2, size);
        juce::MidiBuffer midi;
        float phase = 0.0f;
        while (running)
        {
            if (pauseRequested)
            {
                paused = true;
                while (pauseRequested && running)
                    std::this_thread::yield();
                paused = false;
            }

            for (int i = 0; i < size; ++i)
            {
                const auto sample = 0.25f * std::sin (phase);
                phase = std::fmod (phase + 0.06f, juce::MathConstants<float>::twoPi);
                block.setSample (0, i, sample);
                block.setSample (1, i, sample);
            }
            processor.processBlock (block, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < size; ++i)
                {
                    const auto sample = block.getSample (c, i);
                    if (! std::isfinite (sample) || std::abs (sample) > 2.0f)
                        ++badSamples;
                }
            lastPeak = block.getMagnitude (0, size);

            // Keep to a few times real time, so fades span many turns of the message loop.
            if (++blocks % 4 == 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    juce::AudioProcessor& processor;
    const int size;
    std::thread thread;
};

/** Switches the two configuration parameters at random, many times per second. */
class ConfigurationFlipper
{
public:
    explicit ConfigurationFlipper (juce::AudioProcessor& processor)
    {
        thread = std::thread (
            [this, &processor]
            {
                juce::Random random (11);
                while (running)
                {
                    setParameter (
                        processor, zozavodi::ParameterIds::inputChannelConfig, static_cast<float> (random.nextInt (2)));
                    setParameter (processor,
                                  zozavodi::ParameterIds::outputChannelConfig,
                                  static_cast<float> (random.nextInt (3)));
                    ++flips;
                    std::this_thread::sleep_for (std::chrono::milliseconds (2 + random.nextInt (20)));
                }
            });
    }

    ~ConfigurationFlipper() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> running{true};
    std::atomic<int> flips{0};

private:
    std::thread thread;
};

} // namespace

TEST (GraphHandOverStress, ConfigurationFlippingWhileTheAudioThreadProcesses)
{
    zozavodi::DodarirAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    auto& top = *processor.getMainProcessorGraph();

    AudioThread audio (processor, 256);
    {
        ConfigurationFlipper flipper (processor);
        pumpFor (2500);
        flipper.stop();
        EXPECT_GT (flipper.flips.load(), 100);
    }

    // Once the switching stops, the last pair's graph is built and faded in: no stuck silence.
    setParameter (processor, zozavodi::ParameterIds::inputChannelConfig, 1.0f);
    setParameter (processor, zozavodi::ParameterIds::outputChannelConfig, 1.0f);
    EXPECT_TRUE (pumpUntil (
        [&] { return top.getFadeState() == MainProcessorGraph::FadeState::open && audio.lastPeak.load() > 0.1f; },
        5000));
    audio.stop();

    EXPECT_GT (audio.blocks.load(), 1000);
    EXPECT_EQ (audio.badSamples.load(), 0);
}

TEST (GraphHandOverStress, HostPreparesWhileTheMessageThreadInstallsAndTheConfigurationFlips)
{
    NodeProbe probe;
    zozavodi::DodarirAudioProcessor host;
    MainProcessorGraph top (host.getApvtsManager(),
                            std::make_unique<IdentityGraphFactory> (IdentityGraphFactory::Options{true, &probe}));
    top.enableAllBuses();
    probe.expectedSampleRate = 48000.0;
    top.prepareToPlay (48000.0, 256);

    AudioThread audio (top, 256);
    ConfigurationFlipper flipper (host);

    // The host's own thread re-prepares at other rates now and then (on Linux it is not the
    // message thread), racing the message thread's installations.
    std::atomic<bool> hostRunning{true};
    std::atomic<int> prepares{0};
    std::thread hostThread (
        [&]
        {
            const double rates[] = {44100.0, 48000.0, 96000.0};
            while (hostRunning)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (37));
                audio.whilePaused (
                    [&]
                    {
                        const auto rate = rates[prepares % 3];
                        probe.expectedSampleRate = rate;
                        top.releaseResources();
                        top.prepareToPlay (rate, 256);
                    });
                ++prepares;
            }
        });

    pumpFor (2500);
    hostRunning = false;
    hostThread.join();
    flipper.stop();
    EXPECT_TRUE (waitForGraph (top));
    pumpFor (200);
    audio.stop();

    EXPECT_GT (prepares.load(), 20);
    EXPECT_EQ (probe.overlaps.load(), 0);
    EXPECT_EQ (probe.staleBlocks.load(), 0);
    EXPECT_EQ (audio.badSamples.load(), 0);
}
