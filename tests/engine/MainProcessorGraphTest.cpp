#include "EngineTestSupport.h"
#include "core/ParameterIds.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <limits>

using namespace enginetest;
using zozavodi::DodarirAudioProcessor;
using zozavodi::MainProcessorGraph;
using FadeState = MainProcessorGraph::FadeState;

namespace
{
constexpr int monoInputIndex = 0, stereoInputIndex = 1;
constexpr int monoOutputIndex = 0, stereoOutputIndex = 1, binauralOutputIndex = 2;

/** A top graph over an identity graph, so that its output is exactly its own fade (and gain)
    applied to the input. The parameters live in a processor of their own. */
struct TopGraphFixture
{
    explicit TopGraphFixture (IdentityGraphFactory::Options options = {false, nullptr})
        : top (host.getApvtsManager(), std::make_unique<IdentityGraphFactory> (options, &factoryCalls))
    {
        top.enableAllBuses();
    }

    /** Runs blocks of constant 1.0 and appends channel 0 of the output. */
    void run (int blocks, int blockSize, std::vector<float>& out)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < blocks; ++b)
        {
            fill (block, 1.0f);
            top.processBlock (block, midi);
            for (int i = 0; i < blockSize; ++i)
                out.push_back (block.getSample (0, i));
            EXPECT_EQ (block.getSample (1, blockSize - 1), block.getSample (0, blockSize - 1));
        }
    }

    /** Changes the output configuration while playing, runs the fade-out to its end and waits for
        the graph of the new pair: the next block starts its fade-in. */
    bool switchGraph (int blockSize)
    {
        outputIndex = outputIndex == stereoOutputIndex ? binauralOutputIndex : stereoOutputIndex;
        setParameter (host, zozavodi::ParameterIds::outputChannelConfig, static_cast<float> (outputIndex));
        // At least one block: right after a preparation the state is closed already.
        std::vector<float> ignored;
        for (int i = 0; i < 100000; ++i)
        {
            run (1, blockSize, ignored);
            if (top.getFadeState() == FadeState::closed)
                break;
        }
        return waitForGraph (top);
    }

    DodarirAudioProcessor host;
    std::atomic<int> factoryCalls{0};
    MainProcessorGraph top;
    int outputIndex = binauralOutputIndex;
};

/** The samples of a fade that starts at `startDb` and moves by whole blocks: each block one linear
    ramp between the levels at its two ends. */
std::vector<float> expectedFade (double startDb, bool rising, double rate, int blockSize, int blocks)
{
    std::vector<float> samples;
    for (int b = 0; b < blocks; ++b)
    {
        const auto at = [&] (double s)
        { return rising ? fadeInLevelDb (startDb, rate, s) : fadeOutLevelDb (startDb, rate, s); };
        const auto from = static_cast<float> (dbToGain (at (static_cast<double> (b) * blockSize)));
        const auto to = static_cast<float> (dbToGain (at (static_cast<double> (b + 1) * blockSize)));
        for (int i = 0; i < blockSize; ++i)
            samples.push_back (from + (to - from) * static_cast<float> (i) / static_cast<float> (blockSize));
    }
    return samples;
}

int fadeBlocks (double rate, int blockSize)
{
    return static_cast<int> (std::ceil (rate * 0.05 / blockSize));
}

/** The framework's gain ramp sums its increment sample by sample in single precision. */
float rampTolerance (int blockSize)
{
    return 2.0e-6f + 1.0e-7f * static_cast<float> (blockSize);
}
} // namespace

TEST (MainProcessorGraph, EveryPreparationBuildsTheGraphOfTheCurrentPairAndFadesItInFromItsFirstBlock)
{
    constexpr double rate = 48000.0;
    constexpr int size = 256;
    const auto blocks = fadeBlocks (rate, size);
    const auto expected = expectedFade (-48.0, true, rate, size, blocks);
    const auto expectFadeIn = [&] (TopGraphFixture& f)
    {
        std::vector<float> out;
        f.run (blocks, size, out);
        ASSERT_EQ (out.size(), expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], rampTolerance (size)) << "sample " << i;
        EXPECT_EQ (f.top.getFadeState(), FadeState::open);
    };

    TopGraphFixture f;
    f.top.prepareToPlay (rate, size);
    EXPECT_FALSE (f.top.getRequiredGraphConfig().has_value());
    EXPECT_EQ (f.top.getFadeState(), FadeState::closed);
    EXPECT_EQ (f.factoryCalls.load(), 1);
    // The default parameters name "Mono" in and "Binaural(ZUD)" out.
    EXPECT_EQ (f.top.getChannelConfigsFromParameters(), (zozavodi::ChannelConfigPair{2, 4}));
    expectFadeIn (f);

    // The host prepares again (a re-activation): the same graph fades in anew.
    f.top.releaseResources();
    f.top.prepareToPlay (rate, size);
    EXPECT_EQ (f.factoryCalls.load(), 1);
    expectFadeIn (f);

    // A pair restored before the next preparation (a session being loaded): its graph replaces
    // the installed one there and then, and fades in from the first block.
    setParameter (f.host, zozavodi::ParameterIds::outputChannelConfig, stereoOutputIndex);
    f.top.releaseResources();
    f.top.prepareToPlay (rate, size);
    EXPECT_FALSE (f.top.getRequiredGraphConfig().has_value());
    EXPECT_EQ (f.factoryCalls.load(), 2);
    expectFadeIn (f);
}

