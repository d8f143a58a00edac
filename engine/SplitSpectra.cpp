#include "engine/SplitSpectra.h"

namespace zozavodi
{
// The clones are picked by a resolver that runs while the program is being loaded, before
// ThreadSanitizer's runtime is up; its instrumented resolver would crash there. Clang 14 (the fuzz
// build) emits no symbol for cloned member functions called from other files.
#if defined(__SANITIZE_THREAD__) || defined(__clang__)
#define DODARIR_WIDEST_VECTORS
#else
#define DODARIR_WIDEST_VECTORS __attribute__ ((target_clones ("avx2", "default")))
#endif

DODARIR_WIDEST_VECTORS void SplitSpectra::multiplyAdd (
    float* __restrict sum, const float* __restrict a, const float* __restrict b, int numBins, int half) noexcept
{
    float* __restrict sumIm = sum + half;
    const float* __restrict aIm = a + half;
    const float* __restrict bIm = b + half;
    // Bin 0 holds two real bins, DC and Nyquist: their products are formed apart from the loop.
    const float dc = sum[0] + a[0] * b[0], nyquist = sumIm[0] + aIm[0] * bIm[0];
    for (int i = 0; i < numBins - 1; ++i)
    {
        const float ar = a[i], ai = aIm[i], br = b[i], bi = bIm[i];
        sum[i] += ar * br - ai * bi;
        sumIm[i] += ar * bi + ai * br;
    }
    sum[0] = dc;
    sumIm[0] = nyquist;
}

DODARIR_WIDEST_VECTORS void SplitSpectra::multiplyAddPair (float* __restrict left,
                                                           float* __restrict right,
                                                           const float* __restrict a,
                                                           const float* __restrict leftB,
                                                           const float* __restrict rightB,
                                                           int numBins,
                                                           int half) noexcept
{
    float* __restrict leftIm = left + half;
    float* __restrict rightIm = right + half;
    const float* __restrict aIm = a + half;
    const float* __restrict leftBIm = leftB + half;
    const float* __restrict rightBIm = rightB + half;
    const float leftDc = left[0] + a[0] * leftB[0], leftNyquist = leftIm[0] + aIm[0] * leftBIm[0];
    const float rightDc = right[0] + a[0] * rightB[0], rightNyquist = rightIm[0] + aIm[0] * rightBIm[0];
    for (int i = 0; i < numBins - 1; ++i)
    {
        const float ar = a[i], ai = aIm[i];
        const float lr = leftB[i], li = leftBIm[i], rr = rightB[i], ri = rightBIm[i];
        left[i] += ar * lr - ai * li;
        leftIm[i] += ar * li + ai * lr;
        right[i] += ar * rr - ai * ri;
        rightIm[i] += ar * ri + ai * rr;
    }
    left[0] = leftDc;
    leftIm[0] = leftNyquist;
    right[0] = rightDc;
    rightIm[0] = rightNyquist;
}

void SplitSpectra::toSplit (const float* interleaved, float* split, int numBins, int half) noexcept
{
    const int last = numBins - 1;
    for (int i = 0; i < last; ++i)
    {
        split[i] = interleaved[2 * i];
        split[half + i] = interleaved[2 * i + 1];
    }
    split[half] = interleaved[2 * last];
}

void SplitSpectra::toInterleaved (const float* split, float* interleaved, int numBins, int half) noexcept
{
    const int last = numBins - 1;
    for (int i = 0; i < last; ++i)
    {
        interleaved[2 * i] = split[i];
        interleaved[2 * i + 1] = split[half + i];
    }
    interleaved[1] = 0.0f;
    interleaved[2 * last] = split[half];
    interleaved[2 * last + 1] = 0.0f;
}

DODARIR_WIDEST_VECTORS void SplitSpectra::addDirectForm (float* __restrict left,
                                                         float* __restrict right,
                                                         const float* __restrict leftTaps,
                                                         const float* __restrict rightTaps,
                                                         const float* __restrict x,
                                                         int numTaps,
                                                         int count) noexcept
{
    // Eight running sums per ear, one per vector lane, added up once per output.
    constexpr int lanes = 8;
    for (int t = 0; t < count; ++t)
    {
        const float* window = x + t;
        float l[lanes] = {}, r[lanes] = {};
        for (int k = 0; k < numTaps; k += lanes)
            for (int j = 0; j < lanes; ++j)
            {
                l[j] += leftTaps[k + j] * window[k + j];
                r[j] += rightTaps[k + j] * window[k + j];
            }
        left[t] += ((l[0] + l[4]) + (l[1] + l[5])) + ((l[2] + l[6]) + (l[3] + l[7]));
        right[t] += ((r[0] + r[4]) + (r[1] + r[5])) + ((r[2] + r[6]) + (r[3] + r[7]));
    }
}
} // namespace zozavodi
