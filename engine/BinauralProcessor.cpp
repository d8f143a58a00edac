#include "engine/BinauralProcessor.h"

#include "engine/BinauralImpulseResponses.h"

#include <cmath>
#include <juce_audio_formats/juce_audio_formats.h>

namespace zozavodi
{
namespace
{
    // The convolution engines adapt a response to the processing rate exactly like this.
    juce::AudioBuffer<float>
    resampledLikeTheEngines (const juce::AudioBuffer<float>& response, double storedRate, double sampleRate)
    {
        if (storedRate == sampleRate)
            return response;

        const auto factor = storedRate / sampleRate;
        juce::AudioBuffer<float> source = response;
        juce::MemoryAudioSource memory (source, false);
        juce::ResamplingAudioSource resampler (&memory, false, response.getNumChannels());
        const auto length = juce::roundToInt (juce::jmax (1.0, response.getNumSamples() / factor));
        resampler.setResamplingRatio (factor);
        resampler.prepareToPlay (length, storedRate);
        juce::AudioBuffer<float> result (response.getNumChannels(), length);
        resampler.getNextAudioBlock ({&result, 0, length});
        return result;
    }

    int lastNonZeroSample (const juce::AudioBuffer<float>& buffer)
    {
        const float* samples = buffer.getReadPointer (0);
        for (int i = buffer.getNumSamples(); --i >= 0;)
            if (samples[i] != 0.0f)
                return i;
        return -1;
    }

    /** The stored responses end in zeros that, once adapted to the processing rate, still leave
        whole partitions of the engines' response at exactly zero: convolving with them only adds
        zeros. Returns the response without that end when the adapted shorter response is provably
        the start of the adapted full one, with nothing but zeros after it; else the full response. */
    juce::AudioBuffer<float> withoutSilentEnd (juce::AudioBuffer<float> response, double storedRate, double sampleRate)
    {
        const auto full = resampledLikeTheEngines (response, storedRate, sampleRate);
        const int audibleAtRate = lastNonZeroSample (full) + 1;
        const int keptSamples =
            std::min (response.getNumSamples(),
                      std::max (1, static_cast<int> (std::ceil (audibleAtRate * storedRate / sampleRate)) + 1));
        if (keptSamples >= response.getNumSamples())
            return response;

        juce::AudioBuffer<float> kept (1, keptSamples);
        kept.copyFrom (0, 0, response, 0, 0, keptSamples);
        const auto adapted = resampledLikeTheEngines (kept, storedRate, sampleRate);
        const int n = adapted.getNumSamples();
        if (n < audibleAtRate || n > full.getNumSamples())
            return response;
        for (int i = 0; i < n; ++i)
            if (adapted.getSample (0, i) != full.getSample (0, i))
                return response;
        return kept;
    }
} // namespace

BinauralProcessor::BinauralProcessor()
{
    for (auto& engine : engines)
        engine = std::make_unique<juce::dsp::Convolution> (juce::dsp::Convolution::NonUniform{headSizeSamples});
}

BinauralProcessor::~BinauralProcessor() = default;

bool BinauralProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannels() == numCubeChannels && layouts.getMainOutputChannels() == 2;
}

void BinauralProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // Nothing is rendered until a usable rate and block size arrive.
    preparedBlockSize = 0;
    if (! (sampleRate > 0.0 && std::isfinite (sampleRate)) || maximumBlockSize <= 0)
        return;

    stereoBuffer.setSize (2, maximumBlockSize);
    monoBuffer.setSize (1, maximumBlockSize);
    zeroBuffer.setSize (1, maximumBlockSize);
    zeroBuffer.clear();

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    int longestResponseAtRate = 0;

    // Every response is handed over before any engine is prepared: preparing then builds each
    // engine with its real response at once, so no block is ever convolved with a placeholder.
    for (int cubeChannel = 0; cubeChannel < numCubeChannels; ++cubeChannel)
    {
        const auto& resource = binauralImpulseResponses[static_cast<size_t> (cubeChannel)];
        std::unique_ptr<juce::AudioFormatReader> reader (
            formats.createReaderFor (std::make_unique<juce::MemoryInputStream> (
                resource.data, static_cast<size_t> (resource.sizeInBytes), true)));
        const double storedRate = reader != nullptr ? reader->sampleRate : 192000.0;

        for (int ear = 0; ear < 2; ++ear)
        {
            // A response that cannot be read stays silent rather than passing the input through.
            juce::AudioBuffer<float> response (1, impulseResponseSamples);
            response.clear();
            if (reader != nullptr)
                reader->read (&response, 0, impulseResponseSamples, 0, ear == 0, ear == 1);

            response = withoutSilentEnd (std::move (response), storedRate, sampleRate);
            longestResponseAtRate =
                std::max (longestResponseAtRate,
                          static_cast<int> (std::ceil (response.getNumSamples() * sampleRate / storedRate)) + 1);

            engines[static_cast<size_t> (2 * cubeChannel + ear)]->loadImpulseResponse (
                std::move (response),
                storedRate,
                juce::dsp::Convolution::Stereo::no,
                juce::dsp::Convolution::Trim::no,
                juce::dsp::Convolution::Normalise::no);
        }
    }

    const juce::dsp::ProcessSpec spec{sampleRate, static_cast<juce::uint32> (maximumBlockSize), 2};
    for (auto& engine : engines)
        engine->prepare (spec);

    setLatencySamples (engines[0]->getLatency());

    // The engines partition the input in powers of two: the head in the block size rounded up,
    // the rest in the head size. After partitions' worth of silence beyond the response's length
    // every buffer they hold is zero.
    partitionPeriod = std::max (juce::nextPowerOfTwo (maximumBlockSize), headSizeSamples);
    drainSamples = longestResponseAtRate + headSizeSamples + 8 * static_cast<juce::int64> (partitionPeriod);
    silentSamples.fill (drainSamples); // freshly prepared engines hold nothing
    phaseDebtSamples.fill (0);
    preparedBlockSize = maximumBlockSize;
}

