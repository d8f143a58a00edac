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
    : apvtsManager (manager)
{
    positions.reserve (maxSources);

    auto& slots = apvtsManager->getSourceAttenuations();
    for (size_t i = 0; i < maxSources; ++i)
        renderers.push_back (std::make_unique<ChannelSourceRenderer> (slots.at (i)));
}

void Panner3D::prepareToPlay (double newSampleRate, int maximumBlockSize)
{
    preparedBlockSize = juce::jmax (0, maximumBlockSize);
    sourceBuffer.setSize (cubeChannels, preparedBlockSize);
    mixBuffer.setSize (cubeChannels, preparedBlockSize);
    for (auto& renderer : renderers)
        renderer->prepare (newSampleRate);
}

void Panner3D::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;
    const auto numSamples = juce::jmin (buffer.getNumSamples(), preparedBlockSize);

    mixBuffer.clear();
    positions.clear();
    apvtsManager->getSourcePositionsLockFree (positions);

    const auto numSources = juce::jmin (buffer.getNumChannels(), static_cast<int> (positions.size()), maxSources);
    for (int source = 0; source < numSources; ++source)
    {
        const auto index = static_cast<size_t> (source);
        auto& renderer = *renderers[index];
        const auto& p = positions[index];

        sourceBuffer.clear();
        renderer.setPosition (static_cast<float> (p.x), static_cast<float> (p.y), static_cast<float> (p.z));

        auto* input = buffer.getWritePointer (source);
        const juce::dsp::AudioBlock<float> inputBlock (&input, 1, static_cast<size_t> (numSamples));
        juce::dsp::AudioBlock<float> outputBlock (sourceBuffer.getArrayOfWritePointers(), cubeChannels,
                                                  static_cast<size_t> (numSamples));
        renderer.process (juce::dsp::ProcessContextNonReplacing<float> (inputBlock, outputBlock));

        for (int channel = 0; channel < cubeChannels; ++channel)
            mixBuffer.addFrom (channel, 0, sourceBuffer, channel, 0, numSamples);
    }

    buffer.clear();
    for (int channel = 0; channel < juce::jmin (cubeChannels, buffer.getNumChannels()); ++channel)
        buffer.copyFrom (channel, 0, mixBuffer, channel, 0, numSamples);
}

bool Panner3D::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.inputBuses.isEmpty() ? 0 : layouts.getMainInputChannels();
    const auto output = layouts.outputBuses.isEmpty() ? 0 : layouts.getMainOutputChannels();
    return input > 0 && isChannelCountAvailable (input) && output == cubeChannels;
}
} // namespace zozavodi
