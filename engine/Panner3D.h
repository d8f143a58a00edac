#pragma once

#include "core/Position3D.h"
#include "engine/ChannelSourceRenderer.h"
#include "engine/ProcessorBase.h"

#include <memory>
#include <vector>

namespace zozavodi
{
class ApvtsManager;

/** Pans each input channel, as one source at its derived position, onto the eight channels of
    the virtual cube ("8ch Cube") with its distance gain and shelf, and sums the sources. */
class Panner3D : public ProcessorBase
{
public:
    static constexpr int maxSources = 24;

    explicit Panner3D (ApvtsManager* manager);

    /** Never while processing. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const ChannelSourceRenderer& getRenderer (size_t index) const { return *renderers.at (index); }

private:
    ApvtsManager* apvtsManager;
    std::vector<std::unique_ptr<ChannelSourceRenderer>> renderers;
    juce::AudioBuffer<float> sourceBuffer { 8, 512 };
    juce::AudioBuffer<float> mixBuffer { 8, 512 };
    std::vector<Position3D> positions;
    int preparedBlockSize = 512;
};
} // namespace zozavodi
