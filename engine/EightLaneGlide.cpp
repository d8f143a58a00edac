/*
 * Advances eight linear glides that share one length, four lanes per vector. setTargetValue gives
 * a lane its per-sample step and its countdown, and advance walks each countdown down frame by
 * frame, writing every lane on every frame. reset sets the length used by later glides and ends
 * any running glide at its target.
 */
#include "engine/EightLaneGlide.h"

#include <cstring>

namespace zozavodi
{
namespace
{
    using Quad = float __attribute__ ((vector_size (16)));
    using Mask = int32_t __attribute__ ((vector_size (16)));

    // Also the bit-for-bit view of one vector type as another.
    template <typename Vector, typename Element> inline Vector load (const Element* source) noexcept
    {
        Vector value;
        std::memcpy (&value, source, sizeof (value));
        return value;
    }

    template <typename Vector, typename Element> inline void store (Element* destination, Vector value) noexcept
    {
        std::memcpy (destination, &value, sizeof (value));
    }

    // Lanes of `whenSet` where the mask is all ones, of `otherwise` where it is zero: bits only.
    inline Quad select (Mask mask, Quad whenSet, Quad otherwise) noexcept
    {
        // A mask lane of all ones keeps whenSet's bits and a zero lane keeps otherwise's, so
        // values pass through unaltered.
        const auto bits = (mask & load<Mask> (&whenSet)) | (~mask & load<Mask> (&otherwise));
        return load<Quad> (&bits);
    }
} // namespace

void EightLaneGlide::reset (int numSteps) noexcept
{
    stepsToTarget = numSteps;
    for (size_t lane = 0; lane < numLanes; ++lane)
        setCurrentAndTargetValue (lane, target[lane]);
}

void EightLaneGlide::setCurrentAndTargetValue (size_t lane, float value) noexcept
{
    current[lane] = value;
    target[lane] = value;
    countdown[lane] = 0;
}

void EightLaneGlide::setTargetValue (size_t lane, float value) noexcept
{
    // Repeating the current target leaves a glide in progress alone rather than restarting it.
    if (value == target[lane])
        return;

    // With no glide length the lane jumps straight to the value.
    if (stepsToTarget <= 0)
    {
        setCurrentAndTargetValue (lane, value);
        return;
    }

    target[lane] = value;
    countdown[lane] = stepsToTarget;
    // Three steps from 0 to 1 give a step of 0.333, and the lane reads 0.333, then 0.667, then
    // exactly 1.
    step[lane] = (target[lane] - current[lane]) / static_cast<float> (countdown[lane]);
}

void EightLaneGlide::advance (float* frames,
                              size_t numFrames,
                              const std::array<bool, numLanes>& lanesToAdvance) noexcept
{
    // Each bool becomes an all-ones or a zero 32-bit mask, the form that select and the bitwise
    // ands work on.
    std::array<int32_t, numLanes> flags{};
    for (size_t lane = 0; lane < numLanes; ++lane)
        flags[lane] = lanesToAdvance[lane] ? -1 : 0;

    // Lanes 0 to 3, then lanes 4 to 7, each run over all frames; frames are eight lanes wide,
    // hence the half offset on each store.
    for (size_t half = 0; half < numLanes; half += 4)
    {
        const auto advancing = load<Mask> (flags.data() + half);
        const auto laneTarget = load<Quad> (target.data() + half);
        const auto laneStep = load<Quad> (step.data() + half);
        auto laneCurrent = load<Quad> (current.data() + half);
        auto laneCountdown = load<Mask> (countdown.data() + half);
        const Mask zero{};

        for (size_t i = 0; i < numFrames; ++i)
        {
            // As the framework: while counting down, one step less; then a step further, or
            // the target itself on the last step.
            const auto gliding = advancing & (laneCountdown > zero);
            laneCountdown += gliding; // -1 where gliding
            // After the decrement, a countdown of zero marks the last step, which stores the
            // target itself, so rounding in the summed steps cannot leave a lane short of it.
            const auto next = select (laneCountdown > zero, laneCurrent + laneStep, laneTarget);
            laneCurrent = select (gliding, next, laneCurrent);
            store (frames + i * numLanes + half, laneCurrent);
        }

        // Storing the current value and countdown back lets the next advance continue the glide.
        store (current.data() + half, laneCurrent);
        store (countdown.data() + half, laneCountdown);
    }
}
} // namespace zozavodi
