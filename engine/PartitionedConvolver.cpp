#include "engine/PartitionedConvolver.h"

#include "engine/DirectFormEarPair.h"
#include "engine/SplitSpectra.h"

#include <algorithm>
#include <atomic>
#include <juce_audio_basics/juce_audio_basics.h>
#include <limits>
#include <numeric>

namespace zozavodi
{
namespace
{
    constexpr juce::int64 noBlock = std::numeric_limits<juce::int64>::min();
    // Far enough back that subtracting a response length cannot overflow.
    constexpr juce::int64 longAgo = std::numeric_limits<juce::int64>::min() / 4;

    // The history reaches back over the largest level's windows, so that the grid can move, only
    // when they are this few: shifting a longer history every block would cost more than it saves.
    constexpr int maximumSlotsForMovingGrid = 4;

    // Where a block's window spectrum is kept. Later blocks take lower slots, so that reading the
    // newest first, as the accumulation does, walks upwards through memory, which the hardware
    // prefetches best: many instances' spectra do not stay in cache from one block to the next.
    int slotOf (juce::int64 block, int numSlots) noexcept
    {
        auto slot = static_cast<int> (block % numSlots);
        if (slot < 0)
            slot += numSlots;
        return numSlots - 1 - slot;
    }

    // Consecutive instances start their buffers at different cache lines within a page, so that
    // the same array of many instances does not compete for the same cache sets. A 4 kB page
    // holds 64 lines, so 64 colours; stepping by 5 colours, coprime with 64, gives 64 instances in
    // a row 64 different colours.
    constexpr int pageBytes = 4096;
    constexpr int coloursPerPage = pageBytes / static_cast<int> (AlignedFloatBlock::alignmentBytes);
    constexpr int colourStep = 5;
    static_assert (std::gcd (colourStep, coloursPerPage) == 1);

    int nextColourFloats()
    {
        static std::atomic<int> counter{0};
        return (counter++ * colourStep) % coloursPerPage * AlignedFloatBlock::floatsPerLine;
    }

    // A part of a level's block that a call does not cover whole: one transform of the part that
    // has arrived costs about one transform set, while the levels below cost a set for each of
    // their smaller blocks. So the transform pays once more than half of the block is there; for
    // the part that ends the block, once more than a quarter is, since that transform also
    // completes the window that the next blocks read.
    constexpr int partShareDivisor = 2;       // more than half of the block
    constexpr int endingPartShareDivisor = 4; // more than a quarter, for the part that ends it

