#include "engine/ChannelSourceRenderer.h"

#include "engine/CubeCornerGains.h"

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

ChannelSourceRenderer::ChannelSourceRenderer (SourceAttenuation& slot)
    : attenuation (&slot)
{
    {
        const juce::SpinLock::ScopedLockType lock (slot.lock);
        eqCoefficients = slot.eqCoefficients != nullptr
                             ? new juce::dsp::IIR::Coefficients<float> (*slot.eqCoefficients)
                             : new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
        lastEqVersion = slot.eqVersion;
    }

    for (auto& filter : filters)
        filter.coefficients = eqCoefficients;

    setPosition (0.0f, 0.0f, 0.0f);
}

void ChannelSourceRenderer::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    const auto rampSamples = static_cast<int> (std::floor (sampleRate * 0.05));
    for (auto& gain : speakerGains)
        gain.reset (rampSamples);

    for (auto& filter : filters)
        filter.reset();
}

void ChannelSourceRenderer::setPosition (float x, float y, float z) noexcept
{
    position = { x, y, z };
    updateSpeakerGains();
}

void ChannelSourceRenderer::updateSpeakerGains() noexcept
{
    const auto distanceGain = attenuation->gain.load();
    const auto gains = computeCubeCornerGains (position);

    for (size_t corner = 0; corner < numCorners; ++corner)
    {
        const auto target = gains[corner] * distanceGain;
        if (! approximatelyEqualGain (target, speakerGains[corner].getTargetValue()))
            speakerGains[corner].setTargetValue (target);
    }
}

void ChannelSourceRenderer::refreshShelf() noexcept
{
    // Copied in place into our own object, which the eight filters share: no allocation here.
    auto& values = eqCoefficients->coefficients;
    attenuation->copyEqCoefficientsIfChanged (lastEqVersion,
                                              values.getRawDataPointer(),
                                              static_cast<std::size_t> (values.size()));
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

    refreshShelf();

    for (size_t corner = 0; corner < numOutputs; ++corner)
    {
        auto channel = output.getSingleChannelBlock (corner).getSubBlock (0, numSamples);
        filters[corner].process (juce::dsp::ProcessContextReplacing<float> (channel));
        filters[corner].snapToZero();
    }
}
} // namespace zozavodi
