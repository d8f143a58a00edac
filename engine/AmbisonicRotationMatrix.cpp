/*
 * Builds the ambisonic rotation matrix band by band: band 1 is the 3 x 3 first-order rotation, and
 * each higher band l comes from band l - 1 and band 1 through the BandStep recurrence. Two work
 * matrices alternate by swap, so only the previous band is kept. Channels of different degrees
 * never mix, and channel 0 passes through unchanged.
 */
#include "engine/AmbisonicRotationMatrix.h"

#include <cmath>
#include <cstdlib>
#include <juce_dsp/juce_dsp.h>
#include <utility>

namespace zozavodi
{
namespace
{
    // A band of degree l is a (2l + 1)-square matrix indexed by m, n in [-l, l]; the two work
    // matrices are sized for the largest band.
    constexpr int bandStride = 2 * maxRotationOrder + 1;
    using BandMatrix = std::array<double, bandStride * bandStride>;

    constexpr std::size_t at (int row, int column) noexcept
    {
        // Row-major index with bandStride columns; band l uses only the top-left (2l + 1)-square.
        return static_cast<std::size_t> (row * bandStride + column);
    }

    constexpr std::size_t channel (int degree, int index) noexcept
    {
        // ACN index l * l + l + m, e.g. degree 2 with m = -1 gives channel 5.
        return static_cast<std::size_t> (degree * degree + degree + index);
    }

    void store (AmbisonicRotationMatrix& matrix, int degree, int m, int n, double value) noexcept
    {
        // Output channel (l, n) sums the input channels (l, m) weighted by M(m, n).
        matrix[channel (degree, n) * maxRotationChannels + channel (degree, m)] = static_cast<float> (value);
    }

    /** One entry of band l, built on the band below it. */
    struct BandStep
    {
        const FirstOrderRotation& t;
        const BandMatrix& below;
        int l;

        // The band-1 matrix indexed by m, n in {-1, 0, 1}.
        double r (int a, int b) const noexcept { return t[static_cast<std::size_t> ((b + 1) * 3 + (a + 1))]; }
        // Band l - 1 is stored offset by l - 1, so a and b must lie in [-(l - 1), l - 1].
        double previous (int a, int b) const noexcept { return below[at (a + l - 1, b + l - 1)]; }

        // At the edges b = -l and b = l, which band l - 1 lacks, the term combines the two
        // outermost columns of the band below instead.
        double p (int i, int a, int b) const noexcept
        {
            if (b == -l)
                return r (i, 1) * previous (a, -l + 1) + r (i, -1) * previous (a, l - 1);
            if (b == l)
                return r (i, 1) * previous (a, l - 1) - r (i, -1) * previous (a, -l + 1);
            return r (i, 0) * previous (a, b);
        }

        double entry (int m, int n) const noexcept
        {
            const int absM = std::abs (m);
            // Inside the band d is (l + n)(l - n), at its edges 2l(2l - 1); e.g. l = 2 gives 3 for
            // n = 1 and 12 for n = 2.
            const double d = std::abs (n) < l ? double ((l + n) * (l - n)) : double (2 * l * (2 * l - 1));
            const double u = std::sqrt (double ((l + m) * (l - m)) / d);
            const double v = m == 0 ? -0.5 * std::sqrt (double (2 * (l - 1) * l) / d)
                                    : 0.5 * std::sqrt (double ((l + absM - 1) * (l + absM)) / d);
            // w is 0 when |m| is l or l - 1, and when m is 0, so no wTerm is formed for those
            // entries.
            const double w = m == 0 ? 0.0 : -0.5 * std::sqrt (double ((l - absM - 1) * (l - absM)) / d);

            // A term whose coefficient is 0 is skipped: it would reach past the band below.
            double value = 0.0;
            if (u != 0.0)
                value += u * p (0, m, n);

            if (v != 0.0)
            {
                double vTerm;
                if (m == 0)
                    vTerm = p (1, 1, n) + p (-1, -1, n);
                else if (m == 1)
                    vTerm = p (1, 0, n) * std::sqrt (2.0);
                else if (m > 1)
                    vTerm = p (1, m - 1, n) - p (-1, -m + 1, n);
                else if (m == -1)
                    vTerm = p (-1, 0, n) * std::sqrt (2.0);
                else
                    vTerm = p (1, m + 1, n) + p (-1, -m - 1, n);
                value += v * vTerm;
            }

            if (w != 0.0)
            {
                const double wTerm = m > 0 ? p (1, m + 1, n) + p (-1, -m - 1, n) : p (1, m - 1, n) - p (-1, -m + 1, n);
                value += w * wTerm;
            }
            return value;
        }
    };
} // namespace

FirstOrderRotation computeFirstOrderRotation (float yawRadians, float pitchRadians, float rollRadians) noexcept
{
    using Fast = juce::dsp::FastMathApproximations;
    // The fast approximations are accurate only within [-pi, pi], so the angles are expected to
    // arrive wrapped.
    const float sy = Fast::sin (yawRadians), cy = Fast::cos (yawRadians);
    const float sp = Fast::sin (pitchRadians), cp = Fast::cos (pitchRadians);
    const float sr = Fast::sin (-rollRadians), cr = Fast::cos (-rollRadians);

    // The nine values are stored column by column, at index (n + 1) * 3 + (m + 1), which is how
    // BandStep's r and the band-1 copy below read them.
    return {sp * sy * sr + cy * cr,
            cp * sr,
            sp * cy * sr - sy * cr, //
            sp * sy * cr - cy * sr,
            cp * cr,
            sy * sr + sp * cy * cr, //
            cp * sy,
            -sp,
            cp * cy};
}

void computeAmbisonicRotationMatrix (const FirstOrderRotation& rotation,
                                     int order,
                                     AmbisonicRotationMatrix& matrix) noexcept
{
    // Band 1 is always filled; order 0 still yields it, and orders above maxRotationOrder stop at
    // that band.
    const int lastBand = juce::jlimit (1, maxRotationOrder, order);

    // Cleared first so every cross-degree entry stays zero; only the W entry is set before the
    // bands.
    matrix.fill (0.0f);
    matrix[0] = 1.0f;

    BandMatrix below{}, current{};
    for (int m = -1; m <= 1; ++m)
        for (int n = -1; n <= 1; ++n)
        {
            const auto value = rotation[static_cast<std::size_t> ((n + 1) * 3 + (m + 1))];
            below[at (m + 1, n + 1)] = value;
            store (matrix, 1, m, n, value);
        }

    // Each pass reads below (band l - 1) and writes current; the swap makes band l the next pass's
    // below.
    for (int l = 2; l <= lastBand; ++l)
    {
        const BandStep step{rotation, below, l};
        for (int m = -l; m <= l; ++m)
            for (int n = -l; n <= l; ++n)
            {
                const auto value = step.entry (m, n);
                current[at (m + l, n + l)] = value;
                store (matrix, l, m, n, value);
            }
        std::swap (below, current);
    }
}
} // namespace zozavodi
