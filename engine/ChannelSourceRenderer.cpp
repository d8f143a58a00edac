#include "engine/ChannelSourceRenderer.h"

#include "engine/CubeCornerGains.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zozavodi
{
namespace
{
    bool approximatelyEqualGain (float a, float b) noexcept
    {
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
               || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }
} // namespace

ChannelSourceRenderer::ChannelSourceRenderer()
    : eqCoefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
{
    for (auto& filter : filters)
        filter.coefficients = eqCoefficients;
}

void ChannelSourceRenderer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.05));
    for (auto& gain : speakerGains)
        gain.reset (rampSamples);

    for (auto& filter : filters)
        filter.reset();

    jumpToNextSource = true;
}

void ChannelSourceRenderer::setSource (const Position3D& newPosition, float distanceGain, const ShelfCoefficients& shelf) noexcept
{
    // The corner gains have always been computed from single-precision coordinates.
    const Position3D position { static_cast<float> (newPosition.x), static_cast<float> (newPosition.y),
                                static_cast<float> (newPosition.z) };
    const auto gains = computeCubeCornerGains (position);

    for (size_t corner = 0; corner < numCorners; ++corner)
    {
        const auto target = gains[corner] * distanceGain;
        if (jumpToNextSource)
            speakerGains[corner].setCurrentAndTargetValue (target);
        else if (! approximatelyEqualGain (target, speakerGains[corner].getTargetValue()))
            speakerGains[corner].setTargetValue (target);
    }
    jumpToNextSource = false;

    auto& values = eqCoefficients->coefficients;
    jassert (values.size() == static_cast<int> (shelf.size()));
    std::copy (shelf.begin(), shelf.end(), values.getRawDataPointer());
}

void ChannelSourceRenderer::process (const juce::dsp::ProcessContextNonReplacing<float>& context) noexcept
{
    if (context.isBypassed)
        return;

    const auto& input = context.getInputBlock();
    auto& output = context.getOutputBlock();
    const auto numSamples = juce::jmin (input.getNumSamples(), output.getNumSamples());
    const auto numOutputs = juce::jmin (output.getNumChannels(), numCorners);
    const auto* in = input.getChannelPointer (0);

    for (size_t corner = 0; corner < numOutputs; ++corner)
    {
        auto* out = output.getChannelPointer (corner);
        auto& gain = speakerGains[corner];
        if (gain.isSmoothing())
        {
            for (size_t i = 0; i < numSamples; ++i)
                out[i] = in[i] * gain.getNextValue();
        }
        else
        {
            juce::FloatVectorOperations::multiply (out, in, gain.getTargetValue(), static_cast<int> (numSamples));
        }
    }

    for (size_t corner = 0; corner < numOutputs; ++corner)
    {
        auto channel = output.getSingleChannelBlock (corner).getSubBlock (0, numSamples);
        filters[corner].process (juce::dsp::ProcessContextReplacing<float> (channel));
        filters[corner].snapToZero();
    }
}
} // namespace zozavodi
