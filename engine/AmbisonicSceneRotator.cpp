/*
 * Rotates an ambisonic scene in place. Each block reads yaw, pitch, roll and the two configuration
 * choice indices, and rebuilds the band-diagonal matrix only when one of them has changed. It then
 * multiplies each band's channels into a scratch buffer and copies them back, leaving channel 0
 * untouched. The orders are fixed at construction, and prepareToPlay must size the scratch before
 * processBlock, which does nothing while the scratch is empty. Blocks longer than the scratch are
 * processed in chunks of its length.
 */
#include "engine/AmbisonicSceneRotator.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/ParameterValue.h"
#include "engine/AmbisonicChannelSets.h"

namespace zozavodi
{
namespace
{
    int channelsOfOrder (int order) noexcept
    {
        // Order 0 gives 1 channel, order 1 gives 4 and order 3 gives 16; a negative order gives 0.
        return order < 0 ? 0 : (order + 1) * (order + 1);
    }

    // True from four channels up: first-order ambisonics has four.
    bool carriesFirstOrderAmbisonics (int numChannels)
    {
        // Asks whether any configuration that fits within numChannels is a first- to third-order
        // ambisonic one.
        const auto configs = getChannelConfigsWithMaxChannels (numChannels);
        return containsFirstToThirdOrderAmbisonicConfig (configs.begin(), configs.end());
    }
} // namespace

// The manager must not be null: it is dereferenced here to read the configurations at indices 0
// and 1.
AmbisonicSceneRotator::AmbisonicSceneRotator (ApvtsManager* manager)
    : AmbisonicSceneRotator (manager, manager->getCurrentChannelConfig (0), manager->getCurrentChannelConfig (1))
{
}

AmbisonicSceneRotator::AmbisonicSceneRotator (ApvtsManager* manager, int inputConfigId, int outputConfigId)
    : apvtsManager (manager)
    , inputOrder (getAmbisonicOrder (inputConfigId))
    , outputOrder (isAmbisonic (outputConfigId) ? getAmbisonicOrder (outputConfigId) : inputOrder)
    , yawParameter (manager->getParameter (ParameterIds::yaw))
    , pitchParameter (manager->getParameter (ParameterIds::pitch))
    , rollParameter (manager->getParameter (ParameterIds::roll))
    , inputConfigParameter (manager->getParameter (ParameterIds::inputChannelConfig))
    , outputConfigParameter (manager->getParameter (ParameterIds::outputChannelConfig))
{
    jassert (apvtsManager != nullptr);
}

void AmbisonicSceneRotator::prepareToPlay (double, int maximumBlockSize)
{
    // For example, input order 3 and output order 1 give max (16, 4) = 16 scratch channels.
    const int numChannels = juce::jmax (channelsOfOrder (inputOrder), channelsOfOrder (outputOrder));
    const int numSamples = juce::jmax (0, maximumBlockSize);
    // Resizing only when a dimension differs keeps a repeated prepare with the same settings from
    // reallocating.
    if (numChannels != scratch.getNumChannels() || numSamples != scratch.getNumSamples())
        scratch.setSize (numChannels, numSamples);
}

bool AmbisonicSceneRotator::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    return carriesFirstOrderAmbisonics (layouts.getMainInputChannels()) &&
           carriesFirstOrderAmbisonics (layouts.getMainOutputChannels());
}

void AmbisonicSceneRotator::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    updateRotationMatrix();

    // The scratch holds every channel of the larger order, and the matrix covers that order.
    const int numChannels = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels(), scratch.getNumChannels());
    const int chunkSamples = scratch.getNumSamples();
    // Below two channels there is only W, which passes unchanged; a zero-length scratch means
    // prepareToPlay has not sized it.
    if (numChannels < 2 || chunkSamples == 0)
        return;

    // A host that sends more than it announced still gets every sample rotated.
    const int numSamples = buffer.getNumSamples();
    // For example, 1000 samples with a 512-sample scratch run as 512 samples from 0, then 488 from
    // 512.
    for (int start = 0; start < numSamples; start += chunkSamples)
        rotate (buffer, numChannels, start, juce::jmin (chunkSamples, numSamples - start));
}

void AmbisonicSceneRotator::rotate (juce::AudioBuffer<float>& buffer,
                                    int numChannels,
                                    int startSample,
                                    int numSamples) noexcept
{
    using Vector = juce::FloatVectorOperations;

    // Only channels of the same band mix, so each band is its own small product.
    for (int degree = 1, first = 1; first < numChannels; ++degree)
    {
        // With 9 channels, degree 1 covers 1 to 3 and degree 2 covers 4 to 8, and first then
        // reaches 9; a channel count that cuts a band short truncates it.
        const int end = juce::jmin (channelsOfOrder (degree), numChannels);
        for (int i = first; i < end; ++i)
        {
            // Only columns first to end - 1 of this row are read, since the other entries of a
            // band's row are zero.
            const float* row = shMatrix.data() + i * maxRotationChannels;
            float* out = scratch.getWritePointer (i);
            // The first column overwrites the scratch channel, so it needs no clearing; the
            // remaining columns accumulate into it.
            Vector::copyWithMultiply (out, buffer.getReadPointer (first, startSample), row[first], numSamples);
            for (int j = first + 1; j < end; ++j)
                Vector::addWithMultiply (out, buffer.getReadPointer (j, startSample), row[j], numSamples);
        }
        first = end;
    }

    // The results are copied back only after every band is done, because each row reads all of its
    // band's input channels from the buffer; writing in place would feed rotated samples into
    // later rows.
    for (int i = 1; i < numChannels; ++i)
        buffer.copyFrom (i, startSample, scratch, i, 0, numSamples);
}

void AmbisonicSceneRotator::updateRotationMatrix() noexcept
{
    const float yaw = readParameterValue (yawParameter);
    const float pitch = readParameterValue (pitchParameter);
    const float roll = readParameterValue (rollParameter);
    // The choice index names the configuration as well as its id does, and needs no text lookup.
    const int inputConfig = readParameterIndex (inputConfigParameter);
    const int outputConfig = readParameterIndex (outputConfigParameter);

    // The comparisons are exact, and the NaN and minimum-int starting values make the first block
    // fail them.
    if (yaw == lastYaw && pitch == lastPitch && roll == lastRoll && inputConfig == lastInputConfig &&
        outputConfig == lastOutputConfig)
        return;

    lastYaw = yaw;
    lastPitch = pitch;
    lastRoll = roll;
    lastInputConfig = inputConfig;
    lastOutputConfig = outputConfig;

    rotation = computeFirstOrderRotation (yaw, pitch, roll);
    // The matrix is built for the larger order, so its rows cover whichever side has more
    // channels.
    computeAmbisonicRotationMatrix (rotation, juce::jmax (inputOrder, outputOrder), shMatrix);
}
} // namespace zozavodi
