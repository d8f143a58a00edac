#pragma once

#include "core/Position3D.h"
#include "core/SpatialMath.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace zozavodi
{
/** Renders one source onto the eight cube channels: constant-power corner gains that glide over
    50 ms, times the source's distance gain, then the source's distance high shelf. */
class ChannelSourceRenderer
{
public:
    ChannelSourceRenderer();

    /** Host or message thread, never while processing. The next setSource jumps to its gains
        rather than gliding there, and the filters start from silence. */
    void prepare (double newSampleRate);

    /** Audio thread, at the start of a block: the glide towards the new gains starts with it. */
    void setSource (const Position3D& newPosition, float distanceGain, const ShelfCoefficients& shelf) noexcept;
    /** Audio thread: one input channel into eight output channels. */
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept;

    float getTargetGain (size_t corner) const noexcept { return speakerGains[corner].getTargetValue(); }
    float getCurrentGain (size_t corner) const noexcept { return speakerGains[corner].getCurrentValue(); }

private:
    static constexpr size_t numCorners = 8;

    double sampleRate = 48000.0;
    bool jumpToNextSource = true;
    std::array<juce::LinearSmoothedValue<float>, numCorners> speakerGains;
    // Shared by the eight filters, and rewritten in place: a new shelf never allocates.
    juce::dsp::IIR::Coefficients<float>::Ptr eqCoefficients;
    std::array<juce::dsp::IIR::Filter<float>, numCorners> filters;

    JUCE_DECLARE_NON_COPYABLE (ChannelSourceRenderer)
};
} // namespace zozavodi
