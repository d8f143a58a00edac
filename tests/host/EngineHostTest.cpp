#include "support/AllocationCounter.h"
#include "support/PluginHost.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// The engine as a DAW meets it: the bundle loaded through VST3 hosting. In real time its graph is
// built on the plug-in's own message thread while the test feeds blocks; offline, within the block
// that needs it.

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 480; // 10 ms: a fade is five blocks
constexpr int fadeBlocks = 5;
constexpr float input = 0.25f;

enum class Mode
{
    realtime,
    offline
};

struct HostedEngine
{
    explicit HostedEngine (Mode mode = Mode::realtime, const juce::MemoryBlock* restoredFirst = nullptr)
    {
        instance = PluginHost::createInstance (rate, blockSize);
        if (instance != nullptr)
        {
            if (restoredFirst != nullptr)
                PluginHost::setComponentState (*instance, *restoredFirst);
            // Sent as the VST3 process mode of the setup and of every block.
            instance->setNonRealtime (mode == Mode::offline);
            instance->prepareToPlay (rate, blockSize);
        }
    }

    ~HostedEngine()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    /** One block of constant input on both channels; returns channel 0. */
    std::vector<float> process()
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), input, blockSize);
        {
            const ScopedAllocationCounter counter;
            instance->processBlock (block, midi);
            allocations += counter.getCount();
        }
        ++blocks;
        return {block.getReadPointer (0), block.getReadPointer (0) + blockSize};
    }

    /** Blocks until the output is steady and non-silent (graph built, faded in, chain settled). */
    float settle()
    {
        float previous = 0.0f;
        for (int attempt = 0; attempt < 500; ++attempt)
        {
            const auto out = process();
            if (std::abs (out.back()) > 1.0e-3f && std::abs (out.back() - previous) < 1.0e-6f &&
                std::abs (out.front() - out.back()) < 1.0e-6f)
                return out.back();
            previous = out.back();
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
        return 0.0f;
    }

    void set (const juce::String& id, float normalised)
    {
        auto* parameter = PluginHost::findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> block{2, blockSize};
    juce::MidiBuffer midi;
    std::size_t allocations = 0;
    int blocks = 0;
};

float masterGainNormalised (float gainDb)
{
    return (gainDb + 20.0f) / 32.0f;
}
float dbToGain (double db)
{
    return static_cast<float> (std::pow (10.0, db / 20.0));
}
} // namespace

TEST (EngineHost, OutputFollowsTheInputOnceTheGraphIsBuilt)
{
    HostedEngine engine;
    ASSERT_NE (engine.instance, nullptr);
    EXPECT_GT (std::abs (engine.settle()), 1.0e-3f);
}

TEST (EngineHost, MasterGainScalesTheOutputAsItsLawSaysRampedOverOneBlock)
{
    HostedEngine engine;
    ASSERT_NE (engine.instance, nullptr);
    const auto steady = engine.settle();
    ASSERT_GT (std::abs (steady), 1.0e-3f);

    struct Case
    {
        float gainDb;
        float linear;
    };
    float previous = 1.0f;
    for (const auto& c : {Case{-20.0f, 0.1f}, Case{-6.0f, 0.501187f}, Case{12.0f, 2.0f}, Case{0.0f, 1.0f}})
    {
        engine.set ("MasterGain", masterGainNormalised (c.gainDb));
        const auto ramp = engine.process();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto expected = steady * (previous + (c.linear - previous) * static_cast<float> (i) / blockSize);
            ASSERT_NEAR (ramp[static_cast<size_t> (i)], expected, 1.0e-4f * std::abs (steady) + 1.0e-6f)
                << c.gainDb << " dB, sample " << i;
        }
        for (const auto sample : engine.process())
            ASSERT_NEAR (sample, steady * c.linear, 1.0e-4f * std::abs (steady)) << c.gainDb << " dB";
        previous = c.linear;
    }
}

TEST (EngineHost, ConfigurationChangeFadesOutGoesSilentAndFadesBackIn)
{
    HostedEngine engine;
    ASSERT_NE (engine.instance, nullptr);
    const auto before = engine.settle();
    ASSERT_GT (std::abs (before), 1.0e-3f);

    engine.allocations = 0;
    engine.blocks = 0;
    const auto process = [&] { return engine.process(); };

    engine.set ("OutputChannelConfig", 0.5f); // "Binaural(ZUD)" to "Stereo"

    // Five blocks of falling ramp, 9.6 dB each, from the steady level.
    for (int b = 0; b < fadeBlocks; ++b)
    {
        const auto out = process();
        const auto from = dbToGain (-9.6 * b);
        const auto to = dbToGain (-9.6 * (b + 1));
        EXPECT_NEAR (out.front(), before * from, 1.0e-4f) << "fade-out block " << b;
        EXPECT_NEAR (out.back(), before * (from + (to - from) * (blockSize - 1) / blockSize), 1.0e-4f)
            << "fade-out block " << b;
    }

    // Silent until the plug-in's message thread has built and installed the new graph.
    int silentBlocks = 0;
    std::vector<float> out;
    for (int attempt = 0; attempt < 400; ++attempt)
    {
        out = process();
        if (std::any_of (out.begin(), out.end(), [] (float s) { return s != 0.0f; }))
            break;
        ++silentBlocks;
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }
    EXPECT_GE (silentBlocks, 1);

    // Five blocks of rising ramp, each below the ceiling of its end level, then the new steady level.
    std::vector<float> peaks;
    for (int b = 0; b < fadeBlocks; ++b)
    {
        if (b > 0)
            out = process();
        float peak = 0.0f;
        for (const auto s : out)
            peak = std::max (peak, std::abs (s));
        peaks.push_back (peak);
    }
    const auto after = engine.settle();
    ASSERT_GT (std::abs (after), 1.0e-3f);
    for (int b = 0; b < fadeBlocks; ++b)
        EXPECT_LE (peaks[static_cast<size_t> (b)],
                   std::abs (after) * dbToGain (-48.0 + 9.6 * (b + 1)) * 1.05f + 1.0e-5f)
            << "fade-in block " << b;
    EXPECT_GT (peaks.back(), std::abs (after) * dbToGain (-9.6) * 0.5f);

    const auto next = process();
    EXPECT_NEAR (next.front(), after, 1.0e-4f);

    EXPECT_EQ (engine.allocations, 0u) << "over " << engine.blocks << " blocks";
}

