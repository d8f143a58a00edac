/*
 * Evaluates the real orthonormal spherical harmonics up to order 7 for a direction (a, b, c) and
 * copies them into a caller's vector in ACN order. Order 0 writes the constant W and order 1 a
 * closed form. Orders 2 to 7 share one template that builds the azimuth terms by complex rotation
 * and the Legendre part by recurrence, then scales each term by its normalisation.
 * getSphericalHarmonicsWriter picks the writer once, and the caller can reuse it for many
 * directions.
 */
#include "engine/SphericalHarmonics.h"

#include <algorithm>
#include <cmath>
#include <juce_core/juce_core.h>

namespace zozavodi
{
namespace
{
    constexpr double firstOrderScale = 0.4886025119029199; // sqrt(3 / (4 pi))

    // Exact in double for every argument used here, at most 14 (l + m with l, m <= 7).
    double factorial (int n)
    {
        double result = 1.0;
        for (int i = 2; i <= n; ++i)
            result *= i;
        return result;
    }

    /** K(l, m), times sqrt(2) for m != 0: the factor of the real orthonormal harmonics. */
    double normalisation (int l, int m)
    {
        const auto k = std::sqrt ((2.0 * l + 1.0) / (4.0 * juce::MathConstants<double>::pi) * factorial (l - m) /
                                  factorial (l + m));
        return m == 0 ? k : std::sqrt (2.0) * k;
    }

    template <int Order> using Harmonics = std::array<double, static_cast<std::size_t> ((Order + 1) * (Order + 1))>;

    template <int Order> Harmonics<Order> evaluate (double a, double b, double c)
    {
        Harmonics<Order> y{};

        // Re and Im of (a + ib)^m by repeated rotation.
        std::array<double, static_cast<std::size_t> (Order + 1)> cosines{};
        std::array<double, static_cast<std::size_t> (Order + 1)> sines{};
        cosines[0] = 1.0;
        for (int m = 1; m <= Order; ++m)
        {
            const auto mu = static_cast<std::size_t> (m);
            // For m = 2 this gives cosines[2] = a*a - b*b and sines[2] = 2ab, the real and
            // imaginary parts of (a + ib)^2.
            cosines[mu] = a * cosines[mu - 1] - b * sines[mu - 1];
            sines[mu] = a * sines[mu - 1] + b * cosines[mu - 1];
        }

        // The polynomial part of the associated Legendre function, (-1)^m d^m/dc^m P_l(c), by the
        // three-term recurrence over l for each m, starting from (-1)^m (2m - 1)!!.
        double diagonal = 1.0;
        for (int m = 0; m <= Order; ++m)
        {
            if (m > 0)
                diagonal *= -(2.0 * m - 1.0);

            double previous = 0.0;
            double beforePrevious = 0.0;
            for (int l = m; l <= Order; ++l)
            {
                double p;
                // For m = 1, l = 2 this gives c * 3 * (-1) = -3c. The general case needs the two
                // values before it, which is why previous and beforePrevious restart for each m.
                if (l == m)
                    p = diagonal;
                else if (l == m + 1)
                    p = c * (2.0 * m + 1.0) * diagonal;
                else
                    p = ((2.0 * l - 1.0) * c * previous - (l + m - 1.0) * beforePrevious) / (l - m);

                beforePrevious = previous;
                previous = p;

                const auto scaled = normalisation (l, m) * p;
                // ACN index l(l+1) + m: positive m takes the cosine term and negative m the sine
                // term, so l = 2, m = 1 fills channels 7 and 5.
                const auto centre = static_cast<std::size_t> (l * (l + 1));
                const auto mu = static_cast<std::size_t> (m);
                y[centre + mu] = scaled * cosines[mu];
                if (m > 0)
                    y[centre - mu] = scaled * sines[mu];
            }
        }

        // Every order then carries the same W constant that writeOrder0 and writeOrder1 write.
        y[0] = sphericalHarmonicW;
        return y;
    }

    template <std::size_t Size> void copyInto (const std::array<double, Size>& values, std::vector<double>& out)
    {
        jassert (out.size() >= Size);
        // In release builds a short out gets only its first out.size() values.
        std::copy_n (values.begin(), std::min (Size, out.size()), out.begin());
    }

    void writeOrder0 (double, double, double, std::vector<double>& out)
    {
        jassert (! out.empty());
        if (! out.empty())
            out[0] = sphericalHarmonicW;
    }

    void writeOrder1 (double a, double b, double c, std::vector<double>& out)
    {
        // The general path's order 1 in closed form: for m = 1 the Legendre part is -1 and sqrt(2)
        // K(1, 1) equals firstOrderScale, giving channels 1 and 3; m = 0 gives scale*c in channel
        // 2.
        copyInto (
            std::array<double, 4>{sphericalHarmonicW, -firstOrderScale * b, firstOrderScale * c, -firstOrderScale * a},
            out);
    }

    void writeOrder2 (double a, double b, double c, std::vector<double>& out)
    {
        copyInto (evaluateSphericalHarmonics2 (a, b, c), out);
    }

    void writeOrder3 (double a, double b, double c, std::vector<double>& out)
    {
        copyInto (evaluateSphericalHarmonics3 (a, b, c), out);
    }

    void writeOrder4 (double a, double b, double c, std::vector<double>& out)
    {
        copyInto (evaluateSphericalHarmonics4 (a, b, c), out);
    }

    void writeOrder5 (double a, double b, double c, std::vector<double>& out)
    {
        copyInto (evaluateSphericalHarmonics5 (a, b, c), out);
    }

    void writeOrder6 (double a, double b, double c, std::vector<double>& out)
    {
        copyInto (evaluateSphericalHarmonics6 (a, b, c), out);
    }

    void writeOrder7 (double a, double b, double c, std::vector<double>& out)
    {
        copyInto (evaluateSphericalHarmonics7 (a, b, c), out);
    }
} // namespace

std::array<double, 9> evaluateSphericalHarmonics2 (double a, double b, double c)
{
    return evaluate<2> (a, b, c);
}
std::array<double, 16> evaluateSphericalHarmonics3 (double a, double b, double c)
{
    return evaluate<3> (a, b, c);
}
std::array<double, 25> evaluateSphericalHarmonics4 (double a, double b, double c)
{
    return evaluate<4> (a, b, c);
}
std::array<double, 36> evaluateSphericalHarmonics5 (double a, double b, double c)
{
    return evaluate<5> (a, b, c);
}
std::array<double, 49> evaluateSphericalHarmonics6 (double a, double b, double c)
{
    return evaluate<6> (a, b, c);
}
std::array<double, 64> evaluateSphericalHarmonics7 (double a, double b, double c)
{
    return evaluate<7> (a, b, c);
}

SphericalHarmonicsWriter getSphericalHarmonicsWriter (int order)
{
    constexpr SphericalHarmonicsWriter writers[] = {
        writeOrder0, writeOrder1, writeOrder2, writeOrder3, writeOrder4, writeOrder5, writeOrder6, writeOrder7};
    // The table holds one writer for each order from 0 to maxAmbisonicOrder, so this check keeps
    // the index inside it.
    if (order < 0 || order > maxAmbisonicOrder)
        return nullptr;
    return writers[order];
}
} // namespace zozavodi
