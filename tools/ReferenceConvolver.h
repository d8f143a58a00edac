#pragma once

#include <array>
#include <vector>

namespace zozavodi
{
/** The yardstick for the binaural renderer's cost: a plain uniformly partitioned overlap-save
    convolution on FFTW with the partition equal to the block size (so no latency), every input
    transformed once per block, the responses' spectra multiply-accumulated into two ear spectra,
    two inverse transforms. No silence skipping, no blocks of other sizes. */
class ReferenceConvolver
{
public:
    /** `responses[input][ear]`, at the processing rate. Plans with FFTW_MEASURE. */
    ReferenceConvolver (const std::vector<std::array<std::vector<float>, 2>>& responses, int blockSize);
    ~ReferenceConvolver();
    ReferenceConvolver (const ReferenceConvolver&) = delete;
    ReferenceConvolver& operator= (const ReferenceConvolver&) = delete;

    /** Exactly one block of every input in, one block per ear out. */
    void process (const float* const* inputs, float* left, float* right);

private:
    int blockSize, numBins, numPartitions, newest = 0;
    float* time;                              // 2 blocks
    float* sum;                               // one spectrum, interleaved complex
    std::vector<float*> windows;              // per input: previous block, current block
    std::vector<std::vector<float*>> history; // per input: the spectra of its last blocks, a ring
    std::vector<std::array<std::vector<float*>, 2>> responseSpectra;
    void* forward;
    void* inverse;
};
} // namespace zozavodi
