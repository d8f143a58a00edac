#pragma once

#include <array>
#include <cstddef>

namespace zozavodi
{
/** Eight second-order filters sharing one coefficient set, run side by side on one scaled mono
    input, with the framework's IIR filter arithmetic per lane (transposed direct form II, the
    same operations in the same order, state snapped to zero at the end of each block), so every
    lane's output is bit for bit what juce::dsp::IIR::Filter gives for the same samples. Running
    the lanes together turns eight latency-bound recursions into one. */
class EightLaneBiquad
{
public:
    static constexpr size_t numLanes = 8;
    /** b0, b1, b2, a1, a2, normalised by a0: the framework's stored order. */
    using Coefficients = std::array<float, 5>;
    using LaneValues = std::array<float, numLanes>;

    EightLaneBiquad() noexcept { reset(); }

    void setCoefficients (const Coefficients& newCoefficients) noexcept { coefficients = newCoefficients; }
    /** Every lane starts from silence. */
    void reset() noexcept;

    /** Lane l of frame i gets input[i] * gains[i * gainStride + l]: a gain stride of 0 holds
        the gains over the frames, numLanes gives every frame its own. Lane l's output, plus
        outputAddends[l], goes to outputs[l]; the addend leaves the filter state alone. An
        output may be the input: each frame is read before it is written. */
    void process (const float* input,
                  const float* gains,
                  size_t gainStride,
                  float* const* outputs,
                  size_t numFrames,
                  const LaneValues& outputAddends = unchangedOutputs) noexcept;

    /** Addends that change nothing: x + -0 is x for every x, zeros of either sign included.
        A +0 addend instead turns -0 into +0, as adding into a cleared buffer does. */
    static constexpr LaneValues unchangedOutputs{-0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f, -0.0f};

    /** At the end of each block, as the framework's filter does after every block. */
    void snapToZero() noexcept;

    /** The two state values of a lane, for lanes that must not move. */
    std::array<float, 2> getLaneState (size_t lane) const noexcept { return {state1[lane], state2[lane]}; }
    void setLaneState (size_t lane, const std::array<float, 2>& values) noexcept;

private:
    Coefficients coefficients{1.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    alignas (16) LaneValues state1{};
    alignas (16) LaneValues state2{};
};
} // namespace zozavodi