TEST (MainProcessorGraph, PreparingAgainWithTheSameSettingsReusesTheGraphResetAndWithoutAllocating)
{
    NodeProbe probe;
    TopGraphFixture f ({true, &probe});
    f.top.prepareToPlay (48000.0, 512);
    const auto* graph = f.top.getInstalledGraph();
    ASSERT_NE (graph, nullptr);
    std::vector<float> out;
    f.run (8, 512, out);
    ASSERT_EQ (f.top.getFadeState(), FadeState::open);
    ASSERT_EQ (probe.prepares.load(), 1);

    // What a host does on every re-activation.
    for (int round = 0; round < 3; ++round)
    {
        const auto resetsBefore = probe.resets.load();
        std::size_t allocations = 0;
        {
            const ScopedAllocationCounter counter;
            f.top.releaseResources();
            f.top.prepareToPlay (48000.0, 512);
            allocations = counter.getCount();
        }
        EXPECT_EQ (allocations, 0u) << "round " << round;
        EXPECT_EQ (f.top.getInstalledGraph(), graph);
        EXPECT_EQ (f.factoryCalls.load(), 1);
        EXPECT_EQ (probe.prepares.load(), 1);
        EXPECT_EQ (probe.resets.load(), resetsBefore + 1);
        EXPECT_EQ (f.top.getFadeState(), FadeState::closed);

        out.clear();
        f.run (1, 512, out);
        EXPECT_EQ (f.top.getFadeState(), FadeState::fadingIn);
        EXPECT_NEAR (out.front(), dbToGain (-48.0), 1.0e-6);
    }

    // Another block size prepares the graph for it.
    f.top.releaseResources();
    f.top.prepareToPlay (48000.0, 256);
    EXPECT_EQ (probe.prepares.load(), 2);
    out.clear();
    f.run (2, 256, out);
    EXPECT_GT (out.back(), 0.0f);
}

TEST (MainProcessorGraph, SettingsNoGraphCanRunWithGiveSilenceUntilAUsablePreparation)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double rate;
        int size;
    };
    const Case cases[] = {{-48000.0, 512},
                          {0.0, 512},
                          {nan, 512},
                          {inf, 512},
                          {0.001, 512},
                          {1.0e-300, 512},
                          {1.0e300, 512},
                          {48000.0, 0},
                          {48000.0, -1}};

    NodeProbe probe;
    TopGraphFixture f ({true, &probe});
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.rate) + " Hz, " + juce::String (c.size));
        f.top.releaseResources();
        f.top.prepareToPlay (c.rate, c.size);
        double rate = -1.0;
        int size = -1;
        f.top.getSampleRateAndBlockSize (rate, size);
        EXPECT_EQ (rate, 0.0);
        EXPECT_EQ (size, 0);
        pumpFor (60); // the updater may build, but prepares nothing with these settings

        std::vector<float> out;
        f.run (2, 64, out);
        for (const auto sample : out)
            ASSERT_EQ (sample, 0.0f);

        f.top.releaseResources();
        f.top.prepareToPlay (48000.0, 64);
        out.clear();
        f.run (fadeBlocks (48000.0, 64) + 1, 64, out);
        EXPECT_EQ (out.back(), 1.0f);
    }
    // Only the usable settings ever reached the graph: the first of them prepared it, and every
    // later one, the same, reused it.
    EXPECT_EQ (probe.prepares.load(), 1);
}

