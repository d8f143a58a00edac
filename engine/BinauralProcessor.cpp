#include "engine/BinauralProcessor.h"

#include "engine/BinauralImpulseResponses.h"

#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>
#include <map>
#include <mutex>

namespace zozavodi
{
namespace
{
    /** Adapts a response recorded at `storedRate` to `sampleRate` with the framework's resampler,
        keeping its frequency response: the gain makes up for the samples that resampling adds or
        drops. */
    std::vector<float> adaptedToRate (const juce::AudioBuffer<float>& response, double storedRate, double sampleRate)
    {
        const float* samples = response.getReadPointer (0);
        if (storedRate == sampleRate)
            return {samples, samples + response.getNumSamples()};

        const auto factor = storedRate / sampleRate;
        juce::AudioBuffer<float> source = response;
        juce::MemoryAudioSource memory (source, false);
        juce::ResamplingAudioSource resampler (&memory, false, 1);
        const auto length = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() / factor));
        resampler.setResamplingRatio (factor);
        resampler.prepareToPlay (length, storedRate);
        juce::AudioBuffer<float> result (1, length);
        resampler.getNextAudioBlock ({&result, 0, length});
        result.applyGain (static_cast<float> (factor));
        return {result.getReadPointer (0), result.getReadPointer (0) + length};
    }
} // namespace

BinauralProcessor::BinauralProcessor() = default;

BinauralProcessor::~BinauralProcessor() = default;

bool BinauralProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannels() == numCubeChannels && layouts.getMainOutputChannels() == 2;
}

std::array<std::vector<float>, 2> BinauralProcessor::loadResponsePair (int cubeChannel, double sampleRate)
{
    std::array<std::vector<float>, 2> pair;
    if (cubeChannel < 0 || cubeChannel >= numCubeChannels)
        return pair;

    juce::WavAudioFormat wav;
    const auto& resource = binauralImpulseResponses[static_cast<size_t> (cubeChannel)];
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
        new juce::MemoryInputStream (resource.data, static_cast<size_t> (resource.sizeInBytes), false), true));
    // A response that cannot be read stays silent rather than passing the input through.
    if (reader == nullptr)
        return pair;

    for (int ear = 0; ear < 2; ++ear)
    {
        juce::AudioBuffer<float> response (1, impulseResponseSamples);
        response.clear();
        reader->read (&response, 0, impulseResponseSamples, 0, ear == 0, ear == 1);
        auto adapted = adaptedToRate (response, reader->sampleRate, sampleRate);

        // Convolving with the silent end would only add zeros.
        while (! adapted.empty() && adapted.back() == 0.0f)
            adapted.pop_back();
        pair[static_cast<size_t> (ear)] = std::move (adapted);
    }
    return pair;
}

std::shared_ptr<const PartitionedResponses> BinauralProcessor::sharedResponses (double sampleRate,
                                                                                int largestPartitionSamples)
{
    // Renderers at the same rate and size read one copy: it is never changed, and many instances
    // then share it in the cache instead of each bringing its own.
    static std::mutex mutex;
    static std::map<std::pair<double, int>, std::weak_ptr<const PartitionedResponses>> cache;
    const std::lock_guard<std::mutex> lock (mutex);
    auto& entry = cache[{sampleRate, largestPartitionSamples}];
    if (auto existing = entry.lock())
        return existing;

    PartitionedResponses::ResponseSet responses;
    for (int cubeChannel = 0; cubeChannel < numCubeChannels; ++cubeChannel)
        responses.push_back (loadResponsePair (cubeChannel, sampleRate));
    auto made = std::make_shared<const PartitionedResponses> (responses, largestPartitionSamples);
    entry = made;
    return made;
}

void BinauralProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Some hosts prepare again with the same settings from their audio thread: that only resets.
    if (preparedBlockSize > 0 && sampleRate == preparedSampleRate && maximumBlockSize == preparedBlockSize)
    {
        convolver.reset();
        return;
    }

    // Nothing is rendered until a usable rate and block size arrive.
    preparedBlockSize = 0;
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)) || maximumBlockSize <= 0)
    {
        convolver.prepare (nullptr);
        return;
    }

    // Asked for while the convolver still holds the old ones: at the same rate and partition they
    // are the same, found in the cache, and preparing only resets.
    const int partition = PartitionedResponses::roundedPartitionSamples (
        juce::jlimit (minimumPartitionSamples, maximumPartitionSamples, maximumBlockSize));
    convolver.prepare (sharedResponses (sampleRate, partition));
    setLatencySamples (0);
    preparedSampleRate = sampleRate;
    preparedBlockSize = maximumBlockSize;
}

void BinauralProcessor::releaseResources()
{
    reset();
}

void BinauralProcessor::reset()
{
    convolver.reset();
}

void BinauralProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int n = std::min (numSamples, preparedBlockSize);
    const int numOutputs = std::min (2, buffer.getNumChannels());

    if (n > 0 && numOutputs > 0)
    {
        auto* const* channels = buffer.getArrayOfWritePointers();
        float* left = channels[0];
        float* right = numOutputs > 1 ? channels[1] : nullptr;
        convolver.process (buffer.getArrayOfReadPointers(),
                           std::min (static_cast<int> (numCubeChannels), buffer.getNumChannels()),
                           left,
                           right,
                           n);
    }

    // Past the prepared size nothing was rendered: silence, not the unfiltered corner.
    for (int channel = 0; channel < numOutputs; ++channel)
        if (numSamples > n)
            buffer.clear (channel, n, numSamples - n);
}
} // namespace zozavodi
