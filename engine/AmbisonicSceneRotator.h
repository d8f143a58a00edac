#pragma once

#include "engine/AmbisonicRotationMatrix.h"
#include "engine/ProcessorBase.h"

namespace zozavodi
{
class ApvtsManager;

/** Rotates an ambisonic scene (ACN order) by the group's yaw, pitch and roll. W passes unchanged; every
    other band is mixed within itself by a matrix that is rebuilt only when an angle or a configuration
    changes. */
class AmbisonicSceneRotator : public ProcessorBase
{
public:
    /** Message thread: the orders come from the configurations that the parameters name now. */
    explicit AmbisonicSceneRotator (ApvtsManager* manager);
    /** Message thread: the orders come from the given input and output configuration ids. */
    AmbisonicSceneRotator (ApvtsManager* manager, int inputConfigId, int outputConfigId);

    /** Never while processing: sizes the scratch for the larger order. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Message thread. */
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    int getInputOrder() const noexcept { return inputOrder; }
    int getOutputOrder() const noexcept { return outputOrder; }

private:
    void updateRotationMatrix() noexcept;
    void rotate (juce::AudioBuffer<float>& buffer, int numChannels, int startSample, int numSamples) noexcept;

    ApvtsManager* apvtsManager;
    const int inputOrder;
    const int outputOrder;

    // Looked up here, so that the audio thread reads the block's values without any string work.
    const juce::RangedAudioParameter *yawParameter, *pitchParameter, *rollParameter;
    const juce::RangedAudioParameter *inputConfigParameter, *outputConfigParameter;

    FirstOrderRotation rotation{};
    AmbisonicRotationMatrix shMatrix{};
    juce::AudioBuffer<float> scratch;

    // NaN never compares equal, so the first block always computes the matrix.
    float lastYaw = std::numeric_limits<float>::quiet_NaN();
    float lastPitch = std::numeric_limits<float>::quiet_NaN();
    float lastRoll = std::numeric_limits<float>::quiet_NaN();
    int lastInputConfig = std::numeric_limits<int>::min();
    int lastOutputConfig = std::numeric_limits<int>::min();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbisonicSceneRotator)
};
} // namespace zozavodi