void BinauralProcessor::releaseResources()
{
    reset();
}

void BinauralProcessor::reset()
{
    for (auto& engine : engines)
        engine->reset();

    silentSamples.fill (drainSamples);
    phaseDebtSamples.fill (0);
}

void BinauralProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    const int n = std::min (numSamples, preparedBlockSize);
    const int numOutputs = std::min (2, buffer.getNumChannels());
    numSkippedChannels = 0;

    if (n > 0)
    {
        stereoBuffer.clear (0, n);
        const int numInputs = std::min (static_cast<int> (numCubeChannels), buffer.getNumChannels());

        for (int cubeChannel = 0; cubeChannel < numInputs; ++cubeChannel)
        {
            const float* input = buffer.getReadPointer (cubeChannel);
            if (isSkippable (cubeChannel, input, n))
            {
                ++numSkippedChannels;
                continue;
            }

            catchUp (cubeChannel);
            for (int ear = 0; ear < 2; ++ear)
            {
                runEngine (2 * cubeChannel + ear, input, n);
                stereoBuffer.addFrom (ear, 0, monoBuffer, 0, 0, n);
            }
        }
    }

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        if (n > 0)
            buffer.copyFrom (channel, 0, stereoBuffer, channel, 0, n);
        // Past the prepared size nothing was rendered: silence, not the unfiltered corner.
        if (numSamples > n)
            buffer.clear (channel, n, numSamples - n);
    }
}

bool BinauralProcessor::isSkippable (int cubeChannel, const float* input, int numSamples) noexcept
{
    const auto index = static_cast<size_t> (cubeChannel);
    for (int i = 0; i < numSamples; ++i)
    {
        if (input[i] != 0.0f)
        {
            silentSamples[index] = 0;
            return false;
        }
    }

    const bool drained = silentSamples[index] >= drainSamples;
    silentSamples[index] = std::min (silentSamples[index] + numSamples, drainSamples);
    if (! drained)
        return false;

    phaseDebtSamples[index] = (phaseDebtSamples[index] + numSamples) % partitionPeriod;
    return true;
}

// The skipped engines hold only zeros; feeding zeros for the skipped samples' phase puts their
// partitions where uninterrupted processing would have them, so the results match bit for bit.
void BinauralProcessor::catchUp (int cubeChannel) noexcept
{
    auto& debt = phaseDebtSamples[static_cast<size_t> (cubeChannel)];
    while (debt > 0)
    {
        const int chunk = std::min (debt, preparedBlockSize);
        for (int ear = 0; ear < 2; ++ear)
            runEngine (2 * cubeChannel + ear, zeroBuffer.getReadPointer (0), chunk);
        debt -= chunk;
    }
}

void BinauralProcessor::runEngine (int engineIndex, const float* input, int numSamples) noexcept
{
    monoBuffer.clear (0, numSamples);
    const float* const channels[] = {input};
    const juce::dsp::AudioBlock<const float> inputBlock (channels, 1, static_cast<size_t> (numSamples));
    auto outputBlock = juce::dsp::AudioBlock<float> (monoBuffer).getSubBlock (0, static_cast<size_t> (numSamples));
    engines[static_cast<size_t> (engineIndex)]->process (
        juce::dsp::ProcessContextNonReplacing<float> (inputBlock, outputBlock));
}
} // namespace zozavodi