TEST (MainProcessorGraph, FadeInRampsFromTheFloorToUnityInFiftyMilliseconds)
{
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    const int sizes[] = {1, 17, 441, 480, 1000, 4096};

    TopGraphFixture f;
    for (const auto rate : rates)
        for (const auto size : sizes)
        {
            f.top.releaseResources();
            f.top.prepareToPlay (rate, size);
            ASSERT_TRUE (f.switchGraph (size));

            const auto blocks = fadeBlocks (rate, size);
            std::vector<float> out;
            f.run (blocks, size, out);
            EXPECT_EQ (f.top.getFadeState(), FadeState::open) << rate << " Hz, " << size;

            const auto expected = expectedFade (-48.0, true, rate, size, blocks);
            ASSERT_EQ (out.size(), expected.size());
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR (out[i], expected[i], rampTolerance (size)) << rate << " Hz, " << size << ", sample " << i;

            // Open: the graph's output passes unchanged.
            out.clear();
            f.run (1, size, out);
            for (const auto sample : out)
                ASSERT_EQ (sample, 1.0f);
        }
}

TEST (MainProcessorGraph, FirstFadeInBlockAt48kHzIn480SampleBlocksRampsToMinus38Point4Decibels)
{
    TopGraphFixture f;
    f.top.prepareToPlay (48000.0, 480);
    ASSERT_TRUE (f.switchGraph (480));
    std::vector<float> out;
    f.run (1, 480, out);
    EXPECT_NEAR (out.front(), 0.00398107f, 1.0e-7f);
    EXPECT_NEAR (f.top.getFadeLevelDb(), -38.4, 1.0e-9);
    EXPECT_EQ (f.top.getFadeState(), FadeState::fadingIn);
}

TEST (MainProcessorGraph, ConfigurationChangeFadesOutDetachesRebuildsAndFadesInWithoutAJump)
{
    constexpr double rate = 48000.0;
    constexpr int size = 480;
    TopGraphFixture f;
    f.top.prepareToPlay (rate, size);
    ASSERT_TRUE (waitForGraph (f.top));

    std::vector<float> out;
    f.run (fadeBlocks (rate, size) + 2, size, out);
    ASSERT_EQ (f.top.getFadeState(), FadeState::open);
    const auto callsBefore = f.factoryCalls.load();

    setParameter (f.host, zozavodi::ParameterIds::outputChannelConfig, stereoOutputIndex);
    const auto changeAt = out.size();

    // 50 ms of falling ramp; the graph goes at the end of the block that reaches the floor.
    f.run (fadeBlocks (rate, size), size, out);
    EXPECT_EQ (f.top.getFadeState(), FadeState::closed);
    EXPECT_TRUE (f.top.getRequiredGraphConfig().has_value());
    const auto fadeOut = expectedFade (0.0, false, rate, size, fadeBlocks (rate, size));
    for (size_t i = 0; i < fadeOut.size(); ++i)
        ASSERT_NEAR (out[changeAt + i], fadeOut[i], rampTolerance (size)) << i;

    // Silent until the updater has installed the graph for the new pair.
    const auto silentFrom = out.size();
    f.run (3, size, out);
    for (auto i = silentFrom; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f);

    ASSERT_TRUE (waitForGraph (f.top));
    EXPECT_EQ (f.factoryCalls.load(), callsBefore + 1);
    EXPECT_EQ (f.top.getChannelConfigsFromParameters(), (zozavodi::ChannelConfigPair{2, 3}));

    const auto fadeInFrom = out.size();
    f.run (fadeBlocks (rate, size) + 1, size, out);
    EXPECT_EQ (f.top.getFadeState(), FadeState::open);
    const auto fadeIn = expectedFade (-48.0, true, rate, size, fadeBlocks (rate, size));
    for (size_t i = 0; i < fadeIn.size(); ++i)
        ASSERT_NEAR (out[fadeInFrom + i], fadeIn[i], rampTolerance (size)) << i;

    // Nowhere a step larger than the fade's own: the floor (-48 dB) against silence.
    float largestStep = 0.0f;
    for (size_t i = 1; i < out.size(); ++i)
        largestStep = std::max (largestStep, std::abs (out[i] - out[i - 1]));
    EXPECT_LE (largestStep, 0.0041f);
}

