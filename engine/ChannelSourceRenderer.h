#pragma once

#include "core/Position3D.h"
#include "core/SpatialMath.h"
#include "engine/EightLaneBiquad.h"
#include "engine/EightLaneGlide.h"

#include <array>
#include <juce_dsp/juce_dsp.h>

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
    /** Audio thread: one input channel into eight output channels; the input may be one of them.
        Each corner's output gets its addend added (see EightLaneBiquad::unchangedOutputs). */
    void process (const juce::dsp::ProcessContextNonReplacing<float>& context,
                  const EightLaneBiquad::LaneValues& outputAddends = EightLaneBiquad::unchangedOutputs) noexcept;

    float getTargetGain (size_t corner) const noexcept { return speakerGains.getTargetValue (corner); }
    float getCurrentGain (size_t corner) const noexcept { return speakerGains.getCurrentValue (corner); }

private:
    static constexpr size_t numCorners = EightLaneBiquad::numLanes;
    // Frames filtered at a time: the scratch stays small while the lanes run side by side.
    static constexpr size_t chunkFrames = 64;

    double sampleRate = 48000.0;
    bool jumpToNextSource = true;
    EightLaneGlide speakerGains;
    EightLaneBiquad filters;
    alignas (16) std::array<float, numCorners> heldGains{};
    alignas (16) std::array<float, chunkFrames * numCorners> gainFrames{};
    // Where corners without an output channel go.
    std::array<float, chunkFrames> unusedOutput{};

    JUCE_DECLARE_NON_COPYABLE (ChannelSourceRenderer)
};
} // namespace zozavodi
