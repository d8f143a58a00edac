#pragma once

#include "engine/ProcessorBase.h"

#include <atomic>

namespace zozavodi
{
/** The last node of every graph: carries the master gain and follows a new value within one block,
    so a gain change never steps. */
class GainProcessor : public ProcessorBase
{
public:
    GainProcessor() = default;

    const juce::String getName() const override { return "Gain"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Never while processing: the next block starts at the target gain. */
    void reset() override { currentGain = getTargetGain(); }
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    /** Audio thread, before the graph runs; the next block ramps to it. */
    void setTargetGain (float gain) noexcept { targetGain.store (gain, std::memory_order_relaxed); }
    float getTargetGain() const noexcept { return targetGain.load (std::memory_order_relaxed); }
    /** The gain the last processed block ended on. */
    float getCurrentGain() const noexcept { return currentGain; }

private:
    // Atomic because the framework may re-prepare the node on the message thread while the
    // audio thread keeps writing the target.
    std::atomic<float> targetGain{0.0f};
    float currentGain = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainProcessor)
};
} // namespace zozavodi
