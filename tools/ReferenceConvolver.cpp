#include "ReferenceConvolver.h"

#include <algorithm>
#include <fftw3.h>

namespace zozavodi
{
namespace
{
    float* zeroed (std::size_t numFloats)
    {
        auto* memory = fftwf_alloc_real (numFloats);
        std::fill (memory, memory + numFloats, 0.0f);
        return memory;
    }
} // namespace

ReferenceConvolver::ReferenceConvolver (const std::vector<std::array<std::vector<float>, 2>>& responses, int size)
    : blockSize (size)
    , numBins (size + 1)
    , numPartitions (1)
{
    for (const auto& pair : responses)
        for (const auto& response : pair)
            numPartitions = std::max (numPartitions, (static_cast<int> (response.size()) + size - 1) / size);

    const auto n = static_cast<std::size_t> (2 * blockSize), bins = static_cast<std::size_t> (2 * numBins);
    time = zeroed (n);
    sum = zeroed (bins);
    forward = fftwf_plan_dft_r2c_1d (2 * blockSize, time, reinterpret_cast<fftwf_complex*> (sum), FFTW_MEASURE);
    inverse = fftwf_plan_dft_c2r_1d (2 * blockSize, reinterpret_cast<fftwf_complex*> (sum), time, FFTW_MEASURE);

    for (const auto& pair : responses)
    {
        windows.push_back (zeroed (n));
        auto& ring = history.emplace_back();
        auto& spectra = responseSpectra.emplace_back();
        for (int k = 0; k < numPartitions; ++k)
        {
            ring.push_back (zeroed (bins));
            for (std::size_t ear = 0; ear < 2; ++ear)
            {
                std::fill (time, time + n, 0.0f);
                const auto& response = pair[ear];
                for (int i = 0; i < blockSize && k * blockSize + i < static_cast<int> (response.size()); ++i)
                    time[i] = response[static_cast<std::size_t> (k * blockSize + i)] / static_cast<float> (n);
                spectra[ear].push_back (zeroed (bins));
                fftwf_execute_dft_r2c (
                    static_cast<fftwf_plan> (forward), time, reinterpret_cast<fftwf_complex*> (spectra[ear].back()));
            }
        }
    }
}

ReferenceConvolver::~ReferenceConvolver()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (forward));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inverse));
    for (auto* window : windows)
        fftwf_free (window);
    for (auto& ring : history)
        for (auto* spectrum : ring)
            fftwf_free (spectrum);
    for (auto& pair : responseSpectra)
        for (auto& ear : pair)
            for (auto* spectrum : ear)
                fftwf_free (spectrum);
    fftwf_free (time);
    fftwf_free (sum);
}

void ReferenceConvolver::process (const float* const* inputs, float* left, float* right)
{
    newest = (newest + 1) % numPartitions;
    for (std::size_t i = 0; i < windows.size(); ++i)
    {
        std::copy (windows[i] + blockSize, windows[i] + 2 * blockSize, windows[i]);
        std::copy (inputs[i], inputs[i] + blockSize, windows[i] + blockSize);
        fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forward),
                               windows[i],
                               reinterpret_cast<fftwf_complex*> (history[i][static_cast<std::size_t> (newest)]));
    }

    float* const outputs[] = {left, right};
    for (std::size_t ear = 0; ear < 2; ++ear)
    {
        std::fill (sum, sum + 2 * numBins, 0.0f);
        for (std::size_t i = 0; i < windows.size(); ++i)
            for (int k = 0; k < numPartitions; ++k)
            {
                const float* x = history[i][static_cast<std::size_t> ((newest - k + numPartitions) % numPartitions)];
                const float* h = responseSpectra[i][ear][static_cast<std::size_t> (k)];
                for (int b = 0; b < 2 * numBins; b += 2)
                {
                    sum[b] += x[b] * h[b] - x[b + 1] * h[b + 1];
                    sum[b + 1] += x[b] * h[b + 1] + x[b + 1] * h[b];
                }
            }
        fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inverse), reinterpret_cast<fftwf_complex*> (sum), time);
        std::copy (time + blockSize, time + 2 * blockSize, outputs[ear]);
    }
}
} // namespace zozavodi
