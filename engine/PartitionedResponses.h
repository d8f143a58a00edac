#pragma once

#include "engine/AlignedFloatBlock.h"
#include "engine/RealTransformPlans.h"

#include <array>
#include <juce_core/juce_core.h>
#include <vector>

namespace zozavodi
{
/** Impulse responses cut into the partitions of a PartitionedConvolver and transformed: built once
    on the message thread and never changed afterwards, so every convolver at the same rate and
    size reads the same copy.

    The partitions come in levels whose sizes grow fourfold up to the largest. A level of size S
    below the largest holds the taps up to the next level's size (four partitions of S); the
    largest holds the whole response in partitions of its size. The first taps, as many as the
    smallest level's size, are also kept as they are, reversed, for direct-form convolution. */
class PartitionedResponses
{
public:
    static constexpr int numEars = 2;
    /** The levels stop here: a level of a quarter of this would cost a transform set every 4
        samples for the 16 taps that the direct form covers with 16 multiply-adds per output and
        ear. The direct form takes as many taps as the smallest level, in whole groups of its
        vector lanes. */
    static constexpr int smallestPartitionSamples = 16;
    /** The largest level multiplies the whole response every block, which per sample costs in
        inverse proportion to its partition: it is not made shorter than this, even for shorter
        blocks, which the levels below and the direct form serve. */
    static constexpr int minimumLargestPartitionSamples = 32;
    using ResponseSet = std::vector<std::array<std::vector<float>, numEars>>;

    /** Message or host thread. `responses[input][ear]` (a response may be empty).
        `largestPartitionSamples` is rounded down to a power of two, no smaller than
        minimumLargestPartitionSamples.
        Check isValid() afterwards: without inputs or transforms there is nothing to convolve.
        Throws std::bad_alloc when memory is short. */
    PartitionedResponses (const ResponseSet& responses, int largestPartitionSamples);

    bool isValid() const noexcept { return valid; }

    /** The largest partition that `largestPartitionSamples` gives. */
    static int roundedPartitionSamples (int largestPartitionSamples) noexcept
    {
        int size = minimumLargestPartitionSamples;
        while (size <= largestPartitionSamples / 2)
            size *= 2;
        return size;
    }

    struct Level
    {
        int partitionSamples = 0;
        // Spectra are split: the real parts, then from halfStride on the imaginary parts (see SplitSpectra).
        int halfStride = 0, spectrumStride = 0;
        int numSlots = 0; // the most partitions any input has at this level
        const RealTransformPlans* plans = nullptr;
        std::vector<std::array<int, numEars>> numPartitions;             // [input][ear]
        std::vector<std::array<const float*, numEars>> partitionSpectra; // [input][ear], partition after partition
        std::vector<int> inputPartitions;                                // [input]: the most of either ear
    };

    int getNumInputs() const noexcept { return static_cast<int> (longestResponse.size()); }
    int getNumLevels() const noexcept { return static_cast<int> (levels.size()); }
    const Level& getLevel (int level) const noexcept { return levels[static_cast<size_t> (level)]; }
    int getLongestResponse (int input) const noexcept { return longestResponse[static_cast<size_t> (input)]; }
    /** How many taps the direct form takes: the smallest level's size. */
    int getDirectTaps() const noexcept { return directTaps; }
    /** getDirectTaps() values: the first taps, last tap first, zero past the response's end. */
    const float* getReversedDirectTaps (int input, int ear) const noexcept
    {
        return reversedDirectTaps + (2 * input + ear) * directTaps;
    }

private:
    std::vector<Level> levels;
    std::vector<int> longestResponse;
    float* reversedDirectTaps = nullptr;
    int directTaps = 0;
    AlignedFloatBlock memory; // the direct taps and every level's spectra
    bool valid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PartitionedResponses)
};
} // namespace zozavodi
