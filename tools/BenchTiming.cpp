/*
 * The thread CPU clock and the sorting statistics that the benchmark's measurements share.
 */
#include "BenchTiming.h"

#include <algorithm>
#include <ctime>

namespace zozavodi
{
double BenchTiming::threadCpuSeconds() noexcept
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

double BenchTiming::median (std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

double BenchTiming::percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    // Nearest rank rounding down: 101 values at 0.99 give rank 99, the second largest.
    const auto rank = static_cast<std::size_t> (fraction * static_cast<double> (values.size() - 1));
    return values[std::min (rank, values.size() - 1)];
}
} // namespace zozavodi