    bool transformingThePartPays (int partSamples, int partitionSamples, bool endsBlock) noexcept
    {
        return partSamples > partitionSamples / partShareDivisor ||
               (endsBlock && partSamples > partitionSamples / endingPartShareDivisor);
    }
} // namespace

PartitionedConvolver::PartitionedConvolver() = default;

PartitionedConvolver::~PartitionedConvolver()
{
    release();
}

void PartitionedConvolver::release()
{
    memory = {};
    responses.reset();
    levelStates.clear();
    history.clear();
    lastSoundAt.clear();
    largest = numInputs = numLevels = 0;
}

void PartitionedConvolver::prepare (const ResponseSet& set, int largestPartitionSamples)
{
    prepare (std::make_shared<const PartitionedResponses> (set, largestPartitionSamples));
}

void PartitionedConvolver::prepare (std::shared_ptr<const PartitionedResponses> newResponses)
{
    if (newResponses != nullptr && newResponses == responses)
    {
        reset();
        return;
    }

    release();
    if (newResponses == nullptr || ! newResponses->isValid())
        return;

    const auto& top = newResponses->getLevel (newResponses->getNumLevels() - 1);
    const int p = top.partitionSamples;
    const int inputs = newResponses->getNumInputs();
    const int levels = newResponses->getNumLevels();

    // With few partitions in the largest level, the history reaches back over all of them, so the
    // grid can move: every window the new grid needs can then be transformed afresh.
    const int before = top.numSlots <= maximumSlotsForMovingGrid ? top.numSlots * p : p;
    const int colour = nextColourFloats();
    size_t total = static_cast<size_t> (colour) + static_cast<size_t> (inputs) * static_cast<size_t> (before + p);
    for (int l = 0; l < levels; ++l)
    {
        const auto& level = newResponses->getLevel (l);
        total += static_cast<size_t> (inputs * level.numSlots) * static_cast<size_t> (level.spectrumStride) +
                 static_cast<size_t> (numEars * level.partitionSamples);
    }
    const int complexStride = AlignedFloatBlock::wholeLines (2 * p + 2);
    total += static_cast<size_t> ((numEars + 1) * top.spectrumStride + numEars * p + 2 * p + complexStride);

    memory = AlignedFloatBlock (total);
    float* next = memory.get() + colour;
    auto take = [&next] (int numFloats)
    {
        jassert (numFloats % AlignedFloatBlock::floatsPerLine == 0); // so that the next array starts on a line too
        auto* start = next;
        next += numFloats;
        return start;
    };

    complexScratch = take (complexStride);
    partialSpectrum = take (top.spectrumStride);
    earSamples = take (2 * p);
    for (size_t ear = 0; ear < numEars; ++ear)
    {
        earSpectrum[ear] = take (top.spectrumStride);
        earOutput[ear] = take (p);
    }
    history.resize (static_cast<size_t> (inputs));
    for (auto& samples : history)
        samples = take (before + p);
    levelStates.resize (static_cast<size_t> (levels));
    for (int l = 0; l < levels; ++l)
    {
        const auto& level = newResponses->getLevel (l);
        auto& state = levelStates[static_cast<size_t> (l)];
        state.slots = take (inputs * level.numSlots * level.spectrumStride);
        state.slotBlocks.assign (static_cast<size_t> (inputs * level.numSlots), noBlock);
        state.slotIsSilent.assign (static_cast<size_t> (inputs * level.numSlots), 1);
        for (auto& samples : state.earlier)
            samples = take (level.partitionSamples);
    }
    lastSoundAt.assign (static_cast<size_t> (inputs), longAgo);

    responses = std::move (newResponses);
    largest = p;
    historyBefore = before;
    numInputs = inputs;
    numLevels = levels;
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (auto* samples : history)
        std::fill (samples, samples + historyBefore + largest, 0.0f);
    std::fill (lastSoundAt.begin(), lastSoundAt.end(), longAgo);
    for (auto& state : levelStates)
    {
        std::fill (state.slotBlocks.begin(), state.slotBlocks.end(), noBlock);
        state.earlierBlock = noBlock;
    }
    blockIndex = 0;
    blockStart = 0;
    position = 0;
    outputsFrom = 0;
}

void PartitionedConvolver::process (
    const float* const* inputs, int numGivenInputs, float* left, float* right, int numSamples) noexcept
{
    numSkippedInputs = 0;
    if (responses == nullptr || numSamples <= 0)
        return;

    if (movingTheGridPays (numSamples))
        moveGridHere();

    const juce::int64 callStart = blockStart + position;
    float* const outputs[] = {left, right};
    for (int offset = 0; offset < numSamples;)
    {
        const int chunk = std::min (numSamples - offset, largest - position);
        readInputs (inputs, std::min (numGivenInputs, numInputs), offset, chunk);
        outputsFrom = blockStart + position;
        for (auto* samples : earOutput)
            std::fill (samples + position, samples + position + chunk, 0.0f);

        render (numLevels - 1, position, position + chunk);

        for (size_t ear = 0; ear < numEars; ++ear)
            if (outputs[ear] != nullptr)
                std::copy (earOutput[ear] + position, earOutput[ear] + position + chunk, outputs[ear] + offset);
        offset += chunk;
        position += chunk;
        if (position == largest)
            finishLargestBlock();
    }

    for (int i = 0; i < numInputs; ++i)
    {
        const int longest = responses->getLongestResponse (i);
        if (longest == 0 || lastSoundAt[static_cast<size_t> (i)] < callStart - longest + 1)
            ++numSkippedInputs;
    }
}

void PartitionedConvolver::readInputs (const float* const* inputs, int numGivenInputs, int offset, int count) noexcept
{
    for (int i = 0; i < numInputs; ++i)
    {
        float* destination = history[static_cast<size_t> (i)] + historyBefore + position;
        const float* source = i < numGivenInputs ? inputs[i] : nullptr;
        if (source == nullptr)
        {
            std::fill (destination, destination + count, 0.0f);
            continue;
        }
        std::copy (source + offset, source + offset + count, destination);
        const auto range = juce::FloatVectorOperations::findMinAndMax (destination, count);
        if (range.getStart() == 0.0f && range.getEnd() == 0.0f)
            continue;
        int last = count - 1;
        while (destination[last] == 0.0f)
            --last;
        lastSoundAt[static_cast<size_t> (i)] = blockStart + position + last;
    }
}

// Adds the convolution with the taps of `level` (its own and the levels' below) to the outputs
// from..to, positions within the current block of the largest level.
void PartitionedConvolver::render (int level, int from, int to) noexcept
{
    const int size = responses->getLevel (level).partitionSamples;
    for (int start = from / size * size; start < to; start += size)
    {
        const int a = std::max (from, start), b = std::min (to, start + size);
        const juce::int64 block = blockIndex * (largest / size) + start / size;
        if (a == start && b == start + size)
        {
            addWholeBlock (level, block, start);
            continue;
        }
        addEarlierPartitions (level, block, start, a, b);
        if (transformingThePartPays (b - a, size, b == start + size))
            addPartialBlock (level, block, start, a, b);
        else if (level > 0)
            render (level - 1, a, b);
        else
            addDirectForm (a, b);
    }
}

void PartitionedConvolver::addWholeBlock (int level, juce::int64 block, int start) noexcept
{
    const auto& partitions = responses->getLevel (level);
    const int size = partitions.partitionSamples;
    std::array<bool, numEars> earIsUsed{};
    accumulate (level, block, 0, earIsUsed);
    for (size_t ear = 0; ear < numEars; ++ear)
    {
        if (! earIsUsed[ear])
            continue;
        SplitSpectra::toInterleaved (earSpectrum[ear], complexScratch, size + 1, partitions.halfStride);
        partitions.plans->inverse (complexScratch, earSamples);
        juce::FloatVectorOperations::add (earOutput[ear] + start, earSamples + size, size);
    }
}

// The partitions from the second on read only blocks already complete: formed once per block.
void PartitionedConvolver::addEarlierPartitions (int level, juce::int64 block, int start, int from, int to) noexcept
{
    auto& state = levelStates[static_cast<size_t> (level)];
    const auto& partitions = responses->getLevel (level);
    const int size = partitions.partitionSamples;
    if (state.earlierBlock != block)
    {
        state.earlierBlock = block;
        std::array<bool, numEars> earIsUsed{};
        accumulate (level, block, 1, earIsUsed);
        for (size_t ear = 0; ear < numEars; ++ear)
        {
            state.earlierIsSilent[ear] = ! earIsUsed[ear];
            if (! earIsUsed[ear])
                continue;
            SplitSpectra::toInterleaved (earSpectrum[ear], complexScratch, size + 1, partitions.halfStride);
            partitions.plans->inverse (complexScratch, earSamples);
            std::copy (earSamples + size, earSamples + 2 * size, state.earlier[ear]);
        }
    }
    for (size_t ear = 0; ear < numEars; ++ear)
        if (! state.earlierIsSilent[ear])
            juce::FloatVectorOperations::add (earOutput[ear] + from, state.earlier[ear] + (from - start), to - from);
}

void PartitionedConvolver::accumulate (int level,
                                       juce::int64 block,
                                       int firstPartition,
                                       std::array<bool, numEars>& earIsUsed) noexcept
{
    const auto& partitions = responses->getLevel (level);
    const int numBins = partitions.partitionSamples + 1;
    const int numSlots = partitions.numSlots;
    const auto stride = static_cast<size_t> (partitions.spectrumStride);
    const int newestSlot = slotOf (block, numSlots);
    auto useEar = [&] (size_t ear)
    {
        if (! earIsUsed[ear])
        {
            std::fill (earSpectrum[ear], earSpectrum[ear] + stride, 0.0f);
            earIsUsed[ear] = true;
        }
    };

    for (int i = 0; i < numInputs; ++i)
    {
        const auto input = static_cast<size_t> (i);
        const auto& counts = partitions.numPartitions[input];
        const auto& responseSpectra = partitions.partitionSpectra[input];
        int slot = newestSlot + firstPartition;
        if (slot >= numSlots)
            slot -= numSlots;
        for (int k = firstPartition; k < partitions.inputPartitions[input];
             ++k, slot = slot == numSlots - 1 ? 0 : slot + 1)
        {
            const float* spectrum = windowSpectrum (level, i, block - k, slot);
            if (spectrum == nullptr)
                continue;

            const auto offset = static_cast<size_t> (k) * stride;
            if (k < counts[0] && k < counts[1])
            {
                useEar (0);
                useEar (1);
                SplitSpectra::multiplyAddPair (earSpectrum[0],
                                               earSpectrum[1],
                                               spectrum,
                                               responseSpectra[0] + offset,
                                               responseSpectra[1] + offset,
                                               numBins,
                                               partitions.halfStride);
                continue;
            }
            for (size_t ear = 0; ear < numEars; ++ear)
                if (k < counts[ear])
                {
                    useEar (ear);
                    SplitSpectra::multiplyAdd (
                        earSpectrum[ear], spectrum, responseSpectra[ear] + offset, numBins, partitions.halfStride);
                }
        }
    }
}

// The spectrum of the window that ends with `block` of `level` (that block and the one before),
// made the first time it is asked for; null if the window is silent.
const float* PartitionedConvolver::windowSpectrum (int level, int input, juce::int64 block, int slot) noexcept
{
    const auto& partitions = responses->getLevel (level);
    auto& state = levelStates[static_cast<size_t> (level)];
    const int numSlots = partitions.numSlots;
    const auto index = static_cast<size_t> (input * numSlots + slot);
    float* spectrum = state.slots + index * static_cast<size_t> (partitions.spectrumStride);
    if (state.slotBlocks[index] == block)
        return state.slotIsSilent[index] != 0 ? nullptr : spectrum;

    const int size = partitions.partitionSamples;
    const juce::int64 windowStart = blockStart + (block - blockIndex * (largest / size) - 1) * size;
    const juce::int64 historyStart = blockStart - historyBefore;
    // Sound older than the longest response cannot reach any output still to come.
    const juce::int64 audibleFrom = std::max (windowStart, outputsFrom - responses->getLongestResponse (input) + 1);
    const bool isSilent = lastSoundAt[static_cast<size_t> (input)] < audibleFrom || windowStart < historyStart;
    state.slotBlocks[index] = block;
    state.slotIsSilent[index] = isSilent ? 1 : 0;
    if (isSilent)
        return nullptr;

    partitions.plans->forward (history[static_cast<size_t> (input)] + (windowStart - historyStart), complexScratch);
    SplitSpectra::toSplit (complexScratch, spectrum, size + 1, partitions.halfStride);
    return spectrum;
}

void PartitionedConvolver::addDirectForm (int from, int to) noexcept
{
    const int taps = responses->getDirectTaps();
    const juce::int64 fromSample = blockStart + from;
    for (int i = 0; i < numInputs; ++i)
    {
        const int reach = std::min (taps, responses->getLongestResponse (i));
        if (reach == 0 || lastSoundAt[static_cast<size_t> (i)] < fromSample - reach + 1)
            continue;
        DirectFormEarPair::add (earOutput[0] + from,
                                earOutput[1] + from,
                                responses->getReversedDirectTaps (i, 0),
                                responses->getReversedDirectTaps (i, 1),
                                history[static_cast<size_t> (i)] + historyBefore + from - taps + 1,
                                taps,
                                to - from);
    }
}

// The window spectra the largest level's later blocks read have to be made while the block
// before is still in the history.
void PartitionedConvolver::finishLargestBlock() noexcept
{
    outputsFrom = blockStart + largest;
    const int top = numLevels - 1;
    const auto& partitions = responses->getLevel (top);
    for (int i = 0; i < numInputs; ++i)
        if (partitions.inputPartitions[static_cast<size_t> (i)] > 1)
            windowSpectrum (top, i, blockIndex, slotOf (blockIndex, partitions.numSlots));

    for (auto* samples : history)
        std::copy (samples + largest, samples + largest + historyBefore, samples);
    ++blockIndex;
    blockStart += largest;
    position = 0;
}

// A long call that starts inside a block of the largest level would split into pieces that each
// cost about a transform set, and so would every later call of that size; the grid moves to where
// the call starts instead, when the history holds every window the largest level keeps. Those
// windows are then transformed afresh, so the call must be long enough to pay for them: half a
// block of the largest level when it keeps one window, a whole block when it keeps more. The bar
// stops at a whole block because the largest partition is the prepared block size rounded down
// to a power of two: calls hardly ever reach two blocks, and a higher bar would never be met.
bool PartitionedConvolver::movingTheGridPays (int numSamples) const noexcept
{
    const int topSlots = responses->getLevel (numLevels - 1).numSlots;
    return position != 0 && historyBefore >= topSlots * largest && 2 * numSamples >= std::min (topSlots, 2) * largest;
}

// Ends the current block of the largest level early: the samples so far become the history.
// Every level's grid moves with it, so what was made on the old grid is dropped.
void PartitionedConvolver::moveGridHere() noexcept
{
    for (auto* samples : history)
        std::copy (samples + position, samples + position + historyBefore, samples);
    for (auto& state : levelStates)
    {
        std::fill (state.slotBlocks.begin(), state.slotBlocks.end(), noBlock);
        state.earlierBlock = noBlock;
    }
    ++blockIndex;
    blockStart += position;
    position = 0;
}

// The first partition's share of outputs from..to, from one transform of the window as far as
// it has arrived, the rest taken as silent: by causality those outputs are already final.
void PartitionedConvolver::addPartialBlock (int level, juce::int64 block, int start, int from, int to) noexcept
{
    const auto& partitions = responses->getLevel (level);
    const int size = partitions.partitionSamples;
    const int arrived = size + (to - start);
    const bool isComplete = to == start + size;
    const auto slot = slotOf (block, partitions.numSlots);
    const juce::int64 windowStart = blockStart + start - size;
    std::array<bool, numEars> earIsUsed{};
    for (int i = 0; i < numInputs; ++i)
    {
        const auto input = static_cast<size_t> (i);
        const float* spectrum = partialSpectrum;
        if (isComplete)
        {
            spectrum = windowSpectrum (level, i, block, slot);
            if (spectrum == nullptr)
                continue;
        }
        else
        {
            const int longest = responses->getLongestResponse (i);
            if (longest == 0 || lastSoundAt[input] < std::max (windowStart, outputsFrom - longest + 1))
                continue;
            const float* window = history[input] + historyBefore + start - size;
            std::copy (window, window + arrived, earSamples);
            std::fill (earSamples + arrived, earSamples + 2 * size, 0.0f);
            partitions.plans->forward (earSamples, complexScratch);
            SplitSpectra::toSplit (complexScratch, partialSpectrum, size + 1, partitions.halfStride);
        }
        for (size_t ear = 0; ear < numEars; ++ear)
        {
            if (partitions.numPartitions[input][ear] == 0)
                continue;
            if (! earIsUsed[ear])
            {
                std::fill (earSpectrum[ear], earSpectrum[ear] + partitions.spectrumStride, 0.0f);
                earIsUsed[ear] = true;
            }
            SplitSpectra::multiplyAdd (
                earSpectrum[ear], spectrum, partitions.partitionSpectra[input][ear], size + 1, partitions.halfStride);
        }
    }
    for (size_t ear = 0; ear < numEars; ++ear)
    {
        if (! earIsUsed[ear])
            continue;
        SplitSpectra::toInterleaved (earSpectrum[ear], complexScratch, size + 1, partitions.halfStride);
        partitions.plans->inverse (complexScratch, earSamples);
        juce::FloatVectorOperations::add (earOutput[ear] + from, earSamples + size + (from - start), to - from);
    }
}
} // namespace zozavodi
