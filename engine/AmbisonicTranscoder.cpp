/*
 * Renders the cube's corner channels to speakers by running an encoder and a decoder in sequence
 * over a private work buffer. The constructor fixes both layouts at the full order, counts how
 * many leading ACN channels the decoder reads, and applies the initial order. processBlock copies
 * the corners into the work buffer, encodes and then decodes, and copies the speaker channels
 * back. When the order changes, the output fades out over one block at the old order, the order is
 * switched, and the next block fades in.
 */
#include "engine/AmbisonicTranscoder.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/ParameterValue.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/AmbisonicDecoder.h"
#include "engine/AmbisonicEncoder.h"
#include "engine/SphericalHarmonics.h"

namespace zozavodi
{
namespace
{
    constexpr int storedMatrixSet = 1;

    // A layout with exactly one input bus and one output bus.
    juce::AudioProcessor::BusesLayout makeLayout (const juce::AudioChannelSet& input,
                                                  const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (input);
        layout.outputBuses.add (output);
        return layout;
    }
} // namespace

// The decoder is given the output configuration and the matrix set; without a manager,
// transcodingOrder is null.
AmbisonicTranscoder::AmbisonicTranscoder (ApvtsManager* parametersToUse, int outputConfig)
    : encoder (std::make_unique<AmbisonicEncoder>())
    , decoder (std::make_unique<AmbisonicDecoder> (parametersToUse, outputConfig, storedMatrixSet))
    , numCorners (getNumChannels (ChannelConfigId::cube))
    , numOutputs (getNumChannels (outputConfig))
    , transcodingOrder (parametersToUse != nullptr ? parametersToUse->getParameter (ParameterIds::transcodingOrder)
                                                   : nullptr)
{
    const auto corners = juce::AudioChannelSet::discreteChannels (numCorners);
    const auto fullOrder = ambisonicChannelSet (maxAmbisonicOrder);

    // The encoder keeps coefficients of the full order, so an order change never evaluates harmonics.
    encoder->enableAllBuses();
    encoder->setBusesLayout (makeLayout (corners, fullOrder));
    decoder->enableAllBuses();
    decoder->setBusesLayout (makeLayout (fullOrder, juce::AudioChannelSet::discreteChannels (numOutputs)));

    // Mono and stereo read only W, or W and the left component: the encoder leaves the rest out,
    // and the work buffer needs only the corners' channels.
    const auto fullTable = decoder->getDecoderMatrix (outputConfig, maxAmbisonicOrder);
    // numDecodedChannels ends as one past the last row holding any non-zero entry: a table whose
    // only non-zero rows are 0 and 1 gives 2, and a null matrix leaves 0.
    numDecodedChannels = 0;
    for (std::uint64_t row = 0; row < fullTable.numAmbisonicChannels; ++row)
        for (std::uint64_t speaker = 0; speaker < fullTable.numSpeakers; ++speaker)
            if (fullTable.matrix != nullptr && fullTable.matrix[row * fullTable.numSpeakers + speaker] != 0.0f)
                numDecodedChannels = static_cast<int> (row) + 1;
    encoder->setNumEncodedChannels (numDecodedChannels);

    // Without the parameter, the transcoder starts and stays at the full order.
    currentOrder = transcodingOrder != nullptr ? readParameterIndex (transcodingOrder) : maxAmbisonicOrder;
    setOrder (currentOrder);
}

AmbisonicTranscoder::~AmbisonicTranscoder() = default;

void AmbisonicTranscoder::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    preparedBlockSize = juce::jmax (0, maximumBlockSize);
    encoder->setRateAndBufferSizeDetails (sampleRate, preparedBlockSize);
    encoder->prepareToPlay (sampleRate, preparedBlockSize);
    decoder->setRateAndBufferSizeDetails (sampleRate, preparedBlockSize);
    decoder->prepareToPlay (sampleRate, preparedBlockSize);
    // Sized for the widest of the three stages, so processBlock can shrink it without
    // reallocating.
    workBuffer.setSize (numWorkChannels(), preparedBlockSize);
}

int AmbisonicTranscoder::numWorkChannels() const noexcept
{
    return juce::jmax (numCorners, numOutputs, numDecodedChannels);
}

void AmbisonicTranscoder::releaseResources()
{
    encoder->releaseResources();
    decoder->releaseResources();
}

void AmbisonicTranscoder::setOrder (int order)
{
    decoder->setOrder (order);
    encoder->setOrder (order);
}

void AmbisonicTranscoder::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    // Nothing to render, and a fade must not be spent on an empty block.
    if (buffer.getNumSamples() == 0)
        return;

    // The order is read once per block; a change is acted on after this block has been rendered.
    const auto order = transcodingOrder != nullptr ? readParameterIndex (transcodingOrder) : currentOrder;

    // Within the prepared size this only re-points the channels; a longer block is rendered over
    // the prepared length and silent after it.
    const auto numSamples = juce::jmin (buffer.getNumSamples(), preparedBlockSize);
    // With avoidReallocating set, a size within the prepared one only re-points the channels.
    workBuffer.setSize (numWorkChannels(), numSamples, false, false, true);

    // Corners the host buffer lacks are cleared, so samples left from an earlier block are never
    // encoded.
    for (int i = 0; i < numCorners; ++i)
    {
        if (i < buffer.getNumChannels())
            workBuffer.copyFrom (i, 0, buffer, i, 0, numSamples);
        else
            workBuffer.clear (i, 0, numSamples);
    }

    // Both work on workBuffer in turn; the decoder reads what the encoder left there.
    encoder->processBlock (workBuffer, midi);
    decoder->processBlock (workBuffer, midi);

    // Clearing first leaves silent every channel past numOutputs and every sample past numSamples.
    buffer.clear();
    for (int s = 0; s < juce::jmin (numOutputs, buffer.getNumChannels()); ++s)
        buffer.copyFrom (s, 0, workBuffer, s, 0, numSamples);

    // This is checked even during a fade-in, so a change arriving then restarts with a fade-out.
    if (order != currentOrder)
        fadeStage = fadeOut;

    if (fadeStage == fadeIn)
    {
        buffer.applyGainRamp (0, buffer.getNumSamples(), 0.0f, 1.0f);
        fadeStage = noFade;
    }
    else if (fadeStage == fadeOut)
    {
        // This block is still rendered at the old order and faded out; the switch takes effect
        // from the next block, which fades in.
        buffer.applyGainRamp (0, buffer.getNumSamples(), 1.0f, 0.0f);
        setOrder (order);
        currentOrder = order;
        fadeStage = fadeIn;
    }
}
} // namespace zozavodi
