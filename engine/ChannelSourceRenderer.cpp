/*
 * Renders a mono source to the eight cube corners. setSource turns a position and a distance gain
 * into per-corner target gains and sets the shelf coefficients. process runs the input through an
 * eight-lane filter that applies those gains, gliding over 50 ms whenever a target changes.
 * prepare must come first, and the first setSource after it jumps straight to the new gains
 * instead of gliding.
 */
#include "engine/ChannelSourceRenderer.h"

#include "engine/CubeCornerGains.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zozavodi
{
namespace
{
    // The absolute floor at the smallest normal float treats values near zero as equal, for
    // example 0 and 1e-40, where a purely relative test would fail.
    bool approximatelyEqualGain (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min() ||
               difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
} // namespace

ChannelSourceRenderer::ChannelSourceRenderer() = default;

void ChannelSourceRenderer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // At 48000 Hz this gives a 2400-sample glide.
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.05));
    speakerGains.reset (rampSamples);

    filters.reset();

    jumpToNextSource = true;
}

void ChannelSourceRenderer::setSource (const Position3D& newPosition,
                                       float distanceGain,
                                       const ShelfCoefficients& shelf) noexcept
{
    // The corner gains have always been computed from single-precision coordinates.
    const Position3D position{
        static_cast<float> (newPosition.x), static_cast<float> (newPosition.y), static_cast<float> (newPosition.z)};
    const auto gains = computeCubeCornerGains (position);

    for (size_t corner = 0; corner < numCorners; ++corner)
    {
        const auto target = gains[corner] * distanceGain;
        // Right after prepare, the gains are set without a glide; later, a target that differs
        // only by rounding leaves the current target, and any glide toward it, as it is.
        if (jumpToNextSource)
            speakerGains.setCurrentAndTargetValue (corner, target);
        else if (! approximatelyEqualGain (target, speakerGains.getTargetValue (corner)))
            speakerGains.setTargetValue (corner, target);
    }
    jumpToNextSource = false;

    filters.setCoefficients (shelf);
}

void ChannelSourceRenderer::process (const juce::dsp::ProcessContextNonReplacing<float>& context,
                                     const EightLaneBiquad::LaneValues& outputAddends) noexcept
{
    if (context.isBypassed)
        return;

    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numSamples = juce::jmin (input.getNumSamples(), output.getNumSamples());
    const auto numOutputs = juce::jmin (output.getNumChannels(), numCorners);
    const auto* in = input.getChannelPointer (0);

    // Corners without an output channel keep their glide and filter state, as if not processed.
    std::array<std::array<float, 2>, numCorners> unusedStates{};
    // The lane states of unused corners are saved here and restored at the end, so processing does
    // not alter them.
    for (auto corner = numOutputs; corner < numCorners; ++corner)
        unusedStates[corner] = filters.getLaneState (corner);

    for (size_t start = 0; start < numSamples; start += chunkFrames)
    {
        const auto frames = juce::jmin (chunkFrames, numSamples - start);
        std::array<float*, numCorners> outputs{};
        for (size_t corner = 0; corner < numCorners; ++corner)
            outputs[corner] = corner < numOutputs ? output.getChannelPointer (corner) + start : unusedOutput.data();

        auto anyGliding = false;
        std::array<bool, numCorners> glides{};
        for (size_t corner = 0; corner < numCorners; ++corner)
        {
            const auto used = corner < numOutputs;
            glides[corner] = used && speakerGains.isSmoothing (corner);
            anyGliding = anyGliding || glides[corner];
            // Used corners hold their target gain and unused ones hold 0.
            heldGains[corner] = used ? speakerGains.getTargetValue (corner) : 0.0f;
        }

        // Per-sample gains are produced only while some corner is gliding; otherwise one held set
        // is passed, with 0 in place of numCorners.
        if (anyGliding)
        {
            // Corners without an output keep their glide where it is; their gains go nowhere.
            speakerGains.advance (gainFrames.data(), frames, glides);
            filters.process (in + start, gainFrames.data(), numCorners, outputs.data(), frames, outputAddends);
        }
        else
        {
            filters.process (in + start, heldGains.data(), 0, outputs.data(), frames, outputAddends);
        }
    }

    // The unused lanes are restored after snapToZero, so they keep exactly the state saved before
    // processing.
    filters.snapToZero();
    for (auto corner = numOutputs; corner < numCorners; ++corner)
        filters.setLaneState (corner, unusedStates[corner]);
}
} // namespace zozavodi
