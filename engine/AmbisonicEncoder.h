#pragma once

#include "engine/ProcessorBase.h"
#include "engine/SphericalHarmonics.h"

#include <atomic>
#include <vector>

namespace zozavodi
{
/** Encodes the eight channels of the virtual cube into ambisonics (ACN, orthonormal): each corner
    is a source in its own direction. The order follows the output layout and can be lowered or
    raised again (up to the layout's order) while running. */
class AmbisonicEncoder : public ProcessorBase
{
public:
    AmbisonicEncoder();

    const juce::String getName() const override { return "AmbisonicEncoder"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override {}
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Audio thread (the transcoder, between blocks) or message thread before processing. Limited
        to 0 to the order of the applied output layout. */
    void setOrder (int newOrder);
    int getOrder() const noexcept { return order.load (std::memory_order_relaxed); }

    /** Message thread, before processing: encodes only the first `numChannels` ACN channels, for
        a decoder that reads no others; the buffer's other channels are cleared. Each encoded
        channel is computed exactly as when all are. */
    void setNumEncodedChannels (int numChannels);

protected:
    bool applyBusLayouts (const BusesLayout& layouts) override;

private:
    std::atomic<int> order{0};
    int layoutOrder = 0;
    int numEncodedChannels = maxAmbisonicChannels;
    // Sized for the layout's own order, so that a raised order is heard at once.
    juce::AudioBuffer<float> scratchBuffer;
    // Per corner of the cube, its harmonics up to the layout's order.
    std::vector<std::vector<double>> coefficients;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbisonicEncoder)
};
} // namespace zozavodi
