#include "engine/PartitionedConvolver.h"

#include <algorithm>
#include <fftw3.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <mutex>

namespace zozavodi
{
namespace
{
    // FFTW's planner keeps global state and is not thread-safe; executing a plan is.
    std::mutex& plannerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    constexpr double planningLimitSeconds = 0.05;

    // 16 floats: 64 bytes, so every array in the shared block keeps the alignment of its start.
    constexpr int alignmentFloats = 16;
    int alignedSize (int numFloats)
    {
        return (numFloats + alignmentFloats - 1) / alignmentFloats * alignmentFloats;
    }

    // The clones are picked by a resolver that runs while the program is being loaded, before
    // ThreadSanitizer's runtime is up; its instrumented resolver would crash there.
#if defined(__SANITIZE_THREAD__)
#define DODARIR_WIDEST_VECTORS
#else
#define DODARIR_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#endif

    // sum += a * b over split complex spectra (the real parts, then the imaginary parts from
    // `half` on): unit-stride loops that vectorise, in the widest form the processor runs.
    DODARIR_WIDEST_VECTORS void multiplyAdd (
        float* __restrict sum, const float* __restrict a, const float* __restrict b, int numBins, int half) noexcept
    {
        float* __restrict sumIm = sum + half;
        const float* __restrict aIm = a + half;
        const float* __restrict bIm = b + half;
        for (int i = 0; i < numBins; ++i)
        {
            const float ar = a[i], ai = aIm[i], br = b[i], bi = bIm[i];
            sum[i] += ar * br - ai * bi;
            sumIm[i] += ar * bi + ai * br;
        }
    }

    void toSplit (const float* interleaved, float* split, int numBins, int half) noexcept
    {
        for (int i = 0; i < numBins; ++i)
        {
            split[i] = interleaved[2 * i];
            split[half + i] = interleaved[2 * i + 1];
        }
    }

    void toInterleaved (const float* split, float* interleaved, int numBins, int half) noexcept
    {
        for (int i = 0; i < numBins; ++i)
        {
            interleaved[2 * i] = split[i];
            interleaved[2 * i + 1] = split[half + i];
        }
    }
} // namespace

struct PartitionedConvolver::Input
{
    float* window = nullptr;    // 2 partitions: the previous one, then the current one
    float* delayLine = nullptr; // one spectrum per partition slot
    std::vector<char> slotIsSilent;
    std::array<float*, numEars> responseSpectra{};
    std::array<int, numEars> responsePartitions{};
    int longestResponsePartitions = 0;
    juce::int64 silentSamples = 0; // trailing silent input samples, capped
    int silentPartitions = 0;      // completed delay-line slots in a row, newest first, that are silent
    int skippedChunks = 0;         // in the current call
};

PartitionedConvolver::PartitionedConvolver() = default;

PartitionedConvolver::~PartitionedConvolver()
{
    releasePlans();
}

void PartitionedConvolver::releasePlans()
{
    const std::lock_guard<std::mutex> lock (plannerMutex());
    if (forwardPlan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    if (inversePlan != nullptr)
        fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
    forwardPlan = inversePlan = nullptr;
    fftwf_free (memory);
    memory = nullptr;
    channels.clear();
    partitionSamples = 0;
}

void PartitionedConvolver::prepare (const std::vector<std::array<std::vector<float>, numEars>>& responses,
                                    int newPartitionSamples)
{
    releasePlans();
    if (newPartitionSamples <= 0 || responses.empty())
        return;

    const int p = newPartitionSamples;
    int longest = 1;
    for (const auto& pair : responses)
        for (const auto& response : pair)
            longest = std::max (longest, static_cast<int> (response.size()));

    transformSamples = 2 * p;
    numBins = p + 1;
    halfStride = alignedSize (numBins);
    spectrumStride = 2 * halfStride;
    numPartitions = (longest + p - 1) / p;
    const int windowStride = alignedSize (transformSamples);
    const auto numInputs = responses.size();

    const int scratchStride = std::max (spectrumStride, windowStride);
    size_t total = (3 * numEars + 1) * static_cast<size_t> (scratchStride);
    for (const auto& pair : responses)
    {
        total += static_cast<size_t> (windowStride) +
                 static_cast<size_t> (numPartitions) * static_cast<size_t> (spectrumStride);
        for (const auto& response : pair)
            total += static_cast<size_t> ((static_cast<int> (response.size()) + p - 1) / p) *
                     static_cast<size_t> (spectrumStride);
    }

    memory = fftwf_alloc_real (total);
    std::fill (memory, memory + total, 0.0f);
    float* next = memory;
    auto take = [&next] (int numFloats)
    {
        auto* start = next;
        next += numFloats;
        return start;
    };

    complexScratch = take (scratchStride);
    for (int ear = 0; ear < numEars; ++ear)
    {
        olderSum[static_cast<size_t> (ear)] = take (scratchStride);
        earSpectrum[static_cast<size_t> (ear)] = take (scratchStride);
        earSamples[static_cast<size_t> (ear)] = take (scratchStride);
    }

    {
        const std::lock_guard<std::mutex> lock (plannerMutex());
        // Measuring runs the transforms on the arrays it is given: the scratch, not the data. A
        // full measurement can take most of a second on a busy machine, on the thread that builds
        // the graph; bounded, it still finds most of the gain, and what it learns stays for the
        // next preparation at the same size.
        fftwf_set_timelimit (planningLimitSeconds);
        forwardPlan = fftwf_plan_dft_r2c_1d (
            transformSamples, earSamples[0], reinterpret_cast<fftwf_complex*> (complexScratch), FFTW_MEASURE);
        inversePlan = fftwf_plan_dft_c2r_1d (transformSamples,
                                             reinterpret_cast<fftwf_complex*> (complexScratch),
                                             earSamples[1],
                                             FFTW_MEASURE | FFTW_DESTROY_INPUT);
    }
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        releasePlans();
        return;
    }
    std::fill (memory, next, 0.0f);

    channels.resize (numInputs);
    const float scale = 1.0f / static_cast<float> (transformSamples); // FFTW leaves the round trip unscaled
    for (size_t i = 0; i < numInputs; ++i)
    {
        auto& input = channels[i];
        input.window = take (windowStride);
        input.delayLine = take (numPartitions * spectrumStride);
        input.slotIsSilent.assign (static_cast<size_t> (numPartitions), 1);
        input.longestResponsePartitions = 0;

        for (size_t ear = 0; ear < numEars; ++ear)
        {
            const auto& response = responses[i][ear];
            const int length = static_cast<int> (response.size());
            const int partitions = (length + p - 1) / p;
            input.responsePartitions[ear] = partitions;
            input.responseSpectra[ear] = take (partitions * spectrumStride);
            input.longestResponsePartitions = std::max (input.longestResponsePartitions, partitions);

            for (int k = 0; k < partitions; ++k)
            {
                // Each partition, zero-padded to the transform size.
                std::fill (earSamples[0], earSamples[0] + transformSamples, 0.0f);
                const int count = std::min (p, length - k * p);
                for (int s = 0; s < count; ++s)
                    earSamples[0][s] = response[static_cast<size_t> (k * p + s)] * scale;
                fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan),
                                       earSamples[0],
                                       reinterpret_cast<fftwf_complex*> (complexScratch));
                toSplit (complexScratch, input.responseSpectra[ear] + k * spectrumStride, numBins, halfStride);
            }
        }
    }
    std::fill (earSamples[0], earSamples[0] + transformSamples, 0.0f);

    partitionSamples = p;
    reset();
}

