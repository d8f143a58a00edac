/*
 * Runs a time-domain FIR for two ears that share one input. For each output, eight partial sums
 * per ear accumulate across the taps one lane group at a time, then are added together onto what
 * the outputs already hold.
 */
#include "engine/DirectFormEarPair.h"

#include "engine/WidestVectors.h"

namespace zozavodi
{
DODARIR_WIDEST_VECTORS void DirectFormEarPair::add (float* __restrict left,
                                                    float* __restrict right,
                                                    const float* __restrict leftTaps,
                                                    const float* __restrict rightTaps,
                                                    const float* __restrict x,
                                                    int numTaps,
                                                    int count) noexcept
{
    // Eight running sums per ear, one per vector lane, added up once per output.
    static_assert (lanes == 8, "the sums below add eight lanes");
    for (int t = 0; t < count; ++t)
    {
        // Output t reads x[t] through x[t + numTaps - 1], so x must hold count + numTaps - 1
        // samples.
        const float* window = x + t;
        float l[lanes] = {}, r[lanes] = {};
        // Steps a whole lane group at a time, so numTaps has to be a multiple of eight.
        for (int k = 0; k < numTaps; k += lanes)
            for (int j = 0; j < lanes; ++j)
            {
                l[j] += leftTaps[k + j] * window[k + j];
                r[j] += rightTaps[k + j] * window[k + j];
            }
        // The eight partial sums are combined in a fixed pairwise order; any other order rounds
        // differently.
        left[t] += ((l[0] + l[4]) + (l[1] + l[5])) + ((l[2] + l[6]) + (l[3] + l[7]));
        right[t] += ((r[0] + r[4]) + (r[1] + r[5])) + ((r[2] + r[6]) + (r[3] + r[7]));
    }
}
} // namespace zozavodi
