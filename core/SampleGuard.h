#pragma once

namespace zozavodi
{
/** Keeps non-finite numbers out of the block road: a host may hand us NaN or infinity, and one
    such sample in a filter or convolution state would ring on as NaN for ever. Both tests look at
    the bits, so they hold whatever the compiler assumes about floating-point maths. Audio thread. */
struct SampleGuard
{
    /** Replaces every NaN and infinity with silence. */
    static void silenceNonFinite (float* samples, int numSamples) noexcept;

    /** Limits every sample to +-limit; NaN and infinity become silence, never the limit. */
    static void clip (float* samples, int numSamples, float limit) noexcept;
};
} // namespace zozavodi
