#pragma once

#include <vector>

namespace zozavodi
{
/** The clock and the statistics that the benchmark's measurements share. */
class BenchTiming
{
public:
    /** This thread's CPU time in seconds: what a host's audio thread would spend, unaffected by
        other work on the machine (though not by the caches it shares with that work). */
    static double threadCpuSeconds() noexcept;

    /** The middle value (the mean of the middle two for an even count); 0 for none. */
    static double median (std::vector<double> values);

    /** The value below which `fraction` of the values lie (nearest rank); 0 for none. */
    static double percentile (std::vector<double> values, double fraction);
};
} // namespace zozavodi
