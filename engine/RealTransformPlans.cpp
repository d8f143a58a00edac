#include "engine/RealTransformPlans.h"

#include "engine/AlignedFloatBlock.h"

#include <cstdint>
#include <fftw3.h>
#include <map>
#include <memory>
#include <mutex>

namespace zozavodi
{
namespace
{
    struct Planner
    {
        std::mutex mutex; // FFTW's planner keeps global state and is not thread-safe; executing a plan is.
        std::map<int, std::unique_ptr<RealTransformPlans>> plansBySize;
    };

    // Made once and never destroyed, on purpose: convolvers hold pointers to the plans, and a
    // host may still run one on its audio thread while the process ends and destroys its statics.
    Planner& planner()
    {
        static auto* const instance = new Planner();
        return *instance;
    }

    [[maybe_unused]] bool isAligned (const void* array) noexcept
    {
        return reinterpret_cast<std::uintptr_t> (array) % AlignedFloatBlock::alignmentBytes == 0;
    }
} // namespace

RealTransformPlans::RealTransformPlans (void* forward, void* inverse)
    : forwardPlan (forward)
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

    auto& shared = planner();
    const std::lock_guard<std::mutex> lock (shared.mutex);
    auto& plans = shared.plansBySize;
    if (const auto found = plans.find (transformSamples); found != plans.end())
        return found->second.get();

    // Estimating reads neither array, but the plans depend on their alignment.
    const AlignedFloatBlock samples (static_cast<size_t> (transformSamples));
    const AlignedFloatBlock spectrum (static_cast<size_t> (transformSamples + 2));
    auto* complexSpectrum = reinterpret_cast<fftwf_complex*> (spectrum.get());
    auto* forward = fftwf_plan_dft_r2c_1d (transformSamples, samples.get(), complexSpectrum, FFTW_ESTIMATE);
    auto* inverse =
        fftwf_plan_dft_c2r_1d (transformSamples, complexSpectrum, samples.get(), FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    if (forward == nullptr || inverse == nullptr)
    {
        if (forward != nullptr)
            fftwf_destroy_plan (forward);
        if (inverse != nullptr)
            fftwf_destroy_plan (inverse);
        return nullptr;
    }

    auto made = std::make_unique<RealTransformPlans> (forward, inverse);
    return plans.emplace (transformSamples, std::move (made)).first->second.get();
}

void RealTransformPlans::forward (const float* samples, float* spectrum) const noexcept
{
    jassert (isAligned (samples) && isAligned (spectrum));
    fftwf_execute_dft_r2c (static_cast<fftwf_plan> (forwardPlan),
                           const_cast<float*> (samples),
                           reinterpret_cast<fftwf_complex*> (spectrum));
}

void RealTransformPlans::inverse (float* spectrum, float* samples) const noexcept
{
    jassert (isAligned (samples) && isAligned (spectrum));
    fftwf_execute_dft_c2r (static_cast<fftwf_plan> (inversePlan), reinterpret_cast<fftwf_complex*> (spectrum), samples);
}
} // namespace zozavodi