TEST (EngineHost, OfflineAConfigurationChangeFadesOutAndStraightBackInWithNoSilentBlock)
{
    HostedEngine engine (Mode::offline);
    ASSERT_NE (engine.instance, nullptr);

    // Nothing to wait for: the first blocks fade the graph in, then the output is steady.
    for (int b = 0; b < fadeBlocks + 1; ++b)
        engine.process();
    const auto before = engine.process().back();
    ASSERT_GT (std::abs (before), 1.0e-3f);

    engine.set ("OutputChannelConfig", 0.5f); // "Binaural(ZUD)" to "Stereo"
    for (int b = 0; b < fadeBlocks; ++b)
    {
        const auto out = engine.process();
        EXPECT_NEAR (out.front(), before * dbToGain (-9.6 * b), 1.0e-4f) << "fade-out block " << b;
    }

    // The new graph is built within the next block, which already rises from the floor.
    std::vector<float> peaks;
    for (int b = 0; b < fadeBlocks; ++b)
    {
        float peak = 0.0f;
        for (const auto sample : engine.process())
            peak = std::max (peak, std::abs (sample));
        peaks.push_back (peak);
    }
    const auto after = engine.process();
    ASSERT_GT (std::abs (after.back()), 1.0e-3f);
    EXPECT_NEAR (after.front(), after.back(), 1.0e-6f);
    for (int b = 0; b < fadeBlocks; ++b)
    {
        EXPECT_GT (peaks[static_cast<size_t> (b)], std::abs (after.back()) * dbToGain (-48.0 + 9.6 * b) * 0.95f)
            << "fade-in block " << b;
        EXPECT_LE (peaks[static_cast<size_t> (b)],
                   std::abs (after.back()) * dbToGain (-48.0 + 9.6 * (b + 1)) * 1.05f + 1.0e-5f)
            << "fade-in block " << b;
    }
}

TEST (EngineHost, OfflineTheFirstBlockAfterAPreparationRendersThePairSetOrRestoredSinceWithNoSilentBlock)
{
    constexpr float stereo = 0.5f;
    const auto stereoState = []
    {
        HostedEngine source;
        source.set ("OutputChannelConfig", stereo);
        return PluginHost::getComponentState (*source.instance);
    }();
    ASSERT_GT (stereoState.getSize(), 0u);

    const auto render = [] (HostedEngine& engine)
    {
        std::vector<float> out;
        for (int b = 0; b < fadeBlocks + 2; ++b)
            for (const auto sample : engine.process())
                out.push_back (sample);
        return out;
    };
    // What an instance that had the Stereo output before its offline preparation renders: the
    // fade-in from its first block.
    HostedEngine reference (Mode::offline, &stereoState);
    ASSERT_NE (reference.instance, nullptr);
    const auto expected = render (reference);
    ASSERT_GT (std::abs (expected.back()), 1.0e-3f);
    for (size_t b = 0; b < expected.size() / blockSize; ++b)
        ASSERT_GT (std::abs (expected[b * blockSize + blockSize / 2]), 1.0e-6f) << "a silent block " << b;

    struct Case
    {
        const char* what;
        std::function<void (juce::AudioPluginInstance&)> afterPreparation;
    };
    const Case cases[] = {
        {"set after the offline preparation",
         [] (juce::AudioPluginInstance& instance)
         { PluginHost::findParameter (instance, "OutputChannelConfig")->setValueNotifyingHost (stereo); }},
        {"restored after the offline preparation",
         [&] (juce::AudioPluginInstance& instance) { PluginHost::setComponentState (instance, stereoState); }},
        // A DAW's export: prepared in real time with the defaults, the session's state restored,
        // then prepared again offline when the export starts.
        {"restored after a real-time preparation, then prepared offline",
         [&] (juce::AudioPluginInstance& instance)
         {
             instance.setNonRealtime (false);
             instance.releaseResources();
             instance.prepareToPlay (rate, blockSize);
             PluginHost::setComponentState (instance, stereoState);
             instance.releaseResources();
             instance.setNonRealtime (true);
             instance.prepareToPlay (rate, blockSize);
         }},
    };

    for (const auto& c : cases)
    {
        HostedEngine engine (Mode::offline);
        ASSERT_NE (engine.instance, nullptr);
        c.afterPreparation (*engine.instance);
        const auto out = render (engine);
        ASSERT_EQ (out.size(), expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], expected[i]) << c.what << ", sample " << i;
    }
}
