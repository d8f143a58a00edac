#pragma once

#include "engine/ProcessorBase.h"

#include <atomic>

namespace zozavodi
{
/** One output channel of a conversion: the input channel it is taken from and the factor applied. */
struct ChannelRoute
{
    int sourceChannel = 0;
    float gain = 1.0f;
};

/** Converts Furse-Malham ambisonics (W X Y Z R S T U V K L M N O P Q, MaxN, W at -3 dB) to ACN order
    with SN3D normalisation. Any mode other than fumaToAcnSn3d passes the signal unchanged. */
class FormatConverter : public ProcessorBase
{
public:
    static constexpr int fumaToAcnSn3d = 2;
    /** The longest route list: third-order FuMa. */
    static constexpr int maxRoutes = 16;

    FormatConverter() = default;

    /** Message thread, usually right after construction; the audio thread picks it up at its next block. */
    void setMode (int newMode) noexcept { mode.store (newMode); }
    int getMode() const noexcept { return mode.load(); }

    /** The routes of a mode in output channel order: sixteen for fumaToAcnSn3d, none for any other.
        Allocates, so not for the audio thread; processBlock uses the same table without a copy. */
    static juce::Array<ChannelRoute> getChannelRouting (int mode);

    /** Audio thread. Output channel i takes route i; channels without a route, and those whose route names
        a channel the buffer lacks, keep their input. Every output is computed from the unchanged input. */
    void applyChannelRouting (juce::AudioBuffer<float>& buffer, const ChannelRoute* routes, int numRoutes) noexcept;
    void applyChannelRouting (juce::AudioBuffer<float>& buffer, const juce::Array<ChannelRoute>& routes) noexcept;

    /** Never while processing: sizes the scratch for third order. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

private:
    std::atomic<int> mode{0};
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FormatConverter)
};
} // namespace zozavodi
