#include "core/ParameterIds.h"
#include "engine/BinauralImpulseResponses.h"
#include "engine/BinauralProcessor.h"
#include "engine/CubeCornerGains.h"
#include "support/AllocationCounter.h"
#include "support/PluginHost.h"
#include "support/SignalMeasures.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <thread>

// The binaural output as a DAW meets it: the bundle loaded through VST3 hosting, a mono source
// placed with the position parameters, the ears compared with the embedded responses.

using namespace zozavodi;

namespace
{
constexpr int responseFrames = 32768;
constexpr float dcLevel = 0.25f;

juce::AudioBuffer<float> readAssetPair (int corner)
{
    const auto& file = binauralImpulseResponses[static_cast<size_t> (corner)];
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
        new juce::MemoryInputStream (file.data, static_cast<size_t> (file.sizeInBytes), false), true));
    juce::AudioBuffer<float> pair (2, responseFrames);
    reader->read (&pair, 0, responseFrames, 0, true, true);
    return pair;
}

double gainDb (const juce::AudioBuffer<float>& response, int channel, double sampleRate, double frequency)
{
    std::complex<double> sum;
    for (int i = 0; i < response.getNumSamples(); ++i)
        sum += static_cast<double> (response.getSample (channel, i)) *
               std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
    return 20.0 * std::log10 (std::abs (sum) + 1e-12);
}

/** The ears' steady output for a constant input at a source position, from the renderer itself. */
std::pair<float, float> steadyOutputFor (const Position3D& position, double rate, int blockSize)
{
    BinauralProcessor renderer;
    renderer.prepareToPlay (rate, blockSize);
    const auto gains = computeCubeCornerGains (position);
    juce::AudioBuffer<float> block (8, blockSize);
    juce::MidiBuffer midi;
    for (int b = 0; b < static_cast<int> (0.3 * rate) / blockSize; ++b)
    {
        for (int c = 0; c < 8; ++c)
            juce::FloatVectorOperations::fill (
                block.getWritePointer (c), dcLevel * gains[static_cast<size_t> (c)], blockSize);
        renderer.processBlock (block, midi);
    }
    return {block.getSample (0, blockSize - 1), block.getSample (1, blockSize - 1)};
}

