#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zozavodi
{
/** Eight linear glides with one length, advanced side by side: per lane the framework's
    LinearSmoothedValue arithmetic (the step is the distance over the steps, added once per
    sample, the last sample lands on the target), so each lane's values are bit for bit what
    that class gives. */
class EightLaneGlide
{
public:
    static constexpr size_t numLanes = 8;

    /** The glide length; every lane stops at its target. */
    void reset (int numSteps) noexcept;

    void setCurrentAndTargetValue (size_t lane, float value) noexcept;
    /** Starts a glide from the current value, unless the target is already this value. */
    void setTargetValue (size_t lane, float value) noexcept;

    float getTargetValue (size_t lane) const noexcept { return target[lane]; }
    float getCurrentValue (size_t lane) const noexcept { return current[lane]; }
    bool isSmoothing (size_t lane) const noexcept { return countdown[lane] > 0; }

    /** The next numFrames values of the lanes whose advance flag is set, to
        frames[i * numLanes + lane]; other lanes stay where they are and write their current value. */
    void advance (float* frames, size_t numFrames, const std::array<bool, numLanes>& lanesToAdvance) noexcept;

private:
    int stepsToTarget = 0;
    alignas (16) std::array<float, numLanes> current{};
    alignas (16) std::array<float, numLanes> target{};
    alignas (16) std::array<float, numLanes> step{};
    alignas (16) std::array<int32_t, numLanes> countdown{};
};
} // namespace zozavodi
