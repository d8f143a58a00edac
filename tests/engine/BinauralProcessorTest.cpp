#include "engine/BinauralProcessor.h"

#include "engine/BinauralImpulseResponses.h"
#include "support/AllocationCounter.h"
#include "support/SignalMeasures.h"

#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <limits>

using namespace zozavodi;

namespace
{
constexpr int responseFrames = 32768;

juce::AudioBuffer<float> readAssetPair (int cubeChannel)
{
    const auto& file = binauralImpulseResponses[static_cast<size_t> (cubeChannel)];
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
        new juce::MemoryInputStream (file.data, static_cast<size_t> (file.sizeInBytes), false), true));
    juce::AudioBuffer<float> pair (2, responseFrames);
    reader->read (&pair, 0, responseFrames, 0, true, true);
    return pair;
}

/** Runs `input` (8 channels) through the processor in blocks; returns the two ear channels. */
juce::AudioBuffer<float> render (BinauralProcessor& processor, const juce::AudioBuffer<float>& input, int blockSize)
{
    juce::AudioBuffer<float> output (2, input.getNumSamples());
    juce::AudioBuffer<float> block (8, blockSize);
    juce::MidiBuffer midi;
    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int n = std::min (blockSize, input.getNumSamples() - start);
        block.setSize (8, n, false, false, true);
        for (int c = 0; c < 8; ++c)
            block.copyFrom (c, 0, input, c, start, n);
        processor.processBlock (block, midi);
        for (int c = 0; c < 2; ++c)
            output.copyFrom (c, start, block, c, 0, n);
    }
    return output;
}

juce::AudioBuffer<float> impulseOn (int cubeChannel, int numSamples)
{
    juce::AudioBuffer<float> input (8, numSamples);
    input.clear();
    input.setSample (cubeChannel, 0, 1.0f);
    return input;
}

/** Magnitude of a response's transfer function at one frequency, in dB. */
double gainDb (const juce::AudioBuffer<float>& response, int channel, double sampleRate, double frequency)
{
    std::complex<double> sum;
    for (int i = 0; i < response.getNumSamples(); ++i)
        sum += static_cast<double> (response.getSample (channel, i)) *
               std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency * i / sampleRate);
    return 20.0 * std::log10 (std::abs (sum) + 1e-12);
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;
    return true;
}
} // namespace

TEST (BinauralProcessor, AcceptsEightChannelsInAndTwoOutOnly)
{
    struct Case
    {
        int in, out;
        bool supported;
    };
    const Case cases[] = {{8, 2, true},
                          {8, 0, false},
                          {0, 2, false},
                          {2, 2, false},
                          {8, 1, false},
                          {8, 8, false},
                          {16, 2, false},
                          {7, 2, false}};

    BinauralProcessor processor;
    EXPECT_EQ (processor.getName(), "BinauralProcessor");
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        if (c.in > 0)
            layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (c.in));
        if (c.out > 0)
            layout.outputBuses.add (juce::AudioChannelSet::discreteChannels (c.out));
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.in << " in, " << c.out << " out";
    }
}

TEST (BinauralProcessor, ReportsNoLatency)
{
    BinauralProcessor processor;
    for (const double rate : {22050.0, 44100.0, 48000.0, 96000.0, 192000.0})
        for (const int blockSize : {32, 512, 1000, 4096})
        {
            processor.prepareToPlay (rate, blockSize);
            EXPECT_EQ (processor.getLatencySamples(), 0) << rate << " Hz, " << blockSize;
        }
}

// At the stored rate the renderer's impulse response is the corner's pair itself, from the very
// first block after preparing: no pass-through while responses load. Preparing at 48 kHz before
// shows that a new prepare adapts the responses to the new rate at once.
class BinauralCorner : public ::testing::TestWithParam<int>
{
};

TEST_P (BinauralCorner, ImpulseResponseAt192kIsTheStoredPair)
{
    const int corner = GetParam();
    const auto expected = readAssetPair (corner);
    for (const bool preparedBefore : {false, true})
    {
        BinauralProcessor processor;
        if (preparedBefore)
            processor.prepareToPlay (48000.0, 256);
        processor.prepareToPlay (192000.0, 512);

        const auto output = render (processor, impulseOn (corner, responseFrames + 1024), 512);
        for (int ear = 0; ear < 2; ++ear)
        {
            float worst = 0.0f;
            for (int i = 0; i < output.getNumSamples(); ++i)
            {
                const float want = i < responseFrames ? expected.getSample (ear, i) : 0.0f;
                worst = std::max (worst, std::abs (output.getSample (ear, i) - want));
            }
            EXPECT_LT (worst, 1e-5f) << "ear " << ear << (preparedBefore ? ", prepared at 48 kHz before" : "");
        }
    }
}

