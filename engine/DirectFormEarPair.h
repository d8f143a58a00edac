#pragma once

namespace zozavodi
{
/** The partitioned convolver's first taps, in the time domain: one input filtered by a left- and
    a right-ear FIR, for stretches too short to pay for a transform. */
struct DirectFormEarPair
{
    /** The taps are processed in groups of this many, one per vector lane. */
    static constexpr int lanes = 8;

    /** For `count` outputs t: left[t] += sum over k of leftTaps[k] * x[t + k], and the same for
        the right: a direct-form FIR of `numTaps` taps (a multiple of `lanes`) stored last tap
        first, so that x + t is the oldest sample the output reads. */
    static void add (float* left,
                     float* right,
                     const float* leftTaps,
                     const float* rightTaps,
                     const float* x,
                     int numTaps,
                     int count) noexcept;
};
} // namespace zozavodi
