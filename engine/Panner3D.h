#pragma once

#include "core/Position3D.h"
#include "core/SpatialMath.h"
#include "engine/ChannelSourceRenderer.h"
#include "engine/ProcessorBase.h"
#include "engine/SpatialParameterReader.h"

#include <array>
#include <memory>
#include <vector>

namespace zozavodi
{
class ApvtsManager;

/** Pans each input channel, as one source at its derived position, onto the eight channels of
    the virtual cube ("8ch Cube") with its distance gain and shelf, and sums the sources. Each
    block places and attenuates the sources from the parameter values the host set for that very
    block, by the same functions as the message-thread managers, so a render does not depend on
    when the message thread runs. */
class Panner3D : public ProcessorBase
{
public:
    static constexpr int maxSources = 24;

    /** Message thread. */
    explicit Panner3D (ApvtsManager* manager);

    /** Never while processing. */
    void prepareToPlay (double newSampleRate, int maximumBlockSize) override;
    /** Never while processing: the next block starts from its sources' positions, with clear filters. */
    void reset() override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const ChannelSourceRenderer& getRenderer (size_t index) const { return *renderers.at (index); }

    /** What the last block rendered with; not while processing. */
    int getNumSources() const noexcept { return numSources; }
    const Position3D& getSourcePosition (size_t index) const { return sources.at (index).position; }
    float getDistanceGain (size_t index) const { return sources.at (index).gain; }
    const ShelfCoefficients& getShelfCoefficients (size_t index) const { return sources.at (index).shelf; }

private:
    struct Source
    {
        Position3D position;
        float gain = 1.0f;
        ShelfCoefficients shelf{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    };

    struct InputSpeakers
    {
        int configId;
        std::vector<Position3D> positions;
    };

    void updateSources (const SpatialParameterReader::Values& values) noexcept;

    SpatialParameterReader reader;
    // The loudspeakers of every input configuration, looked up once.
    std::vector<InputSpeakers> inputSpeakers;
    std::vector<std::unique_ptr<ChannelSourceRenderer>> renderers;
    std::array<Source, maxSources> sources{};
    int numSources = 0;
    SpatialParameterReader::Values lastValues;
    bool sourcesOutdated = true;
    double sampleRate = 0.0;
    juce::AudioBuffer<float> sourceBuffer{8, 512};
    juce::AudioBuffer<float> mixBuffer{8, 512};
    int preparedBlockSize = 512;
};
} // namespace zozavodi
