#include "engine/Panner3D.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"

namespace zozavodi
{
namespace
{
    constexpr int cubeChannels = 8;
}

Panner3D::Panner3D (ApvtsManager* manager)
    : reader (*manager)
{
    for (const auto id : getSupportedInputChannelConfigs())
        if (! isAmbisonic (id))
            inputSpeakers.push_back ({id, getSpeakerPositions (id)});

    for (size_t i = 0; i < maxSources; ++i)
        renderers.push_back (std::make_unique<ChannelSourceRenderer>());
}

void Panner3D::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    sampleRate = newSampleRate;
    preparedBlockSize = juce::jmax (0, maximumBlockSize);
    sourceBuffer.setSize (cubeChannels, preparedBlockSize);
    mixBuffer.setSize (cubeChannels, preparedBlockSize);
    for (auto& renderer : renderers)
        renderer->prepare (newSampleRate);
    // The shelves depend on the rate.
    sourcesOutdated = true;
}

void Panner3D::reset()
{
    for (auto& renderer : renderers)
        renderer->prepare (sampleRate);
    sourcesOutdated = true;
}

void Panner3D::updateSources (const SpatialParameterReader::Values& values) noexcept
{
    // An ambisonic input has no sources to place: the last ones stay, as the managers keep theirs.
    if (isAmbisonic (values.inputConfig))
        return;

    const std::vector<Position3D>* speakers = nullptr;
    for (const auto& entry : inputSpeakers)
        if (entry.configId == values.inputConfig)
            speakers = &entry.positions;

    numSources = speakers != nullptr ? juce::jmin (static_cast<int> (speakers->size()), maxSources) : 0;
    const auto rotation = computeRotation (values.yaw, values.pitch, values.roll);

    for (size_t i = 0; i < static_cast<size_t> (numSources); ++i)
    {
        auto& source = sources[i];
        source.position = placeSource ((*speakers)[i], values.scale, rotation, values.offset);
        source.gain = computeDistanceAttenuation (source.position, values.gainStart, values.gainEnd, values.gainCurve);
        const auto shelfGain = computeShelfGainFactor (
            computeDistanceAttenuation (source.position, values.eqStart, values.eqEnd, values.eqCurve));
        // Without a rate the previous shelf stays.
        computeDistanceShelf (sampleRate, shelfGain, source.shelf);

        renderers[i]->setSource (source.position, source.gain, source.shelf);
    }
}

void Panner3D::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = juce::jmin (buffer.getNumSamples(), preparedBlockSize);

    const auto values = reader.read();
    if (sourcesOutdated || values != lastValues)
    {
        updateSources (values);
        lastValues = values;
        sourcesOutdated = false;
    }

    const auto rendered = juce::jmin (buffer.getNumChannels(), numSources);
    const auto outputs = juce::jmin (cubeChannels, buffer.getNumChannels());
    if (rendered == 0 || numSamples == 0)
    {
        buffer.clear();
        return;
    }

    // A single source reads only the first channel, which it may overwrite as it goes: it
    // renders straight into the output. More sources need the mix, as their inputs are the
    // channels the cube is written to.
    const auto direct = rendered == 1 && outputs == cubeChannels;
    auto& mix = direct ? buffer : mixBuffer;
    for (int source = 0; source < rendered; ++source)
    {
        auto& renderer = *renderers[static_cast<size_t> (source)];
        auto& destination = source == 0 ? mix : sourceBuffer;

        auto* input = buffer.getWritePointer (source);
        const juce::dsp::AudioBlock<float> inputBlock (&input, 1, static_cast<size_t> (numSamples));
        juce::dsp::AudioBlock<float> outputBlock (
            destination.getArrayOfWritePointers(), cubeChannels, static_cast<size_t> (numSamples));
        const juce::dsp::ProcessContextNonReplacing<float> context (inputBlock, outputBlock);
        if (source == 0)
        {
            // The sum used to start from a cleared mix that took the first source's first channel
            // as a copy and added its others to zero, which turns -0 into +0: kept, so the output
            // stays the same to the bit.
            static constexpr EightLaneBiquad::LaneValues addedToClearedMix{
                -0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
            renderer.process (context, addedToClearedMix);
        }
        else
        {
            renderer.process (context);
            for (int channel = 0; channel < cubeChannels; ++channel)
                juce::FloatVectorOperations::add (
                    mix.getWritePointer (channel), sourceBuffer.getReadPointer (channel), numSamples);
        }
    }

    if (direct)
    {
        // Silence beyond the prepared size and on channels past the cube.
        const auto beyond = buffer.getNumSamples() - numSamples;
        if (beyond > 0)
            for (int channel = 0; channel < cubeChannels; ++channel)
                buffer.clear (channel, numSamples, beyond);
        for (int channel = cubeChannels; channel < buffer.getNumChannels(); ++channel)
            buffer.clear (channel, 0, buffer.getNumSamples());
        return;
    }

    buffer.clear();
    for (int channel = 0; channel < outputs; ++channel)
        buffer.copyFrom (channel, 0, mixBuffer, channel, 0, numSamples);
}

bool Panner3D::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const auto output = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();
    return input > 0 && isChannelCountAvailable (input) && output == cubeChannels;
}
} // namespace zozavodi