TEST (MainProcessorGraph, OfflineEveryHandOverCompletesWithinTheBlocksWithoutASilentBlock)
{
    // No message loop runs here: offline, nothing may wait for the updater's tick.
    constexpr double rate = 48000.0;
    constexpr int size = 480;
    const auto blocks = fadeBlocks (rate, size);
    const auto expectRun = [&] (TopGraphFixture& f, const std::vector<float>& expected, const char* what)
    {
        std::vector<float> out;
        f.run (static_cast<int> (expected.size()) / size, size, out);
        ASSERT_EQ (out.size(), expected.size());
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR (out[i], expected[i], rampTolerance (size)) << what << ", sample " << i;
    };
    const auto fadeIn = expectedFade (-48.0, true, rate, size, blocks);
    const auto fadeOut = expectedFade (0.0, false, rate, size, blocks);

    TopGraphFixture f;
    f.top.setNonRealtime (true);
    f.top.prepareToPlay (rate, size);
    ASSERT_EQ (f.factoryCalls.load(), 1);

    // A pair set after the preparation, before anything was heard: its graph replaces the
    // prepared one before the first block, which starts the fade-in.
    setParameter (f.host, zozavodi::ParameterIds::outputChannelConfig, stereoOutputIndex);
    expectRun (f, fadeIn, "fade-in of the pair set after the preparation");
    EXPECT_EQ (f.factoryCalls.load(), 2);
    EXPECT_EQ (f.top.getFadeState(), FadeState::open);

    // A change while heard: the fade-out as in real time, then the next block already fades the
    // new graph in.
    setParameter (f.host, zozavodi::ParameterIds::outputChannelConfig, binauralOutputIndex);
    auto fadeOutThenIn = fadeOut;
    fadeOutThenIn.insert (fadeOutThenIn.end(), fadeIn.begin(), fadeIn.end());
    expectRun (f, fadeOutThenIn, "hand-over while playing");
    EXPECT_EQ (f.factoryCalls.load(), 3);
    EXPECT_EQ (f.top.getChannelConfigsFromParameters(), (zozavodi::ChannelConfigPair{2, 4}));
    EXPECT_FALSE (f.top.getRequiredGraphConfig().has_value());

    // Back in real time the audio thread builds nothing: after a fade-out it is silent until a tick.
    f.top.setNonRealtime (false);
    setParameter (f.host, zozavodi::ParameterIds::outputChannelConfig, stereoOutputIndex);
    auto fadeOutThenSilence = fadeOut;
    fadeOutThenSilence.insert (fadeOutThenSilence.end(), static_cast<size_t> (3 * size), 0.0f);
    expectRun (f, fadeOutThenSilence, "real-time hand-over");
    EXPECT_EQ (f.factoryCalls.load(), 3);
    ASSERT_TRUE (waitForGraph (f.top));
    EXPECT_EQ (f.factoryCalls.load(), 4);
}

TEST (MainProcessorGraph, ChangeAndChangeBackWithinTheFadeStillRebuildsForTheRestoredPair)
{
    TopGraphFixture f;
    f.top.prepareToPlay (48000.0, 480);
    ASSERT_TRUE (waitForGraph (f.top));
    std::vector<float> out;
    f.run (8, 480, out);
    const auto calls = f.factoryCalls.load();

    setParameter (f.host, zozavodi::ParameterIds::inputChannelConfig, stereoInputIndex);
    f.run (2, 480, out);
    setParameter (f.host, zozavodi::ParameterIds::inputChannelConfig, monoInputIndex);
    f.run (3, 480, out);
    EXPECT_EQ (f.top.getFadeState(), FadeState::closed);
    EXPECT_TRUE (f.top.getRequiredGraphConfig().has_value());

    ASSERT_TRUE (waitForGraph (f.top));
    EXPECT_EQ (f.factoryCalls.load(), calls + 1);
    EXPECT_EQ (f.top.getChannelConfigsFromParameters(), (zozavodi::ChannelConfigPair{2, 4}));
}

TEST (MainProcessorGraph, ChangeWhileFadingInFadesOutFromTheLevelReached)
{
    constexpr double rate = 48000.0;
    TopGraphFixture f;
    f.top.prepareToPlay (rate, 1400);
    ASSERT_TRUE (f.switchGraph (1400));

    std::vector<float> out;
    f.run (1, 1400, out); // 1400 samples of a 2400-sample fade: -20 dB
    ASSERT_NEAR (f.top.getFadeLevelDb(), -20.0, 1.0e-9);

    setParameter (f.host, zozavodi::ParameterIds::outputChannelConfig, monoOutputIndex);
    out.clear();
    int blocks = 0;
    while (f.top.getFadeState() != FadeState::closed && blocks < 1000)
    {
        f.run (1, 48, out);
        ++blocks;
    }
    EXPECT_NEAR (out.front(), 0.1f, 1.0e-6f); // continues from -20 dB, no jump
    // 28 dB at 48 dB per 50 ms: 29.2 ms, finished in whole 1 ms blocks.
    EXPECT_EQ (blocks, 30);
    const auto expected = expectedFade (-20.0, false, rate, 48, 30);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_NEAR (out[i], expected[i], rampTolerance (48)) << i;
}

