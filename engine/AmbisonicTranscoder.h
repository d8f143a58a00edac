#pragma once

#include "engine/ProcessorBase.h"

#include <memory>

namespace zozavodi
{
class AmbisonicDecoder;
class AmbisonicEncoder;
class ApvtsManager;

/** Renders the eight channels of the virtual cube to a loudspeaker configuration through
    ambisonics of order "TranscodingOrder": an encoder of the full order feeding a decoder with the
    stored tables. An order change costs a one-block fade-out at the old order and a one-block
    fade-in at the new one.

    The two run as a fixed chain on a work buffer of their own rather than as nodes of a framework
    graph: the graph builds a channel list on the heap for every node of more than 31 channels in
    every block, and the encoder and decoder have 64. */
class AmbisonicTranscoder : public ProcessorBase
{
public:
    /** Message thread. */
    AmbisonicTranscoder (ApvtsManager* parameters, int outputConfig);
    ~AmbisonicTranscoder() override;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    /** Audio thread, between blocks, or message thread before processing: sets the order of the
        decoder, then of the encoder. */
    void setOrder (int order);

private:
    enum FadeStage
    {
        noFade = 0,
        fadeIn = 1,
        fadeOut = 2
    };

    int numWorkChannels() const noexcept;

    std::unique_ptr<AmbisonicEncoder> encoder;
    std::unique_ptr<AmbisonicDecoder> decoder;
    const int numCorners;
    const int numOutputs;
    // The leading ACN channels that the decoder's tables read at the full order.
    int numDecodedChannels = 0;
    // Enough channels for the corners, the encoded channels and the outputs, x the prepared
    // block size; blocks reuse it without reallocating.
    juce::AudioBuffer<float> workBuffer;
    int preparedBlockSize = 0;
    int currentOrder = 0;
    int fadeStage = noFade;
    // Looked up once: the audio thread reads the order without finding the parameter by name.
    // Null without a manager; the order then stays where it is.
    const juce::RangedAudioParameter* transcodingOrder;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AmbisonicTranscoder)
};
} // namespace zozavodi
