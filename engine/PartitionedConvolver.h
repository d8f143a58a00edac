#pragma once

#include "engine/AlignedFloatBlock.h"
#include "engine/PartitionedResponses.h"

#include <array>
#include <juce_core/juce_core.h>
#include <memory>
#include <vector>

namespace zozavodi
{
/** Convolves several input channels, each with its own left- and right-ear impulse response, and
    sums the results into two outputs, free of latency, at a cost that follows the samples rather
    than the calls.

    Overlap-save on FFTW over partitions in levels whose sizes grow fourfold up to the largest
    (see PartitionedResponses). For a stretch of a level's block that a call covers whole, one
    window transform per input, a multiply-accumulate into two ear spectra and two inverse
    transforms give the convolution with the level's taps. A block that arrives in pieces is split
    instead: the level's later partitions, which read only earlier blocks, are formed once per
    block; the first partition's share comes from one transform of the part that has arrived when
    that is most of the block, else from the level below, down to a direct-form filter of the
    first taps. A window's spectrum is made once, when first needed, and kept for the next blocks,
    so a steady block of the largest size runs as one uniformly partitioned convolution, and small
    blocks pay for each level once per its own block. A long block that starts off the largest
    level's grid moves the grid to its start, when the history holds every window the largest
    level keeps.

    Work that can only add zeros is left out: a window of silence is not transformed, and an input
    that has been silent for longer than its responses takes no part. */
class PartitionedConvolver
{
public:
    static constexpr int numEars = PartitionedResponses::numEars;
    using ResponseSet = PartitionedResponses::ResponseSet;

    PartitionedConvolver();
    ~PartitionedConvolver();

    /** Message or host thread, never while processing. Convolves with `responses` (shared, never
        changed; null or invalid: nothing is rendered). Sizes every buffer; afterwards processing
        neither allocates nor plans. Given the responses it already has, it only resets. Throws
        std::bad_alloc when memory is short, prepared for nothing. */
    void prepare (std::shared_ptr<const PartitionedResponses> responses);
    /** Message or host thread: prepares with responses of its own (see PartitionedResponses). */
    void prepare (const ResponseSet& responses, int largestPartitionSamples);

    /** Audio or host thread: forgets all input; the responses stay. */
    void reset() noexcept;

    /** Audio thread. Convolves `numSamples` samples of `inputs` (fewer than the prepared inputs
        count as silent) into `left` and `right` (either may be null). Outputs may alias inputs: a
        stretch of output is written only after the input it depends on has been read. Does
        nothing before `prepare`. */
    void process (const float* const* inputs, int numInputs, float* left, float* right, int numSamples) noexcept;

    /** Audio thread, after `process`: how many inputs took no part in that call (silent for
        longer than their responses, or without responses). */
    int getNumSkippedInputs() const noexcept { return numSkippedInputs; }

private:
    void release();
    void readInputs (const float* const* inputs, int numInputs, int offset, int count) noexcept;
    void render (int level, int from, int to) noexcept;
    void addWholeBlock (int level, juce::int64 block, int start) noexcept;
    void addEarlierPartitions (int level, juce::int64 block, int start, int from, int to) noexcept;
    void addDirectForm (int from, int to) noexcept;
    void accumulate (int level, juce::int64 block, int firstPartition, std::array<bool, numEars>& earIsUsed) noexcept;
    const float* windowSpectrum (int level, int input, juce::int64 block, int slot) noexcept;
    void addPartialBlock (int level, juce::int64 block, int start, int from, int to) noexcept;
    void finishLargestBlock() noexcept;
    bool movingTheGridPays (int numSamples) const noexcept;
    void moveGridHere() noexcept;

    std::shared_ptr<const PartitionedResponses> responses;
    int largest = 0, numInputs = 0, numLevels = 0;
    int historyBefore = 0;       // samples of history before the current block of the largest level
    juce::int64 blockIndex = 0;  // counts the blocks of the largest level
    juce::int64 blockStart = 0;  // the current one's first sample, counted from the start
    int position = 0;            // within that block
    juce::int64 outputsFrom = 0; // no window spectrum made now is used for an earlier output
    int numSkippedInputs = 0;

    struct LevelState
    {
        float* slots = nullptr; // [input][slot]: window spectra, the later blocks in the lower slots
        std::vector<juce::int64> slotBlocks;
        std::vector<char> slotIsSilent;
        std::array<float*, numEars> earlier{}; // the earlier partitions' output for one block
        std::array<bool, numEars> earlierIsSilent{};
        juce::int64 earlierBlock = 0;
    };
    std::vector<LevelState> levelStates;
    std::vector<float*> history;          // [input]: the previous block of the largest level, then the current one
    std::vector<juce::int64> lastSoundAt; // [input]: the last non-zero sample, counted from the start
    std::array<float*, numEars> earSpectrum{}, earOutput{};
    float* earSamples = nullptr;
    float* complexScratch = nullptr; // FFTW's interleaved spectrum
    float* partialSpectrum = nullptr;

    // One block holds every buffer; each array in it starts on a cache line, as the transforms need.
    AlignedFloatBlock memory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartitionedConvolver)
};
} // namespace zozavodi