void PartitionedConvolver::reset() noexcept
{
    for (auto& input : channels)
    {
        std::fill (input.window, input.window + transformSamples, 0.0f);
        std::fill (input.slotIsSilent.begin(), input.slotIsSilent.end(), 1);
        input.silentSamples = transformSamples;
        input.silentPartitions = numPartitions;
    }
    filledSamples = 0;
    newestSlot = 0;
    olderPartitionsAccumulated = false;
}

float* PartitionedConvolver::spectrumOfPartition (Input& input, int age) noexcept
{
    int slot = newestSlot - age;
    if (slot < 0)
        slot += numPartitions;
    return input.slotIsSilent[static_cast<size_t> (slot)] != 0 ? nullptr : input.delayLine + slot * spectrumStride;
}

void PartitionedConvolver::process (
    const float* const* inputs, int numInputs, float* left, float* right, int numSamples) noexcept
{
    numSkippedInputs = 0;
    if (partitionSamples == 0 || numSamples <= 0)
        return;

    numInputs = std::min (numInputs, static_cast<int> (channels.size()));
    for (auto& input : channels)
        input.skippedChunks = 0;
    numChunks = 0;
    float* const outputs[] = {left, right};

    for (int offset = 0; offset < numSamples;)
    {
        const int chunk = std::min (numSamples - offset, partitionSamples - filledSamples);
        processChunk (inputs, numInputs, offset, outputs, chunk);
        offset += chunk;
        ++numChunks;
        filledSamples += chunk;
        if (filledSamples == partitionSamples)
            advancePartition();
    }

    for (const auto& input : channels)
        numSkippedInputs += input.skippedChunks == numChunks ? 1 : 0;
}

