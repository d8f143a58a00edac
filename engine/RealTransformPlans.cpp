#include "engine/RealTransformPlans.h"

#include <fftw3.h>
#include <map>
#include <memory>
#include <mutex>

namespace zozavodi
{
namespace
{
    // FFTW's planner keeps global state and is not thread-safe; executing a plan is.
    std::mutex& plannerMutex()
    {
        static std::mutex mutex;
        return mutex;
    }

    std::map<int, std::unique_ptr<RealTransformPlans>>& plansBySize()
    {
        static std::map<int, std::unique_ptr<RealTransformPlans>> plans;
        return plans;
    }

    constexpr double planningLimitSeconds = 0.05;
} // namespace

RealTransformPlans::RealTransformPlans (int transformSamples, void* forward, void* inverse)
    : size (transformSamples)
    , forwardPlan (forward)
    , inversePlan (inverse)
{
}

RealTransformPlans::~RealTransformPlans()
{
    fftwf_destroy_plan (static_cast<fftwf_plan> (forwardPlan));
    fftwf_destroy_plan (static_cast<fftwf_plan> (inversePlan));
}

const RealTransformPlans* RealTransformPlans::forSize (int transformSamples)
{
    if (transformSamples <= 0 || transformSamples % 2 != 0)
        return nullptr;

    const std::lock_guard<std::mutex> lock (plannerMutex());
    auto& plans = plansBySize();
    if (const auto found = plans.find (transformSamples); found != plans.end())
        return found->second.get();

    // Measuring runs the transforms on the arrays it is given, so it gets arrays of its own. A
    // full measurement can take most of a second on a busy machine; bounded, it still finds most
    // of the gain.
    float* samples = fftwf_alloc_real (static_cast<size_t> (transformSamples));
    fftwf_complex* spectrum = fftwf_alloc_complex (static_cast<size_t> (transformSamples / 2 + 1));
    fftwf_set_timelimit (planningLimitSeconds);
    auto* forward = fftwf_plan_dft_r2c_1d (transformSamples, samples, spectrum, FFTW_MEASURE);
    auto* inverse = fftwf_plan_dft_c2r_1d (transformSamples, spectrum, samples, FFTW_MEASURE | FFTW_DESTROY_INPUT);
    fftwf_free (samples);
    fftwf_free (spectrum);
    if (forward == nullptr || inverse == nullptr)
    {
        if (forward != nullptr)
            fftwf_destroy_plan (forward);
        if (inverse != nullptr)
            fftwf_destroy_plan (inverse);
        return nullptr;
    }

    auto& entry = plans[transformSamples];
    entry = std::make_unique<RealTransformPlans> (transformSamples, forward, inverse);
    return entry.get();
}

void RealTransformPlans::forward (const float* samples, float* spectrum) const noexcept
{
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan),
                           const_cast<float*> (samples),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealTransformPlans::inverse (float* spectrum, float* samples) const noexcept
{
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (spectrum), samples);
}
} // namespace zozavodi
