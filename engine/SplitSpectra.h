#pragma once

namespace zozavodi
{
/** The partitioned convolver's arithmetic on spectra. Spectra are split: the real parts of the
    bins, then, from `half` on, their imaginary parts, so that every loop runs at unit stride and
    vectorises; FFTW's interleaved spectra are converted on the way in and out. The spectra are
    of real signals, whose first and last bins are real: the last one's real part is kept where
    the first one's imaginary part would be, so that `numBins` bins (one more than a power of two)
    take 2 * (numBins - 1) floats, `half` >= numBins - 1, and many stored spectra take less cache. */
struct SplitSpectra
{
    /** sum += a * b over `numBins` complex bins. */
    static void multiplyAdd (float* sum, const float* a, const float* b, int numBins, int half) noexcept;
    /** left += a * leftB and right += a * rightB: one pass over a for both ears. */
    static void multiplyAddPair (float* left,
                                 float* right,
                                 const float* a,
                                 const float* leftB,
                                 const float* rightB,
                                 int numBins,
                                 int half) noexcept;

    static void toSplit (const float* interleaved, float* split, int numBins, int half) noexcept;
    static void toInterleaved (const float* split, float* interleaved, int numBins, int half) noexcept;
};
} // namespace zozavodi
