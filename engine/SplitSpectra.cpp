/*
 * Complex multiply-accumulate and layout conversion for split spectra, each accumulate built per
 * processor width through the target-clones macro. The accumulates treat bin 0 as two real
 * numbers, DC and Nyquist, formed apart from a uniform loop.
 */
#include "engine/SplitSpectra.h"

#include "engine/WidestVectors.h"

namespace zozavodi
{
DODARIR_WIDEST_VECTORS void SplitSpectra::multiplyAdd (
    float* __restrict sum, const float* __restrict a, const float* __restrict b, int numBins, int half) noexcept
{
    float* __restrict sumIm = sum + half;
    const float* __restrict aIm = a + half;
    const float* __restrict bIm = b + half;
    // Bin 0 holds two real bins, DC and Nyquist: their products are formed apart from the loop.
    const float dc = sum[0] + a[0] * b[0], nyquist = sumIm[0] + aIm[0] * bIm[0];
    // For numBins = 5 this runs i = 0 to 3; the fifth bin lives in sumIm[0].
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
    // Must follow the loop, whose i = 0 step wrote bin 0's imaginary part into split[half].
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
    // The loop copied Nyquist into slot 1; zero it. For numBins = 5, floats 8 and 9 hold the last
    // bin.
    interleaved[1] = 0.0f;
    interleaved[2 * last] = split[half];
    interleaved[2 * last + 1] = 0.0f;
}
} // namespace zozavodi