TEST_P (BinauralCorner, At48kTheGainMatchesTheStoredPair)
{
    const int corner = GetParam();
    BinauralProcessor processor;
    processor.prepareToPlay (48000.0, 480);

    const auto output = render (processor, impulseOn (corner, 12000), 480);
    ASSERT_TRUE (allFinite (output));
    const auto stored = readAssetPair (corner);
    for (int ear = 0; ear < 2; ++ear)
        for (const double frequency : {250.0, 1000.0, 3000.0, 6000.0, 9000.0})
            EXPECT_NEAR (gainDb (output, ear, 48000.0, frequency), gainDb (stored, ear, 192000.0, frequency), 0.5)
                << "ear " << ear << ", " << frequency << " Hz";
}

// A corner on the left reaches the left ear louder and earlier; one on the right the mirror.
TEST_P (BinauralCorner, NearEarIsLouderAndEarlier)
{
    const int corner = GetParam();
    const bool isLeft = corner % 2 == 0;
    const int nearEar = isLeft ? 0 : 1;
    const int farEar = 1 - nearEar;

    BinauralProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    const auto output = render (processor, impulseOn (corner, 8192), 512);

    EXPECT_GT (10.0 * std::log10 (energy (output, nearEar) / energy (output, farEar)), 3.0);
    // 0.2 ms at least: a head's interaural delay at 45 degrees off the median plane.
    EXPECT_GE (onset (output, farEar) - onset (output, nearEar), 10);
}

INSTANTIATE_TEST_SUITE_P (Corners, BinauralCorner, ::testing::Range (0, 8));

// Front and back, top and bottom differ in spectrum even where interaural cues agree.
TEST (BinauralProcessor, FrontBackAndUpDownDiffer)
{
    BinauralProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto responseOf = [&] (int corner)
    {
        processor.reset();
        return render (processor, impulseOn (corner, 4096), 512);
    };

    auto spectralDistanceDb = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        double sum = 0.0;
        int count = 0;
        for (int ear = 0; ear < 2; ++ear)
            for (double f = 1000.0; f <= 16000.0; f += 250.0, ++count)
                sum += std::abs (gainDb (a, ear, 48000.0, f) - gainDb (b, ear, 48000.0, f));
        return sum / count;
    };

    const std::pair<int, int> pairs[] = {{0, 2},
                                         {1, 3},
                                         {4, 6},
                                         {5, 7}, // front / back
                                         {0, 4},
                                         {1, 5},
                                         {2, 6},
                                         {3, 7}}; // bottom / top
    for (const auto& [a, b] : pairs)
        EXPECT_GT (spectralDistanceDb (responseOf (a), responseOf (b)), 2.0) << a << " vs " << b;
}

TEST (BinauralProcessor, SilenceAfterTheTailsHaveDecayed)
{
    BinauralProcessor processor;
    processor.prepareToPlay (44100.0, 441);
    juce::Random random (7);
    juce::AudioBuffer<float> input (8, 44100);
    input.clear();
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < 4410; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    const auto output = render (processor, input, 441);
    EXPECT_GT (output.getMagnitude (0, 4410), 0.0f);
    // The responses last 32768 / 192000 s, about 7526 samples here; the engines' partitions of
    // up to 1024 samples hold the last input a little longer.
    const int quiet = 4410 + 7526 + 4 * 1024;
    EXPECT_EQ (output.getMagnitude (0, quiet, 44100 - quiet), 0.0f);
    EXPECT_EQ (output.getMagnitude (1, quiet, 44100 - quiet), 0.0f);
}

