#pragma once

#include "engine/DecoderMatrices.h"
#include "engine/ProcessorBase.h"

#include <atomic>

namespace zozavodi
{
class ApvtsManager;

/** Decodes ambisonic channels (ACN, orthonormal) to the loudspeakers of one output configuration
    with one table product per block, after scaling W by "WChannelGain". Mono and stereo output use
    fixed tables that read only W, or W and the left component. */
class AmbisonicDecoder : public ProcessorBase
{
public:
    /** Message thread. matrixSet 0 selects the computed tables, 1 the stored designs. */
    AmbisonicDecoder (ApvtsManager* parameters, int outputConfig, int matrixSet);

    const juce::String getName() const override { return "AmbisonicDecoder"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Audio thread (the transcoder, between blocks) or message thread before processing: orders 0
        to 7; only the number of rows in use changes. */
    void setOrder (int newOrder);
    int getOrder() const noexcept { return order.load (std::memory_order_relaxed); }

    /** The table for configId at this order: the mono or stereo table for ids 1 and 3, else the
        table of the decoder's set. Lock-free. */
    DecoderMatrixView getDecoderMatrix (int configId, int forOrder) const;
    const DecoderMatrixView& getMatrixView() const noexcept { return matrixView; }

private:
    const int outputConfig;
    const int matrixSet;
    std::atomic<int> order{0};
    DecoderMatrixView matrixView;
    // Never given a ramp length: each block's gain applies from its first sample.
    juce::SmoothedValue<float> wGainSmoother{1.0f};
    juce::AudioBuffer<float> scratchBuffer;
    // Looked up once: the audio thread reads the gain without finding the parameter by name.
    const juce::RangedAudioParameter* wChannelGain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbisonicDecoder)
};
} // namespace zozavodi
