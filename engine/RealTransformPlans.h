#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** A forward and an inverse real FFTW transform of one size, planned once per process and shared
    by every user of that size: FFTW's planner is neither thread-safe nor real-time, executing a
    plan is both. Arrays handed to the transforms start on a 64-byte boundary. */
class RealTransformPlans
{
public:
    /** Message or host thread: the plans for `transformSamples` (even, positive), planned on the
        first request and kept for the life of the process; null if FFTW cannot plan it. */
    static const RealTransformPlans* forSize (int transformSamples);

    /** Any thread. `samples` holds transformSamples values; `spectrum` receives transformSamples / 2 + 1
        interleaved complex bins. */
    void forward (const float* samples, float* spectrum) const noexcept;
    /** Any thread. Overwrites `spectrum`; the result is scaled by transformSamples. */
    void inverse (float* spectrum, float* samples) const noexcept;

    int getSize() const noexcept { return size; }

    RealTransformPlans (int transformSamples, void* forwardPlan, void* inversePlan);
    ~RealTransformPlans();

private:
    int size;
    void* forwardPlan;
    void* inversePlan;

    JUCE_DECLARE_NON_COPYABLE (RealTransformPlans)
};
} // namespace zozavodi
