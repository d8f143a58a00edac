/*
 * Builds the shared, read-only form of a set of responses in one pass. It records each input's
 * longest response and picks the level sizes from the largest down by quarters. It then sizes one
 * aligned block for the reversed direct-form taps and every level's partition spectra, fills the
 * taps, and, level by level, transforms each zero-padded, prescaled partition and stores it split.
 * valid is set only at the very end, so any early return leaves the object invalid.
 */
#include "engine/PartitionedResponses.h"

#include "engine/DirectFormEarPair.h"
#include "engine/SplitSpectra.h"

#include <algorithm>

namespace zozavodi
{
namespace
{
    constexpr int levelRatio = 4;
    static_assert (PartitionedResponses::smallestPartitionSamples % DirectFormEarPair::lanes == 0);

    int partitionsOf (int length, int partitionSamples)
    {
        // Ceiling division: a length of 100 in partitions of 32 gives 4, and an empty response
        // gives 0.
        return (length + partitionSamples - 1) / partitionSamples;
    }
} // namespace

PartitionedResponses::PartitionedResponses (const ResponseSet& responses, int largestPartitionSamples)
{
    if (responses.empty() || largestPartitionSamples <= 0)
        return;

    // For example 1000 rounds down to 512, and anything below 64 gives 32.
    const int largest = roundedPartitionSamples (largestPartitionSamples);

    const auto numInputs = responses.size();
    longestResponse.assign (numInputs, 0);
    for (size_t i = 0; i < numInputs; ++i)
        for (const auto& response : responses[i])
            longestResponse[i] = std::max (longestResponse[i], static_cast<int> (response.size()));

    // From the largest down, each level a quarter of the one above, the smallest no shorter than
    // smallestPartitionSamples: few levels, so that small blocks pay few transform sets per sample.
    std::vector<int> sizes{largest};
    // Traced for largest 512: 128 and 32 are inserted, 8 is below 16, so the sizes are {32, 128,
    // 512} and directTaps is 32. For largest 256 they are {16, 64, 256}; for 32 the only level is
    // 32.
    while (sizes.front() / levelRatio >= smallestPartitionSamples)
        sizes.insert (sizes.begin(), sizes.front() / levelRatio);
    directTaps = sizes.front();

    // The count starts with the direct taps, one row per ear of each input, before any spectra are
    // added.
    size_t total = static_cast<size_t> (numEars * directTaps) * numInputs;
    for (size_t l = 0; l < sizes.size(); ++l)
    {
        const int size = sizes[l];
        auto& level = levels.emplace_back();
        level.partitionSamples = size;
        level.halfStride = AlignedFloatBlock::wholeLines (size); // the last bin is packed into the first
        level.spectrumStride = 2 * level.halfStride;
        // Each partition is transformed at twice its size, as overlap-save needs.
        level.plans = RealTransformPlans::forSize (2 * size);
        if (level.plans == nullptr)
        {
            // Dropping every level leaves getNumLevels at zero and valid false, so a half-built
            // set is never exposed.
            levels.clear();
            return;
        }
        level.numPartitions.resize (numInputs);
        level.partitionSpectra.resize (numInputs);
        level.inputPartitions.assign (numInputs, 0);
        for (size_t i = 0; i < numInputs; ++i)
            for (size_t ear = 0; ear < numEars; ++ear)
            {
                int count = partitionsOf (static_cast<int> (responses[i][ear].size()), size);
                // Below the largest, a level covers the taps up to the next level's size.
                if (size < largest)
                    count = std::min (count, sizes[l + 1] / size);
                level.numPartitions[i][ear] = count;
                level.inputPartitions[i] = std::max (level.inputPartitions[i], count);
                level.numSlots = std::max (level.numSlots, count);
                total += static_cast<size_t> (count) * static_cast<size_t> (level.spectrumStride);
            }
        // At least one slot, even when every response is empty.
        level.numSlots = std::max (level.numSlots, 1);
    }

    memory = AlignedFloatBlock (total);
    // Scratch for one transform, freed when the constructor returns; the spectrum holds size + 1
    // interleaved complex bins, 2 * largest + 2 floats at the largest level.
    const AlignedFloatBlock samplesBlock (static_cast<size_t> (2 * largest));
    const AlignedFloatBlock spectrumBlock (static_cast<size_t> (2 * largest + 2));
    float* const samples = samplesBlock.get();
    float* const spectrum = spectrumBlock.get();
    float* next = memory.get();

    reversedDirectTaps = next;
    next += static_cast<size_t> (numEars * directTaps) * numInputs;
    for (size_t i = 0; i < numInputs; ++i)
        for (size_t ear = 0; ear < numEars; ++ear)
        {
            const auto& response = responses[i][ear];
            float* taps = reversedDirectTaps + (2 * i + ear) * static_cast<size_t> (directTaps);
            // Reversed so the first tap lands last: with 16 direct taps, response[0] goes to
            // taps[15]. Only taps the response has are written.
            for (int k = 0; k < directTaps && k < static_cast<int> (response.size()); ++k)
                taps[directTaps - 1 - k] = response[static_cast<size_t> (k)];
        }

    for (auto& level : levels)
    {
        const int size = level.partitionSamples;
        // Folding 1 / (2 * size) into the response spectra cancels the inverse transform's gain
        // after multiplication; for size 32 each tap is scaled by 1/64.
        const float scale = 1.0f / static_cast<float> (2 * size); // FFTW leaves the round trip unscaled
        for (size_t i = 0; i < numInputs; ++i)
            for (size_t ear = 0; ear < numEars; ++ear)
            {
                const auto& response = responses[i][ear];
                const int length = static_cast<int> (response.size());
                float* spectra = next;
                level.partitionSpectra[i][ear] = spectra;
                next += static_cast<size_t> (level.numPartitions[i][ear]) * static_cast<size_t> (level.spectrumStride);
                for (int k = 0; k < level.numPartitions[i][ear]; ++k)
                {
                    // Each partition, zero-padded to the transform size.
                    std::fill (samples, samples + 2 * size, 0.0f);
                    // The last partition may be short: length 100, size 32, k = 3 gives 4 samples,
                    // the rest stays zero.
                    const int count = std::min (size, length - k * size);
                    for (int s = 0; s < count; ++s)
                        samples[s] = response[static_cast<size_t> (k * size + s)] * scale;
                    level.plans->forward (samples, spectrum);
                    SplitSpectra::toSplit (spectrum, spectra + k * level.spectrumStride, size + 1, level.halfStride);
                }
            }
    }
    valid = true;
}
} // namespace zozavodi
