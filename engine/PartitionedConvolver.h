#pragma once

#include <array>
#include <juce_core/juce_core.h>
#include <vector>

namespace zozavodi
{
/** Convolves several input channels, each with its own left- and right-ear impulse response, and
    sums the results into two outputs, free of latency at any block size.

    Uniformly partitioned overlap-save on FFTW: each input is transformed once per partition and
    its spectrum kept in a frequency-domain delay line; the delay line is multiply-accumulated
    with the responses' partition spectra into two ear spectra, which two inverse transforms turn
    back into samples. A block shorter than a partition is transformed as it stands, the rest of
    the partition still zero: by causality the samples it yields are final, so nothing waits for
    a partition to fill. The sum over the older partitions is formed once per partition.

    Work that can only add zeros is left out: a silent input is not transformed, and an input
    whose whole delay line is silent takes no part in the multiply-accumulate. */
class PartitionedConvolver
{
public:
    static constexpr int numEars = 2;

    PartitionedConvolver();
    ~PartitionedConvolver();

    /** Message or host thread, never while processing. `responses[input][ear]` are the impulse
        responses at the processing rate (a response may be empty). Plans the transforms, sizes
        every buffer and transforms the responses; afterwards processing neither allocates nor
        plans. */
    void prepare (const std::vector<std::array<std::vector<float>, numEars>>& responses, int partitionSamples);

    /** Audio or host thread: forgets all input; the responses stay. */
    void reset() noexcept;

    /** Audio thread. Convolves `numSamples` samples of `inputs` (fewer than the prepared inputs
        count as silent) into `left` and `right` (either may be null). Outputs may alias inputs: a stretch of output is
        written only after the input it depends on has been read. Does nothing before `prepare`. */
    void process (const float* const* inputs, int numInputs, float* left, float* right, int numSamples) noexcept;

    /** Audio thread, after `process`: how many inputs that call neither transformed nor
        accumulated. */
    int getNumSkippedInputs() const noexcept { return numSkippedInputs; }

    int getPartitionSamples() const noexcept { return partitionSamples; }
    int getNumPartitions() const noexcept { return numPartitions; }

private:
    struct Input;

    void
    processChunk (const float* const* inputs, int numInputs, int offset, float* const* outputs, int chunk) noexcept;
    void accumulateOlderPartitions() noexcept;
    void advancePartition() noexcept;
    float* spectrumOfPartition (Input& input, int age) noexcept;
    void releasePlans();

    // Spectra are split: the real parts, then from halfStride on the imaginary parts.
    int partitionSamples = 0, transformSamples = 0, numBins = 0, halfStride = 0, spectrumStride = 0;
    int numPartitions = 0;
    int filledSamples = 0, newestSlot = 0;
    bool olderPartitionsAccumulated = false;
    int numSkippedInputs = 0, numChunks = 0;

    std::vector<Input> channels;
    std::array<float*, numEars> olderSum{}, earSpectrum{}, earSamples{};
    float* complexScratch = nullptr; // FFTW's interleaved spectrum
    std::array<bool, numEars> olderSumIsZero{};

    // One aligned block holds every buffer, so that every array has the alignment the plans were made for.
    float* memory = nullptr;
    void* forwardPlan = nullptr;
    void* inversePlan = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartitionedConvolver)
};
} // namespace zozavodi
