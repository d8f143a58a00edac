#include "core/SourceAttenuation.h"

#include <algorithm>

namespace zozavodi
{
void SourceAttenuation::setEqCoefficients (Coefficients::Ptr newCoefficients)
{
    // Keeps the old object alive past the lock, so its release never happens under the lock nor
    // on the audio thread.
    auto previous = eqCoefficients;
    {
        const juce::SpinLock::ScopedLockType scoped (lock);
        eqCoefficients = std::move (newCoefficients);
        ++eqVersion;
    }
}

bool SourceAttenuation::copyEqCoefficientsIfChanged (std::uint32_t& seenVersion,
                                                     float* destination,
                                                     std::size_t destinationSize) const noexcept
{
    const juce::SpinLock::ScopedLockType scoped (lock);
    if (eqVersion == seenVersion || eqCoefficients == nullptr)
        return false;

    const auto& values = eqCoefficients->coefficients;
    const auto count = std::min (destinationSize, static_cast<std::size_t> (values.size()));
    std::copy (values.begin(), values.begin() + count, destination);
    seenVersion = eqVersion;
    return true;
}
} // namespace zozavodi
