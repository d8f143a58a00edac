#pragma once

#include "engine/ProcessorBase.h"

#include <array>
#include <juce_dsp/juce_dsp.h>
#include <memory>

namespace zozavodi
{
/** Renders the eight channels of the virtual cube to two ear signals: each channel is convolved
    with the left- and right-ear impulse responses of its corner, and the sixteen results are
    summed per ear. Free of latency (non-uniform partitioning with a 1024-sample head).

    Work that can only add zeros is left out, with the output unchanged to the last bit: the
    responses' silent ends, where they stay exactly zero at the processing rate, are not handed to
    the engines; and a cube channel whose input has been silent for longer than its engines' memory
    is skipped. Before such a channel is processed again, its engines are advanced by the skipped
    samples' phase within their partitions, as if they had run all along. */
class BinauralProcessor : public ProcessorBase
{
public:
    static constexpr int numCubeChannels = 8;
    static constexpr int numEngines = 2 * numCubeChannels;
    static constexpr int headSizeSamples = 1024;
    static constexpr int impulseResponseSamples = 32768;

    BinauralProcessor();
    ~BinauralProcessor() override;

    const juce::String getName() const override { return "BinauralProcessor"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Host or message thread, never while processing. Loads every response, then prepares the
        engines, so the first block is already convolved with the real responses. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Host thread. */
    void releaseResources() override;
    /** Audio or host thread: clears the engines' state; the responses stay. */
    void reset() override;
    /** Audio thread. Reads channels 0 to 7, writes the ears to channels 0 and 1. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    /** Audio thread, after a block: how many cube channels that block skipped. */
    int getNumSkippedChannels() const noexcept { return numSkippedChannels; }

private:
    bool isSkippable (int cubeChannel, const float* input, int numSamples) noexcept;
    void catchUp (int cubeChannel) noexcept;
    void runEngine (int engineIndex, const float* input, int numSamples) noexcept;

    std::array<std::unique_ptr<juce::dsp::Convolution>, numEngines> engines;
    juce::AudioBuffer<float> monoBuffer, stereoBuffer;
    int preparedBlockSize = 0;

    // Silence skipping, per cube channel.
    juce::AudioBuffer<float> zeroBuffer;
    std::array<juce::int64, numCubeChannels> silentSamples{};
    std::array<int, numCubeChannels> phaseDebtSamples{};
    juce::int64 drainSamples = 0;
    int partitionPeriod = 1;
    int numSkippedChannels = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinauralProcessor)
};
} // namespace zozavodi
