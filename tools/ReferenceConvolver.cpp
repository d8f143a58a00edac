/*
 * Runs overlap-save convolution of several inputs into two ears, with every array carved out of
 * one FFTW-allocated block. The constructor sizes that block, plans both transforms and stores
 * each response as split spectra, one per block-sized partition and ear. process() then slides
 * each input's two-block window, transforms it into that input's ring of past spectra, and
 * multiply-accumulates every ring entry with the matching response partition. The result is
 * transformed back once per ear. Only process() may run after construction, once per block, with
 * exactly blockSize samples per input.
 */
#include "ReferenceConvolver.h"

#include <algorithm>
#include <fftw3.h>

namespace zozavodi
{
namespace
{
    // 16 floats: every array in the shared block starts 64-byte aligned.
    int aligned (int numFloats)
    {
        // Rounds up to a multiple of 16, for example 257 becomes 272, so offsets taken from the
        // 64-byte aligned block stay aligned.
        return (numFloats + 15) / 16 * 16;
    }

    // The same vector code as the renderer's: clones picked at load time, which ThreadSanitizer's
    // runtime is not up for.
#if defined(__SANITIZE_THREAD__)
#define DODARIR_REFERENCE_WIDEST_VECTORS
#else
#define DODARIR_REFERENCE_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#endif

    // sum += a * b over split spectra.
    DODARIR_REFERENCE_WIDEST_VECTORS void multiplyAdd (
        float* __restrict sum, const float* __restrict a, const float* __restrict b, int numBins, int half) noexcept
    {
        // Split layout: real parts occupy [0, numBins) and imaginary parts [half, half + numBins),
        // so the loop reads four contiguous streams.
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

ReferenceConvolver::ReferenceConvolver (const std::vector<std::array<std::vector<float>, 2>>& responses, int size)
    : blockSize (size)
    , numBins (size + 1)
    , halfStride (aligned (size + 1))
    , numPartitions (1)
{
    // Partitions per response are rounded up and set by the longest response, with at least one;
    // for example 1000 samples in blocks of 256 gives (1000 + 255) / 256 = 4.
    for (const auto& pair : responses)
        for (const auto& response : pair)
            numPartitions = std::max (numPartitions, (static_cast<int> (response.size()) + size - 1) / size);

    const auto n = 2 * blockSize, spectrum = 2 * halfStride, window = aligned (n);
    const auto numInputs = static_cast<int> (responses.size());
    // Per input the block holds a window, its ring of numPartitions spectra and two ears'
    // numPartitions response spectra, hence 3 * numPartitions.
    const auto total = static_cast<std::size_t> (window + aligned (2 * numBins) + spectrum +
                                                 numInputs * (window + 3 * numPartitions * spectrum));
    memory = fftwf_alloc_real (total);
    std::fill (memory, memory + total, 0.0f);
    float* next = memory;
    const auto take = [&next] (int numFloats)
    {
        auto* start = next;
        next += numFloats;
        return start;
    };

    time = take (window);
    complexScratch = take (aligned (2 * numBins));
    sum = take (spectrum);
    // FFTW_MEASURE overwrites the arrays while planning, so both plans are made before any
    // response is written into them.
    forward = fftwf_plan_dft_r2c_1d (n, time, reinterpret_cast<fftwf_complex*> (complexScratch), FFTW_MEASURE);
    inverse = fftwf_plan_dft_c2r_1d (
        n, reinterpret_cast<fftwf_complex*> (complexScratch), time, FFTW_MEASURE | FFTW_DESTROY_INPUT);

    for (const auto& pair : responses)
    {
        windows.push_back (take (window));
        auto& ring = history.emplace_back();
        auto& spectra = responseSpectra.emplace_back();
        for (int k = 0; k < numPartitions; ++k)
        {
            ring.push_back (take (spectrum));
            for (std::size_t ear = 0; ear < 2; ++ear)
            {
                std::fill (time, time + n, 0.0f);
                const auto& response = pair[ear];
                // Each partition fills only the first half of the 2 * blockSize transform and
                // leaves the rest zero, as overlap-save needs. Dividing by n undoes FFTW's
                // unnormalised inverse.
                for (int i = 0; i < blockSize && k * blockSize + i < static_cast<int> (response.size()); ++i)
                    time[i] = response[static_cast<std::size_t> (k * blockSize + i)] / static_cast<float> (n);
                spectra[ear].push_back (take (spectrum));
                fftwf_execute_dft_r2c (
                    static_cast<fftwf_plan> (forward), time, reinterpret_cast<fftwf_complex*> (complexScratch));
                toSplit (complexScratch, spectra[ear].back(), numBins, halfStride);
            }
        }
    }
}

ReferenceConvolver::~ReferenceConvolver()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (forward));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inverse));
    fftwf_free (memory);
}

void ReferenceConvolver::process (const float* const* inputs, float* left, float* right)
{
    // The ring starts all zeros, so early blocks convolve with silence instead of stale data.
    newest = (newest + 1) % numPartitions;
    for (std::size_t i = 0; i < windows.size(); ++i)
    {
        // Moves the current block into the previous-block half before the new input lands after
        // it.
        std::copy (windows[i] + blockSize, windows[i] + 2 * blockSize, windows[i]);
        std::copy (inputs[i], inputs[i] + blockSize, windows[i] + blockSize);
        fftwf_execute_dft_r2c (
            static_cast<fftwf_plan> (forward), windows[i], reinterpret_cast<fftwf_complex*> (complexScratch));
        toSplit (complexScratch, history[i][static_cast<std::size_t> (newest)], numBins, halfStride);
    }

    float* const outputs[] = {left, right};
    for (std::size_t ear = 0; ear < 2; ++ear)
    {
        std::fill (sum, sum + 2 * halfStride, 0.0f);
        // Partition k pairs with the spectrum k blocks old: with 4 partitions and newest at 1, k =
        // 3 reads slot 2.
        for (std::size_t i = 0; i < windows.size(); ++i)
            for (int k = 0; k < numPartitions; ++k)
                multiplyAdd (sum,
                             history[i][static_cast<std::size_t> ((newest - k + numPartitions) % numPartitions)],
                             responseSpectra[i][ear][static_cast<std::size_t> (k)],
                             numBins,
                             halfStride);
        toInterleaved (sum, complexScratch, numBins, halfStride);
        fftwf_execute_dft_c2r (
            static_cast<fftwf_plan> (inverse), reinterpret_cast<fftwf_complex*> (complexScratch), time);
        // Only the second half of the inverse is free of circular wrap-around, so it alone becomes
        // the output block.
        std::copy (time + blockSize, time + 2 * blockSize, outputs[ear]);
    }
}
} // namespace zozavodi
