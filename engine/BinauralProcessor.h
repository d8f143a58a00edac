#pragma once

#include "engine/PartitionedConvolver.h"
#include "engine/ProcessorBase.h"

#include <array>
#include <juce_dsp/juce_dsp.h>
#include <vector>

namespace zozavodi
{
/** Renders the eight channels of the virtual cube to two ear signals: each channel is convolved
    with the left- and right-ear impulse responses of its corner, and the sixteen results are
    summed per ear. One partitioned convolver does it: each channel transformed once, the sums
    formed in the frequency domain. Free of latency at every block size.

    The responses are adapted to the processing rate once, at preparation; their silent ends are
    left out, and a cube channel that has been silent for longer than its responses costs nothing. */
class BinauralProcessor : public ProcessorBase
{
public:
    static constexpr int numCubeChannels = 8;
    static constexpr int impulseResponseSamples = 32768;
    /** The convolver's largest partition is the block size (rounded down to a power of two),
        within these bounds: a steady block of that size then runs as one uniformly partitioned
        convolution, and longer partitions would only lengthen the transforms. */
    static constexpr int minimumPartitionSamples = 32;
    static constexpr int maximumPartitionSamples = 1024;

    BinauralProcessor();
    ~BinauralProcessor() override;

    const juce::String getName() const override { return "BinauralProcessor"; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Host or message thread, never while processing. Reads every response, adapts it to the
        rate and hands the set to the convolver, so the first block is already convolved with the
        real responses. With the rate and partition already prepared (the same rate, a block
        size that rounds to the same partition) it only resets: no allocation, no planning. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Host thread. */
    void releaseResources() override;
    /** Audio or host thread: clears the convolution state; the responses stay. */
    void reset() override;
    /** Audio thread. Reads channels 0 to 7, writes the ears to channels 0 and 1. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    /** Audio thread, after a block: how many cube channels that block skipped. */
    int getNumSkippedChannels() const noexcept { return convolver.getNumSkippedInputs(); }

    /** Any thread: the impulse responses of one cube channel (left, right) as the renderer uses
        them at `sampleRate`: adapted to the rate, without their silent ends. */
    static std::array<std::vector<float>, 2> loadResponsePair (int cubeChannel, double sampleRate);

private:
    /** Message or host thread: the responses at `sampleRate`, partitioned, shared by every renderer
        prepared alike. */
    static std::shared_ptr<const PartitionedResponses> sharedResponses (double sampleRate, int largestPartitionSamples);

    PartitionedConvolver convolver;
    double preparedSampleRate = 0.0;
    int preparedBlockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BinauralProcessor)
};
} // namespace zozavodi
