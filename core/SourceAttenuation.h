#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <juce_dsp/juce_dsp.h>

namespace zozavodi
{
/** One source's distance attenuation: written on the message thread, readable from any thread
    (the audio thread included: the panner computes its own by the same functions, but a reader
    there copies without allocating). A published coefficients object is never modified; every
    update installs a new one. */
struct SourceAttenuation
{
    using Coefficients = juce::dsp::IIR::Coefficients<float>;

    /** Guards eqCoefficients and eqVersion; held only for a pointer swap or one small copy. */
    juce::SpinLock lock;
    /** The high shelf for the source's distance. */
    Coefficients::Ptr eqCoefficients;
    /** Bumped with every new eqCoefficients, so a reader never mistakes a new object allocated at
        a freed one's address for the one it already has. */
    std::uint32_t eqVersion = 0;
    /** Linear distance gain. */
    std::atomic<float> gain{1.0f};

    /** Message thread. The previous coefficients are released here, after the lock is left. */
    void setEqCoefficients (Coefficients::Ptr newCoefficients);

    /** Audio thread. If the coefficients changed since seenVersion, copies their raw values
        (b0, b1, b2, a1, a2, normalised by a0) into destination, at most destinationSize of them,
        updates seenVersion and returns true. Never allocates. */
    bool copyEqCoefficientsIfChanged (std::uint32_t& seenVersion,
                                      float* destination,
                                      std::size_t destinationSize) const noexcept;
};
} // namespace zozavodi