void PartitionedConvolver::processChunk (
    const float* const* inputs, int numInputs, int offset, float* const* outputs, int chunk) noexcept
{
    if (! olderPartitionsAccumulated)
        accumulateOlderPartitions();

    std::array<bool, numEars> earIsSilent = olderSumIsZero;
    for (size_t ear = 0; ear < numEars; ++ear)
        if (! earIsSilent[ear])
            std::copy (olderSum[ear], olderSum[ear] + spectrumStride, earSpectrum[ear]);

    const int p = partitionSamples;
    for (size_t i = 0; i < channels.size(); ++i)
    {
        auto& input = channels[i];
        float* current = input.window + p + filledSamples;
        const float* source = static_cast<int> (i) < numInputs ? inputs[i] + offset : nullptr;

        bool chunkIsSilent = true;
        if (source != nullptr)
        {
            std::copy (source, source + chunk, current);
            const auto range = juce::FloatVectorOperations::findMinAndMax (current, chunk);
            chunkIsSilent = range.getStart() == 0.0f && range.getEnd() == 0.0f;
        }
        else
        {
            std::fill (current, current + chunk, 0.0f);
        }

        if (! chunkIsSilent)
        {
            int lastSound = chunk - 1;
            while (current[lastSound] == 0.0f)
                --lastSound;
            input.silentSamples = chunk - 1 - lastSound;
        }
        else
        {
            input.silentSamples = std::min<juce::int64> (input.silentSamples + chunk, transformSamples);
        }

        // Silent over the whole window (the previous partition and the current one so far): a zero spectrum.
        const bool windowIsSilent = input.silentSamples >= p + filledSamples + chunk;
        input.slotIsSilent[static_cast<size_t> (newestSlot)] = windowIsSilent ? 1 : 0;
        if (windowIsSilent || input.longestResponsePartitions == 0)
        {
            if (input.silentPartitions >= input.longestResponsePartitions - 1)
                ++input.skippedChunks;
            continue;
        }

        float* spectrum = input.delayLine + newestSlot * spectrumStride;
        fftwf_execute_dft_r2c (
            static_cast<fftwf_plan> (forwardPlan), input.window, reinterpret_cast<fftwf_complex*> (complexScratch));
        toSplit (complexScratch, spectrum, numBins, halfStride);

        for (size_t ear = 0; ear < numEars; ++ear)
        {
            if (input.responsePartitions[ear] == 0)
                continue;
            if (earIsSilent[ear])
            {
                std::fill (earSpectrum[ear], earSpectrum[ear] + spectrumStride, 0.0f);
                earIsSilent[ear] = false;
            }
            multiplyAdd (earSpectrum[ear], spectrum, input.responseSpectra[ear], numBins, halfStride);
        }
    }

    for (size_t ear = 0; ear < numEars; ++ear)
    {
        if (outputs[ear] == nullptr)
            continue;
        if (earIsSilent[ear])
        {
            std::fill (outputs[ear] + offset, outputs[ear] + offset + chunk, 0.0f);
            continue;
        }
        toInterleaved (earSpectrum[ear], complexScratch, numBins, halfStride);
        fftwf_execute_dft_c2r (
            static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (complexScratch), earSamples[ear]);
        std::copy (
            earSamples[ear] + p + filledSamples, earSamples[ear] + p + filledSamples + chunk, outputs[ear] + offset);
    }
}

// The older partitions' share of this partition's output, formed once per partition.
void PartitionedConvolver::accumulateOlderPartitions() noexcept
{
    olderSumIsZero.fill (true);
    for (auto& input : channels)
    {
        if (input.silentPartitions >= input.longestResponsePartitions)
            continue;

        for (size_t ear = 0; ear < numEars; ++ear)
        {
            for (int age = 1; age < input.responsePartitions[ear]; ++age)
            {
                const float* spectrum = spectrumOfPartition (input, age);
                if (spectrum == nullptr)
                    continue;
                if (olderSumIsZero[ear])
                {
                    std::fill (olderSum[ear], olderSum[ear] + spectrumStride, 0.0f);
                    olderSumIsZero[ear] = false;
                }
                multiplyAdd (
                    olderSum[ear], spectrum, input.responseSpectra[ear] + age * spectrumStride, numBins, halfStride);
            }
        }
    }
    olderPartitionsAccumulated = true;
}

void PartitionedConvolver::advancePartition() noexcept
{
    const int p = partitionSamples;
    for (auto& input : channels)
    {
        input.silentPartitions = input.slotIsSilent[static_cast<size_t> (newestSlot)] != 0
                                     ? std::min (input.silentPartitions + 1, numPartitions)
                                     : 0;
        std::copy (input.window + p, input.window + 2 * p, input.window);
        std::fill (input.window + p, input.window + 2 * p, 0.0f);
    }
    newestSlot = (newestSlot + 1) % numPartitions;
    filledSamples = 0;
    olderPartitionsAccumulated = false;
}
} // namespace zozavodi