// Some hosts deactivate and activate again with the same settings, from their audio thread; others
// prepare again for another block size that gives the same partition. The renderer being the only
// user of its responses, they are kept, not built again: nothing is allocated.
TEST (BinauralProcessor, PreparingAgainForTheSamePartitionOnlyResets)
{
    struct Case
    {
        int firstBlockSize, blockSize;
    };
    const Case cases[] = {{256, 256}, {512, 600}, {1000, 700}};

    juce::Random random (8);
    juce::AudioBuffer<float> input (8, 4096);
    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < input.getNumSamples(); ++i)
            input.setSample (c, i, random.nextFloat() - 0.5f);

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (juce::String (testCase.firstBlockSize) + " -> " + juce::String (testCase.blockSize));
        BinauralProcessor reused;
        reused.prepareToPlay (48000.0, testCase.firstBlockSize);
        render (reused, input, testCase.firstBlockSize);
        reused.releaseResources();
        {
            const ScopedAllocationCounter allocations;
            reused.prepareToPlay (48000.0, testCase.blockSize);
            EXPECT_EQ (allocations.getCount(), 0u);
        }

        // Prepared only now, so that it did not keep the responses alive for the other.
        BinauralProcessor fresh;
        fresh.prepareToPlay (48000.0, testCase.blockSize);
        const auto expected = render (fresh, input, testCase.blockSize);
        const auto actual = render (reused, input, testCase.blockSize);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (actual.getSample (c, i), expected.getSample (c, i)) << "ear " << c << ", sample " << i;
    }
}

TEST (BinauralProcessor, ProcessingDoesNotAllocate)
{
    BinauralProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> block (8, 512);
    juce::MidiBuffer midi;
    juce::Random random (3);

    ScopedAllocationCounter counter;
    for (int b = 0; b < 200; ++b)
    {
        // Noise, then silence long enough to be skipped, then noise again at an odd phase.
        const bool loud = b < 20 || b > 150;
        const int n = b % 3 == 0 ? 512 : 300;
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < n; ++i)
                block.setSample (c, i, loud ? random.nextFloat() - 0.5f : 0.0f);
        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 8, n);
        processor.processBlock (view, midi);
    }
    processor.reset();
    EXPECT_EQ (counter.getCount(), 0u);
}

namespace
{
/** The renderer in its plain form, the reference for the convolver: sixteen of the framework's
    engines holding the full 32768-sample responses, each run on every block. */
class PlainRenderer
{
public:
    PlainRenderer (double sampleRate, int blockSize)
        : mono (1, blockSize)
    {
        for (int corner = 0; corner < 8; ++corner)
        {
            const auto pair = readAssetPair (corner);
            for (int ear = 0; ear < 2; ++ear)
            {
                juce::AudioBuffer<float> response (1, responseFrames);
                response.copyFrom (0, 0, pair, ear, 0, responseFrames);
                auto& engine = *engines.emplace_back (
                    std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform{1024}));
                engine.loadImpulseResponse (std::move (response),
                                            192000.0,
                                            juce::dsp::Convolution::Stereo::no,
                                            juce::dsp::Convolution::Trim::no,
                                            juce::dsp::Convolution::Normalise::no);
            }
        }
        for (auto& engine : engines)
            engine->prepare ({sampleRate, static_cast<juce::uint32> (blockSize), 2});
    }

    void process (juce::AudioBuffer<float>& block)
    {
        const int n = block.getNumSamples();
        juce::AudioBuffer<float> ears (2, n);
        ears.clear();
        for (int corner = 0; corner < 8; ++corner)
            for (int ear = 0; ear < 2; ++ear)
            {
                const float* const input[] = {block.getReadPointer (corner)};
                auto output = juce::dsp::AudioBlock<float> (mono).getSubBlock (0, static_cast<size_t> (n));
                engines[static_cast<size_t> (2 * corner + ear)]->process (juce::dsp::ProcessContextNonReplacing<float> (
                    juce::dsp::AudioBlock<const float> (input, 1, static_cast<size_t> (n)), output));
                ears.addFrom (ear, 0, mono, 0, 0, n);
            }
        for (int ear = 0; ear < 2; ++ear)
            block.copyFrom (ear, 0, ears, ear, 0, n);
    }

private:
    std::vector<std::unique_ptr<juce::dsp::Convolution>> engines;
    juce::AudioBuffer<float> mono;
};
} // namespace