class HostedRenderer
{
public:
    HostedRenderer (double sampleRate, int maxBlockSize)
        : rate (sampleRate)
        , blockSize (maxBlockSize)
        , instance (PluginHost::createInstance (sampleRate, maxBlockSize))
    {
        if (instance != nullptr)
            block.setSize (std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()),
                           blockSize);
    }

    ~HostedRenderer()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    bool isLoaded() const { return instance != nullptr; }

    /** A source with no distance attenuation or shelf, at (x, y, z). */
    void placeSource (float x, float y, float z)
    {
        set (ParameterIds::distanceGainAttCurve, 1.0f); // "Off"
        set (ParameterIds::distanceEqGainAttCurve, 1.0f);
        set (ParameterIds::x, (x + 3.0f) / 6.0f);
        set (ParameterIds::y, (y + 3.0f) / 6.0f);
        set (ParameterIds::z, (z + 3.0f) / 6.0f);
    }

    void prepare() { instance->prepareToPlay (rate, blockSize); }
    int getLatencySamples() const { return instance->getLatencySamples(); }

    /** One block: `input` (or silence) on the first input channel; returns the two ears. */
    juce::AudioBuffer<float> process (const float* input)
    {
        block.clear();
        if (input != nullptr)
            block.copyFrom (0, 0, input, blockSize);
        instance->processBlock (block, midi);
        juce::AudioBuffer<float> ears (2, blockSize);
        for (int c = 0; c < 2; ++c)
            ears.copyFrom (c, 0, block, c, 0, blockSize);
        return ears;
    }

    /** Runs `signal` through in whole blocks (its length a multiple of the block size). */
    juce::AudioBuffer<float> run (const std::vector<float>& signal)
    {
        juce::AudioBuffer<float> out (2, static_cast<int> (signal.size()));
        for (int start = 0; start < out.getNumSamples(); start += blockSize)
        {
            const auto ears = process (signal.data() + start);
            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, start, ears, c, 0, blockSize);
        }
        return out;
    }

    void runSilence (double seconds)
    {
        for (int b = 0; b < static_cast<int> (seconds * rate) / blockSize + 1; ++b)
            process (nullptr);
    }

    /** Feeds a constant input, letting the plug-in's message thread build the graph and place
        the source, until the ears hold the expected steady levels. */
    bool settleOn (std::pair<float, float> expected)
    {
        const std::vector<float> dc (static_cast<size_t> (blockSize), dcLevel);
        const auto deadline = juce::Time::getMillisecondCounter() + 20000;
        while (juce::Time::getMillisecondCounter() < deadline)
        {
            for (int b = 0; b < 8; ++b)
            {
                const auto ears = process (dc.data());
                const auto left = ears.getSample (0, blockSize - 1), right = ears.getSample (1, blockSize - 1);
                if (std::abs (left - expected.first) < 1.0e-3f * std::abs (expected.first) + 1.0e-6f &&
                    std::abs (right - expected.second) < 1.0e-3f * std::abs (expected.second) + 1.0e-6f &&
                    // Flat across the block, so no glide is under way; the convolver may round
                    // the parts of a block differently, so flat means within rounding.
                    std::abs (ears.getSample (0, 0) - left) <= 1.0e-5f * std::abs (left))
                    return true;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return false;
    }

    const double rate;
    const int blockSize;

private:
    void set (const char* id, float normalised)
    {
        auto* parameter = PluginHost::findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> block;
    juce::MidiBuffer midi;
};

std::vector<float> impulse (int length)
{
    std::vector<float> signal (static_cast<size_t> (length), 0.0f);
    signal[0] = 1.0f;
    return signal;
}

// The source on the bottom front left corner: only that corner plays.
const Position3D cornerPosition{-1.0, 1.0, -1.0};
} // namespace

TEST (BinauralHost, At192kOneCornerGivesItsResponsePair)
{
    HostedRenderer host (192000.0, 512);
    ASSERT_TRUE (host.isLoaded());
    host.placeSource (-1.0f, 1.0f, -1.0f);
    host.prepare();
    ASSERT_TRUE (host.settleOn (steadyOutputFor (cornerPosition, host.rate, host.blockSize)));
    EXPECT_EQ (host.getLatencySamples(), 0);

    host.runSilence (0.5);
    const auto output = host.run (impulse (responseFrames + 1024));
    const auto expected = readAssetPair (0);
    for (int ear = 0; ear < 2; ++ear)
    {
        float worst = 0.0f;
        for (int i = 0; i < output.getNumSamples(); ++i)
            worst = std::max (
                worst,
                std::abs (output.getSample (ear, i) - (i < responseFrames ? expected.getSample (ear, i) : 0.0f)));
        EXPECT_LT (worst, 1.0e-5f) << "ear " << ear;
    }
}

TEST (BinauralHost, At48kTheGainMatchesTheStoredPair)
{
    HostedRenderer host (48000.0, 512);
    ASSERT_TRUE (host.isLoaded());
    host.placeSource (-1.0f, 1.0f, -1.0f);
    host.prepare();
    ASSERT_TRUE (host.settleOn (steadyOutputFor (cornerPosition, host.rate, host.blockSize)));
    EXPECT_EQ (host.getLatencySamples(), 0);

    host.runSilence (0.5);
    const auto output = host.run (impulse (8192));
    for (int ear = 0; ear < 2; ++ear)
        for (int i = 0; i < output.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (output.getSample (ear, i)));

    const auto stored = readAssetPair (0);
    for (int ear = 0; ear < 2; ++ear)
        for (const double frequency : {250.0, 1000.0, 3000.0, 6000.0, 9000.0})
            EXPECT_NEAR (gainDb (output, ear, 48000.0, frequency), gainDb (stored, ear, 192000.0, frequency), 0.5)
                << "ear " << ear << ", " << frequency << " Hz";
}

// A source on the left reaches the left ear louder and earlier; on the right, the mirror.
TEST (BinauralHost, SideSourceIsLouderAndEarlierInTheNearEar)
{
    for (const float x : {-1.0f, 1.0f})
    {
        SCOPED_TRACE ("X = " + juce::String (x));
        HostedRenderer host (48000.0, 480);
        ASSERT_TRUE (host.isLoaded());
        host.placeSource (x, 0.0f, 0.0f);
        host.prepare();
        ASSERT_TRUE (host.settleOn (steadyOutputFor ({x, 0.0, 0.0}, host.rate, host.blockSize)));

        host.runSilence (0.5);
        const auto output = host.run (impulse (4800));
        const int nearEar = x < 0.0f ? 0 : 1, farEar = 1 - nearEar;
        EXPECT_GT (10.0 * std::log10 (energy (output, nearEar) / energy (output, farEar)), 3.0);
        EXPECT_GE (onset (output, farEar) - onset (output, nearEar), 10);
    }
}

// From the first block that the new graph renders, each block of output is the settled
// renderer's response under a gain ramp (the graph's fade-in and gain node): never the input passed
// through while responses load. The settled response is taken from the same instance later, fed the
// same signal from the same block on.
TEST (BinauralHost, NoBurstAfterActivation)
{
    HostedRenderer host (48000.0, 480);
    ASSERT_TRUE (host.isLoaded());
    const int n = host.blockSize;
    // Long enough for the plug-in's message thread to have installed the first graph.
    PluginHost::waitUntil ([] { return false; }, 500);
    host.prepare();

    juce::Random random (5);
    std::vector<float> noise (static_cast<size_t> (n) * 400);
    for (auto& sample : noise)
        sample = random.nextFloat() - 0.5f;

    // Activation: blocks paced so that the graph gets ready while they run; 50 ms from the first
    // block that it renders.
    constexpr int blocksToCheck = 5;
    int firstBlock = -1;
    std::vector<juce::AudioBuffer<float>> first;
    for (int b = 0; b < 400 && (firstBlock < 0 || b < firstBlock + blocksToCheck); ++b)
    {
        auto ears = host.process (noise.data() + static_cast<size_t> (b * n));
        if (firstBlock < 0 && ears.getMagnitude (0, n) > 0.0f)
            firstBlock = b;
        if (firstBlock >= 0)
            first.push_back (std::move (ears));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_GE (firstBlock, 0) << "the graph never rendered";

    host.runSilence (1.0);
    const std::vector<float> same (noise.begin() + firstBlock * n, noise.begin() + (firstBlock + blocksToCheck) * n);
    const auto settled = host.run (same);
    const auto scale = settled.getMagnitude (0, settled.getNumSamples());

    for (int b = 0; b < blocksToCheck; ++b)
    {
        // Least-squares fit of output = (from + (to - from) * i / n) * settled, both ears together.
        const auto& out = first[static_cast<size_t> (b)];
        double ss = 0, sr = 0, rr = 0, ys = 0, yr = 0;
        for (int ear = 0; ear < 2; ++ear)
            for (int i = 0; i < n; ++i)
            {
                const double s = settled.getSample (ear, b * n + i), r = s * i / n, y = out.getSample (ear, i);
                ss += s * s, sr += s * r, rr += r * r, ys += y * s, yr += y * r;
            }
        const double det = ss * rr - sr * sr;
        const double from = (ys * rr - yr * sr) / det, slope = (yr * ss - ys * sr) / det;

        float worst = 0.0f;
        for (int ear = 0; ear < 2; ++ear)
            for (int i = 0; i < n; ++i)
            {
                const auto fitted = (from + slope * i / n) * settled.getSample (ear, b * n + i);
                worst = std::max (worst, static_cast<float> (std::abs (out.getSample (ear, i) - fitted)));
            }
        EXPECT_LT (worst, 1.0e-4f * scale) << "block " << b;
        EXPECT_GE (std::min (from, from + slope), -1.0e-3) << "block " << b;
        EXPECT_LE (std::max (from, from + slope), 1.0 + 1.0e-3) << "block " << b;
    }
}

// Every output, and the binaural one above all with its transforms, renders blocks of any size up
// to the prepared one, with every automatable parameter moving in every block, without a single
// allocation anywhere inside the host's call: the framework's wrapper and graph count as ours.
TEST (BinauralHost, EveryOutputRendersChangingBlocksUnderAutomationWithoutAllocating)
{
    constexpr double rate = 48000.0;
    constexpr int maxBlockSize = 512;
    auto instance = PluginHost::createInstance (rate, maxBlockSize);
    ASSERT_NE (instance, nullptr);
    auto* output = PluginHost::findParameter (*instance, ParameterIds::outputChannelConfig);
    ASSERT_NE (output, nullptr);
    instance->prepareToPlay (rate, maxBlockSize);

    std::vector<juce::AudioProcessorParameter*> automated;
    for (auto* parameter : instance->getParameters())
        if (parameter->isAutomatable() && parameter != instance->getBypassParameter())
            automated.push_back (parameter);
    ASSERT_GE (automated.size(), 12u);

    juce::Random random (8);
    juce::AudioBuffer<float> storage (
        std::max (instance->getTotalNumInputChannels(), instance->getTotalNumOutputChannels()), maxBlockSize);
    juce::MidiBuffer midi;
    int blockIndex = 0;
    const auto processBlock = [&] (int numSamples, bool automate)
    {
        juce::AudioBuffer<float> block (storage.getArrayOfWritePointers(), storage.getNumChannels(), numSamples);
        block.clear();
        for (int i = 0; i < numSamples; ++i)
            block.setSample (0, i, 0.5f * (random.nextFloat() - 0.5f));
        const ScopedAllocationCounter counter;
        if (automate)
            for (size_t p = 0; p < automated.size(); ++p)
                automated[p]->setValueNotifyingHost (
                    0.5f + 0.45f * std::sin (0.07f * static_cast<float> (blockIndex) + static_cast<float> (p)));
        ++blockIndex;
        instance->processBlock (block, midi);
        return std::pair{counter.getCount(), block.getMagnitude (0, 0, numSamples)};
    };

    for (const auto* name : {"Mono", "Stereo", "Binaural(ZUD)"})
    {
        output->setValueNotifyingHost (output->getValueForText (name));
        ASSERT_EQ (output->getCurrentValueAsText(), name);

        // Until the new graph is built on the plug-in's message thread and faded in.
        float loudest = 0.0f;
        for (int b = 0; b < 400 && loudest == 0.0f; ++b)
        {
            loudest = processBlock (maxBlockSize, false).second;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        for (int b = 0; b < 50; ++b)
            processBlock (maxBlockSize, false);
        ASSERT_GT (loudest, 0.0f) << name;

        // Sizes as hosts split blocks at automation points and loop ends: each new size comes
        // after a different one, and the smallest and the prepared size follow each other.
        std::size_t allocations = 0;
        int blocks = 0;
        for (int repeat = 0; repeat < 20; ++repeat)
            for (const int n : {512, 1, 37, 300, 64, 511, 2, 512, 128, 200, 5, 512, 1, 333, 17})
            {
                allocations += processBlock (n, true).first;
                ++blocks;
            }
        EXPECT_EQ (allocations, 0u) << name << ", over " << blocks << " blocks";
    }
    instance->releaseResources();
}
