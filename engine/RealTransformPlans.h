#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** A forward and an inverse real FFTW transform of one size, planned once per process and shared
    by every user of that size: FFTW's planner is neither thread-safe nor real-time, executing a
    plan is both.

    Plans are chosen by FFTW's estimate, never by measurement: a measured choice depends on the
    machine's load while planning, and two plans for one size round differently, so the same
    input would not give the same output on every run. Arrays handed to the transforms start on
    a cache line (see AlignedFloatBlock), as those the plans were made with do: FFTW's vector code
    assumes the alignment it planned for. */
class RealTransformPlans
{
public:
    /** Message or host thread: the plans for `transformSamples` (even, positive), planned on the
        first request and kept until the process ends; null if FFTW cannot plan it. Throws
        std::bad_alloc when memory is short. */
    static const RealTransformPlans* forSize (int transformSamples);

    /** Any thread. `samples` holds transformSamples values; `spectrum` receives transformSamples / 2 + 1
        interleaved complex bins. */
    void forward (const float* samples, float* spectrum) const noexcept;
    /** Any thread. Overwrites `spectrum`; the result is scaled by transformSamples. */
    void inverse (float* spectrum, float* samples) const noexcept;

    RealTransformPlans (void* forwardPlan, void* inversePlan);
    ~RealTransformPlans();

private:
    void* forwardPlan;
    void* inversePlan;

    JUCE_DECLARE_NON_COPYABLE (RealTransformPlans)
};
} // namespace zozavodi
