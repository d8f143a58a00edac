/*
 * Decodes ambisonic input by summing each input row, times its per-speaker table entries, into a
 * scratch buffer, then copying the speaker channels back over the cleared buffer. The table view
 * is chosen at construction for order 0 and replaced by setOrder. prepareToPlay sizes the scratch
 * buffer from the current view, and processBlock decodes no more samples or speakers than it
 * holds.
 */
#include "engine/AmbisonicDecoder.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/ParameterValue.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/SphericalHarmonics.h"

namespace zozavodi
{
AmbisonicDecoder::AmbisonicDecoder (ApvtsManager* parametersToUse, int outputConfigId, int matrixSetToUse)
    : outputConfig (outputConfigId)
    , matrixSet (matrixSetToUse)
    , wChannelGain (parametersToUse != nullptr ? parametersToUse->getParameter (ParameterIds::wChannelGain) : nullptr)
{
    // Order 0 matches the atomic's initial value, so a later setOrder (0) returns early without
    // rebuilding the view.
    matrixView = getDecoderMatrix (outputConfig, 0);
}

DecoderMatrixView AmbisonicDecoder::getDecoderMatrix (int configId, int forOrder) const
{
    // The row count is the ACN channel count of the limited order, e.g. order 3 gives 16 rows.
    const auto rows =
        static_cast<std::uint64_t> (getNumAmbisonicChannels (juce::jlimit (0, maxAmbisonicOrder, forOrder)));
    if (configId == ChannelConfigId::monoOutput)
        return {monoDecoderMatrix.data(), 1, rows};
    if (configId == ChannelConfigId::stereo)
        return {stereoDecoderMatrix.data(), 2, rows};
    return matrixSet == 0 ? getComputedDecoderMatrix (configId, forOrder) : getStoredDecoderMatrix (configId, forOrder);
}

void AmbisonicDecoder::setOrder (int newOrder)
{
    newOrder = juce::jlimit (0, maxAmbisonicOrder, newOrder);
    // exchange stores the new order and returns the old one, so an unchanged order leaves the view
    // as it is.
    if (order.exchange (newOrder) == newOrder)
        return;
    matrixView = getDecoderMatrix (outputConfig, newOrder);
}

bool AmbisonicDecoder::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Order 0 input (W only) and sets that are not ambisonic (-1) are rejected.
    if (getChannelSetAmbisonicOrder (layouts.getMainInputChannelSet()) < 1)
        return false;

    // The mono input, "LCR", "LRS", "LRCS" and the FuMa sets are no decoder outputs.
    for (const auto id : getChannelConfigsWithMaxChannels (layouts.getMainOutputChannels()))
        if (id != ChannelConfigId::monoInput && id != 5 && id != 6 && id != 7 && ! isFuMa (id))
            return true;
    return false;
}

void AmbisonicDecoder::prepareToPlay (double, int maximumBlockSize)
{
    const auto channels = static_cast<int> (matrixView.numSpeakers);
    const auto samples = juce::jmax (0, maximumBlockSize);
    if (scratchBuffer.getNumChannels() != channels || scratchBuffer.getNumSamples() != samples)
        scratchBuffer.setSize (channels, samples);
}

void AmbisonicDecoder::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedNoDenormals noDenormals;

    // Samples past the prepared block size are not decoded; they come out silent after
    // buffer.clear() below.
    const auto numSamples = juce::jmin (buffer.getNumSamples(), scratchBuffer.getNumSamples());

    if (wChannelGain != nullptr)
        wGainSmoother.setTargetValue (juce::Decibels::decibelsToGain (readParameterValue (wChannelGain)));
    // W is scaled in place before the product, so the gain reaches every speaker through the
    // table's W row.
    if (buffer.getNumChannels() > 0)
        juce::FloatVectorOperations::multiply (
            buffer.getWritePointer (0), wGainSmoother.getCurrentValue(), buffer.getNumSamples());

    // Cleared every block because the product below only accumulates.
    scratchBuffer.clear();

    // A local copy keeps the pointer and sizes fixed for the whole block.
    const auto view = matrixView;
    const auto numSpeakers = juce::jmin (static_cast<int> (view.numSpeakers), scratchBuffer.getNumChannels());
    const auto numRows = juce::jmin (static_cast<int> (view.numAmbisonicChannels), buffer.getNumChannels());
    if (view.matrix != nullptr)
    {
        for (int k = 0; k < numRows; ++k)
        {
            const auto* input = buffer.getReadPointer (k);
            const auto* row = view.matrix + static_cast<std::size_t> (k) * view.numSpeakers;
            // Zero entries are skipped: mono and stereo use one or two of the 64 rows.
            for (int s = 0; s < numSpeakers; ++s)
                if (row[s] != 0.0f)
                    juce::FloatVectorOperations::addWithMultiply (
                        scratchBuffer.getWritePointer (s), input, row[s], numSamples);
        }
    }

    // Channels past the speakers and samples past numSamples stay silent after this clear.
    buffer.clear();
    if (view.matrix != nullptr)
        for (int s = 0; s < juce::jmin (numSpeakers, buffer.getNumChannels()); ++s)
            buffer.copyFrom (s, 0, scratchBuffer, s, 0, numSamples);
}
} // namespace zozavodi