TEST (MainProcessorGraph, MasterGainFollowsItsLawRampedOverOneBlock)
{
    TopGraphFixture f ({true, nullptr});
    constexpr int size = 256;
    f.top.prepareToPlay (48000.0, size);
    ASSERT_TRUE (waitForGraph (f.top));
    std::vector<float> out;
    f.run (fadeBlocks (48000.0, size) + 2, size, out);
    ASSERT_EQ (out.back(), 1.0f);

    struct Case
    {
        float gainDb;
        float linear;
    };
    float previous = 1.0f;
    for (const auto& c : {Case{-20.0f, 0.1f}, Case{-6.0f, 0.501187f}, Case{12.0f, 2.0f}, Case{0.0f, 1.0f}})
    {
        setParameter (f.host, zozavodi::ParameterIds::masterGain, c.gainDb);
        out.clear();
        f.run (2, size, out);
        for (int i = 0; i < size; ++i)
            ASSERT_NEAR (
                out[static_cast<size_t> (i)], previous + (c.linear - previous) * static_cast<float> (i) / size, 1.0e-5f)
                << c.gainDb << " dB, sample " << i;
        for (int i = size; i < 2 * size; ++i)
            ASSERT_NEAR (out[static_cast<size_t> (i)], c.linear, 1.0e-5f) << c.gainDb << " dB";
        previous = c.linear;
    }
}

TEST (MainProcessorGraph, ChoiceIndicesNameTheSameIdsAsTheParameterTexts)
{
    DodarirAudioProcessor host;
    MainProcessorGraph top (host.getApvtsManager());
    auto* apvts = host.getApvtsManager();

    for (int input = 0; input < 2; ++input)
        for (int output = 0; output < 3; ++output)
        {
            setParameter (host, zozavodi::ParameterIds::inputChannelConfig, static_cast<float> (input));
            setParameter (host, zozavodi::ParameterIds::outputChannelConfig, static_cast<float> (output));
            const zozavodi::ChannelConfigPair fromTexts{apvts->getCurrentChannelConfig (0),
                                                        apvts->getCurrentChannelConfig (1)};
            EXPECT_EQ (top.getChannelConfigsFromParameters(), fromTexts) << input << "/" << output;
        }
}

TEST (MainProcessorGraph, ReadingTheConfigurationDoesNotAllocate)
{
    DodarirAudioProcessor host;
    MainProcessorGraph top (host.getApvtsManager());
    const ScopedAllocationCounter counter;
    for (int i = 0; i < 100; ++i)
        top.getChannelConfigsFromParameters();
    EXPECT_EQ (counter.getCount(), 0u);
}

TEST (MainProcessorGraph, PrepareReachesTheInstalledGraphAndBusLayoutsFollow)
{
    NodeProbe probe;
    TopGraphFixture f ({false, &probe});
    f.top.prepareToPlay (48000.0, 512);
    ASSERT_TRUE (waitForGraph (f.top));
    EXPECT_EQ (probe.prepares.load(), 1);

    // Same settings again: nothing to redo. New settings: the installed graph follows at once.
    f.top.prepareToPlay (48000.0, 512);
    EXPECT_EQ (probe.prepares.load(), 1);
    f.top.releaseResources();
    f.top.prepareToPlay (96000.0, 128);
    probe.expectedSampleRate = 96000.0;
    std::vector<float> out;
    f.run (4, 128, out);
    EXPECT_EQ (probe.staleBlocks.load(), 0);
    EXPECT_GT (out.back(), 0.0f);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_TRUE (f.top.setBusesLayout (mono));
    EXPECT_EQ (f.top.getTotalNumOutputChannels(), 1);
}

TEST (MainProcessorGraph, NoAllocationAcrossAConfigurationChange)
{
    // The whole road of the plug-in, with the standard factory.
    DodarirAudioProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    auto& top = *processor.getMainProcessorGraph();
    ASSERT_TRUE (waitForGraph (top));

    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;
    const auto process = [&]
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 480; ++i)
                block.setSample (c, i, std::sin (static_cast<float> (i) * 0.05f) * 0.25f);
        const ScopedAllocationCounter counter;
        processor.processBlock (block, midi);
        allocations += counter.getCount();
    };

    for (int i = 0; i < 10; ++i)
        process();
    ASSERT_EQ (top.getFadeState(), FadeState::open);

    setParameter (processor, zozavodi::ParameterIds::outputChannelConfig, stereoOutputIndex);
    setParameter (processor, zozavodi::ParameterIds::inputChannelConfig, stereoInputIndex);
    for (int i = 0; i < 200 && top.getFadeState() != FadeState::open; ++i)
    {
        process();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    EXPECT_EQ (top.getFadeState(), FadeState::open);
    for (int i = 0; i < 10; ++i)
        process();
    EXPECT_EQ (allocations, 0u);
}