// The renderer against its plain form: impulses and noise bursts on some channels, silence on
// others (so that skipping starts and stops), blocks of changing size from 1 sample up to beyond
// the convolver's partition, so that bursts resume at any phase of it.
TEST (BinauralProcessor, MatchesTheSixteenEngineForm)
{
    struct Case
    {
        double sampleRate;
        int maxBlockSize;
    };
    const Case cases[] = {
        {48000.0, 512}, {44100.0, 480}, {96000.0, 2048}, {192000.0, 64}, {48000.0, 8192}, {44100.0, 1}, {22050.0, 100}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, blocks up to " + juce::String (c.maxBlockSize));
        BinauralProcessor processor;
        processor.prepareToPlay (c.sampleRate, c.maxBlockSize);
        PlainRenderer reference (c.sampleRate, c.maxBlockSize);

        const int gap = static_cast<int> (c.sampleRate * 0.3);
        const int burst = static_cast<int> (c.sampleRate * 0.02);
        const int length = c.maxBlockSize == 1 ? 20000 : 3 * (gap + burst);
        juce::AudioBuffer<float> input (8, length);
        input.clear();
        juce::Random random (11);
        for (int channel = 0; channel < 6; ++channel) // channels 6 and 7 stay silent throughout
        {
            input.setSample (channel, channel * 37, 1.0f - 0.1f * static_cast<float> (channel)); // impulses
            for (int start = channel * burst / 3 + gap / 2; start + burst < length; start += gap + burst)
                for (int i = 0; i < burst; ++i)
                    input.setSample (channel, start + i, random.nextFloat() - 0.5f);
        }

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> a (8, c.maxBlockSize), b (8, c.maxBlockSize);
        int skippedBlocks = 0;
        float worst = 0.0f;
        for (int start = 0; start < length;)
        {
            const int n = std::min (length - start, 1 + random.nextInt (c.maxBlockSize));
            juce::AudioBuffer<float> viewA (a.getArrayOfWritePointers(), 8, n),
                viewB (b.getArrayOfWritePointers(), 8, n);
            for (int channel = 0; channel < 8; ++channel)
            {
                viewA.copyFrom (channel, 0, input, channel, start, n);
                viewB.copyFrom (channel, 0, input, channel, start, n);
            }
            processor.processBlock (viewA, midi);
            reference.process (viewB);
            skippedBlocks += processor.getNumSkippedChannels() > 0 ? 1 : 0;

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < n; ++i)
                    worst = std::max (worst, std::abs (viewA.getSample (channel, i) - viewB.getSample (channel, i)));
            start += n;
        }
        EXPECT_LT (worst, 1e-5f);
        EXPECT_GT (skippedBlocks, 0);
    }
}

TEST (BinauralProcessor, OddBlocksGiveDefinedResults)
{
    BinauralProcessor processor;
    juce::MidiBuffer midi;
    auto filled = [] (int numSamples)
    {
        juce::AudioBuffer<float> block (8, numSamples);
        for (int c = 0; c < 8; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 0.5f, numSamples);
        return block;
    };

    // Before preparing nothing is rendered: the ear channels are silent.
    auto block = filled (256);
    processor.processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 0, 256), 0.0f);
    EXPECT_EQ (block.getMagnitude (1, 0, 256), 0.0f);

    processor.prepareToPlay (48000.0, 256);

    // Longer than prepared: rendered up to the prepared size, silent beyond; channels 2 to 7 untouched.
    auto longBlock = filled (512);
    processor.processBlock (longBlock, midi);
    EXPECT_GT (longBlock.getMagnitude (0, 0, 256), 0.0f);
    EXPECT_EQ (longBlock.getMagnitude (0, 256, 256), 0.0f);
    EXPECT_EQ (longBlock.getMagnitude (1, 256, 256), 0.0f);
    for (int c = 2; c < 8; ++c)
        EXPECT_EQ (longBlock.getSample (c, 300), 0.5f);

    // Empty blocks and blocks with fewer channels than the cube.
    juce::AudioBuffer<float> empty (8, 0);
    processor.processBlock (empty, midi);
    auto narrow = filled (128);
    narrow.setSize (2, 128, true);
    processor.processBlock (narrow, midi);
    EXPECT_TRUE (allFinite (narrow));
    EXPECT_GT (narrow.getMagnitude (0, 0, 128), 0.0f);

    // Unusable settings leave it silent instead of failing.
    processor.prepareToPlay (0.0, 256);
    block = filled (256);
    processor.processBlock (block, midi);
    EXPECT_EQ (block.getMagnitude (0, 0, 256), 0.0f);
    for (const auto& [rate, size] :
         {std::pair{48000.0, 0}, std::pair{std::numeric_limits<double>::infinity(), 256}, std::pair{-44100.0, 256}})
    {
        processor.prepareToPlay (rate, size);
        block = filled (256);
        processor.processBlock (block, midi);
        EXPECT_EQ (block.getMagnitude (1, 0, 256), 0.0f) << rate << " Hz, " << size;
    }
}
