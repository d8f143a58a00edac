#pragma once

#include "core/Position3D.h"
#include "core/SourceAttenuation.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace zozavodi
{
/** Renders one source onto the eight cube channels: constant-power corner gains that glide over
    50 ms, times the source's distance gain, then the source's distance high shelf. */
class ChannelSourceRenderer
{
public:
    explicit ChannelSourceRenderer (SourceAttenuation& slot);

    /** Host or message thread, never while processing. Ends any ramp and clears the filters. */
    void prepare (double newSampleRate);

    /** Audio thread. */
    void setPosition (float x, float y, float z) noexcept;
    /** Audio thread: one input channel into eight output channels. */
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    float getTargetGain (size_t corner) const noexcept { return speakerGains[corner].getTargetValue(); }
    float getCurrentGain (size_t corner) const noexcept { return speakerGains[corner].getCurrentValue(); }

private:
    void updateSpeakerGains() noexcept;
    void refreshShelf() noexcept;

    static constexpr size_t numCorners = 8;

    SourceAttenuation* attenuation;
    Position3D position;
    double sampleRate = 48000.0;
    std::array<juce::LinearSmoothedValue<float>, numCorners> speakerGains;
    juce::dsp::IIR::Coefficients<float>::Ptr eqCoefficients;
    // Version of the slot's coefficients copied last (a new object may reuse a freed address).
    std::uint32_t lastEqVersion = 0;
    // Eight filters sharing eqCoefficients, so one copy updates them all.
    std::array<juce::dsp::IIR::Filter<float>, numCorners> filters;

    JUCE_DECLARE_NON_COPYABLE (ChannelSourceRenderer)
};
} // namespace zozavodi
