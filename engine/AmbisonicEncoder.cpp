/*
 * Encodes the cube's eight corner channels into ACN ambisonics by multiplying each corner's input
 * by its precomputed harmonics and summing into a scratch buffer. applyBusLayouts fixes the layout
 * order and computes the coefficients; prepareToPlay then sizes the scratch buffer for that order,
 * so a layout must be applied before preparing. setOrder and setNumEncodedChannels only narrow how
 * many precomputed rows processBlock writes.
 */
#include "engine/AmbisonicEncoder.h"

#include "core/ChannelConfigs.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/SphericalHarmonics.h"

namespace zozavodi
{
AmbisonicEncoder::AmbisonicEncoder() = default;

bool AmbisonicEncoder::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return layouts.getMainInputChannels() == getNumChannels (ChannelConfigId::cube) &&
           getChannelSetAmbisonicOrder (layouts.getMainOutputChannelSet()) >= 0;
}

bool AmbisonicEncoder::applyBusLayouts (const BusesLayout& layouts)
{
    const auto corners = getSpeakerPositions (ChannelConfigId::cube);

    // On a rejected layout the previous order and coefficients stay as they were.
    if (! ProcessorBase::applyBusLayouts (layouts))
        return false;

    // A supported layout has an order of 0 to 7; the limit only guards a layout forced past the test.
    layoutOrder = juce::jlimit (0, maxAmbisonicOrder, getChannelSetAmbisonicOrder (layouts.getMainOutputChannelSet()));
    order.store (layoutOrder, std::memory_order_relaxed);

    const auto write = getSphericalHarmonicsWriter (layoutOrder);
    coefficients.resize (corners.size());
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        auto& values = coefficients[i];
        // Each corner's row is zeroed to the layout's full channel count before the writer fills
        // it.
        values.assign (static_cast<std::size_t> (getNumAmbisonicChannels (layoutOrder)), 0.0);
        write (-corners[i].y, corners[i].x, corners[i].z, values);
    }
    return true;
}

void AmbisonicEncoder::prepareToPlay (double, int maximumBlockSize)
{
    const auto channels = getNumAmbisonicChannels (layoutOrder);
    const auto samples = juce::jmax (0, maximumBlockSize);
    if (scratchBuffer.getNumChannels() != channels || scratchBuffer.getNumSamples() != samples)
        scratchBuffer.setSize (channels, samples);
}

void AmbisonicEncoder::setOrder (int newOrder)
{
    // Capped at layoutOrder because the coefficients and scratch buffer hold no rows above it;
    // e.g. a third-order layout asked for order 5 encodes order 3.
    order.store (juce::jlimit (0, layoutOrder, newOrder), std::memory_order_relaxed);
}

void AmbisonicEncoder::setNumEncodedChannels (int numChannels)
{
    // Starts at maxAmbisonicChannels, so every row is encoded unless a decoder asks for fewer.
    numEncodedChannels = juce::jlimit (0, maxAmbisonicChannels, numChannels);
}

void AmbisonicEncoder::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = juce::jmin (scratchBuffer.getNumSamples(), buffer.getNumSamples());
    const auto numChannels =
        juce::jmin (scratchBuffer.getNumChannels(), getTotalNumOutputChannels(), numEncodedChannels);
    const auto orderChannels = getNumAmbisonicChannels (order.load (std::memory_order_relaxed));
    const auto numInputs =
        juce::jmin (getTotalNumInputChannels(), buffer.getNumChannels(), static_cast<int> (coefficients.size()));

    // The smallest of scratch channels, output channels, the encoded-channel limit and the order's
    // channel count; e.g. order 1 with 16 scratch channels writes 4 rows.
    const auto numRowsInUse = juce::jmin (numChannels, orderChannels);
    // Only rows about to be summed are cleared; no other row is copied out.
    for (int k = 0; k < numRowsInUse; ++k)
        scratchBuffer.clear (k, 0, numSamples);

    for (int i = 0; i < numInputs; ++i)
    {
        const auto* input = buffer.getReadPointer (i);
        const auto& corner = coefficients[static_cast<std::size_t> (i)];
        // Also bounded by the corner's vector size, so no coefficient is read past its end.
        const auto numRows = juce::jmin (numChannels, orderChannels, static_cast<int> (corner.size()));
        for (int k = 0; k < numRows; ++k)
            juce::FloatVectorOperations::addWithMultiply (scratchBuffer.getWritePointer (k),
                                                          input,
                                                          static_cast<float> (corner[static_cast<std::size_t> (k)]),
                                                          numSamples);
    }

    // Rows above the order are silent, as is everything past the encoded channels.
    buffer.clear();
    for (int k = 0; k < juce::jmin (numRowsInUse, buffer.getNumChannels()); ++k)
        buffer.copyFrom (k, 0, scratchBuffer, k, 0, numSamples);
}
} // namespace zozavodi
