#pragma once

#include <array>
#include <vector>

namespace zozavodi
{
/** The yardstick for the binaural renderer's cost: a plain uniformly partitioned overlap-save
    convolution with the partition equal to the block size (so no latency). It works as the
    renderer does where the renderer is fastest: FFTW transforms (planned with FFTW_MEASURE),
    spectra kept split (the real parts, then the imaginary parts) and multiply-accumulated in
    the widest vectors the processor runs (AVX2 where present). Every input is transformed once
    per block, the responses' spectra multiply-accumulated into two ear spectra, two inverse
    transforms. No silence skipping, no blocks of other sizes. */
class ReferenceConvolver
{
public:
    /** `responses[input][ear]`, at the processing rate. */
    ReferenceConvolver (const std::vector<std::array<std::vector<float>, 2>>& responses, int blockSize);
    ~ReferenceConvolver();
    ReferenceConvolver (const ReferenceConvolver&) = delete;
    ReferenceConvolver& operator= (const ReferenceConvolver&) = delete;

    /** Exactly one block of every input in, one block per ear out. */
    void process (const float* const* inputs, float* left, float* right);

private:
    int blockSize, numBins, halfStride, numPartitions, newest = 0;
    float* memory;                            // every array below, each aligned as the plans expect
    float* time;                              // 2 blocks
    float* complexScratch;                    // FFTW's interleaved spectrum
    float* sum;                               // one split spectrum
    std::vector<float*> windows;              // per input: previous block, current block
    std::vector<std::vector<float*>> history; // per input: the split spectra of its last blocks, a ring
    std::vector<std::array<std::vector<float*>, 2>> responseSpectra;
    void* forward;
    void* inverse;
};
} // namespace zozavodi
