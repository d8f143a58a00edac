// dodarir-binaural-bench [benchmark options]: the binaural renderer's CPU cost per block.
//
//     ./build/tools/dodarir-binaural-bench --benchmark_counters_tabular=true
//
// "core%" is the share of one core that rendering in real time takes (Google Benchmark prints it
// with a trailing "s", as it does every inverted rate). "plain" runs sixteen of the framework's
// engines with the full 32768-sample responses on every block, the renderer's old form;
// "reference" is the plain FFTW convolver of tools/ReferenceConvolver on the renderer's own
// trimmed responses (it never skips); "renderer" is BinauralProcessor. Scenes: 0 = all eight
// cube channels carry signal, 1 = one corner only (a source sitting on it), 2 = silence.
#include "ReferenceConvolver.h"
#include "engine/BinauralImpulseResponses.h"
#include "engine/BinauralProcessor.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace
{
class PlainRenderer
{
public:
    PlainRenderer (double sampleRate, int blockSize)
        : mono (1, blockSize)
        , ears (2, blockSize)
    {
        juce::WavAudioFormat wav;
        for (const auto& file : zozavodi::binauralImpulseResponses)
        {
            std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
                new juce::MemoryInputStream (file.data, static_cast<size_t> (file.sizeInBytes), false), true));
            for (int ear = 0; ear < 2; ++ear)
            {
                juce::AudioBuffer<float> response (1, 32768);
                reader->read (&response, 0, 32768, 0, ear == 0, ear == 1);
                auto& engine = *engines.emplace_back (
                    std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform{1024}));
                engine.loadImpulseResponse (std::move (response),
                                            reader->sampleRate,
                                            juce::dsp::Convolution::Stereo::no,
                                            juce::dsp::Convolution::Trim::no,
                                            juce::dsp::Convolution::Normalise::no);
            }
        }
        for (auto& engine : engines)
            engine->prepare ({sampleRate, static_cast<juce::uint32> (blockSize), 2});
    }

    void processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
    {
        const auto n = static_cast<size_t> (block.getNumSamples());
        ears.clear();
        for (int corner = 0; corner < 8; ++corner)
            for (int ear = 0; ear < 2; ++ear)
            {
                const float* const input[] = {block.getReadPointer (corner)};
                auto output = juce::dsp::AudioBlock<float> (mono).getSubBlock (0, n);
                engines[static_cast<size_t> (2 * corner + ear)]->process (juce::dsp::ProcessContextNonReplacing<float> (
                    juce::dsp::AudioBlock<const float> (input, 1, n), output));
                ears.addFrom (ear, 0, mono, 0, 0, block.getNumSamples());
            }
        for (int ear = 0; ear < 2; ++ear)
            block.copyFrom (ear, 0, ears, ear, 0, block.getNumSamples());
    }

private:
    std::vector<std::unique_ptr<juce::dsp::Convolution>> engines;
    juce::AudioBuffer<float> mono, ears;
};

template <typename Renderer>
void run (benchmark::State& state, Renderer& renderer, int blockSize, double sampleRate, int scene)
{
    juce::AudioBuffer<float> source (8, blockSize);
    source.clear();
    juce::Random random (1);
    const int activeChannels = scene == 0 ? 8 : scene == 1 ? 1 : 0;
    for (int c = 0; c < activeChannels; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, random.nextFloat() - 0.5f);

    juce::AudioBuffer<float> block (8, blockSize);
    juce::MidiBuffer midi;
    auto runBlock = [&]
    {
        for (int c = 0; c < 8; ++c)
            block.copyFrom (c, 0, source, c, 0, blockSize);
        renderer.processBlock (block, midi);
    };

    // Past the engines' memory, so that silent channels have settled.
    for (int i = 0; i < static_cast<int> (sampleRate) / blockSize; ++i)
        runBlock();

    for (auto _ : state)
    {
        runBlock();
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    // An inverted rate of 0.01 s of audio per block: CPU seconds per 0.01 s, that is percent of one core.
    state.counters["core%"] = benchmark::Counter (
        0.01 * blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void plain (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto sampleRate = static_cast<double> (state.range (1));
    PlainRenderer renderer (sampleRate, blockSize);
    run (state, renderer, blockSize, sampleRate, static_cast<int> (state.range (2)));
}

/** The reference convolver behind the renderer's interface. */
class ReferenceRenderer
{
public:
    ReferenceRenderer (double sampleRate, int blockSize)
        : convolver (responses (sampleRate), blockSize)
    {
    }

    void processBlock (juce::AudioBuffer<float>& block, juce::MidiBuffer&)
    {
        convolver.process (block.getArrayOfReadPointers(), block.getWritePointer (0), block.getWritePointer (1));
    }

private:
    static std::vector<std::array<std::vector<float>, 2>> responses (double sampleRate)
    {
        std::vector<std::array<std::vector<float>, 2>> set;
        for (int corner = 0; corner < 8; ++corner)
            set.push_back (zozavodi::BinauralProcessor::loadResponsePair (corner, sampleRate));
        return set;
    }

    zozavodi::ReferenceConvolver convolver;
};

void reference (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto sampleRate = static_cast<double> (state.range (1));
    ReferenceRenderer renderer (sampleRate, blockSize);
    run (state, renderer, blockSize, sampleRate, static_cast<int> (state.range (2)));
}

void renderer (benchmark::State& state)
{
    const int blockSize = static_cast<int> (state.range (0));
    const auto sampleRate = static_cast<double> (state.range (1));
    zozavodi::BinauralProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    run (state, processor, blockSize, sampleRate, static_cast<int> (state.range (2)));
}

void arguments (benchmark::internal::Benchmark* b)
{
    b->ArgNames ({"block", "rate", "scene"})
        ->ArgsProduct ({{64, 128, 512, 1024}, {48000, 96000, 192000}, {0}})
        ->ArgsProduct ({{512}, {48000}, {1, 2}})
        ->Unit (benchmark::kMicrosecond);
}
} // namespace

BENCHMARK (plain)->Apply (arguments);
BENCHMARK (reference)->Apply (arguments);
BENCHMARK (renderer)->Apply (arguments);

BENCHMARK_MAIN();
