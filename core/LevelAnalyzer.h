#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

namespace zozavodi
{
/** Peak and RMS per channel for the level meters. The audio thread only copies samples into one
    lock-free ring per channel; a 60 Hz timer takes them out in windows and computes the levels.
    Preparation rebuilds the rings under a spin lock that the audio thread only ever tries: a block
    that arrives during a rebuild is left out of the meters instead of written into freed rings. */
class LevelAnalyzer : private juce::Timer
{
public:
    // The window a rate can ask for is kept within these: a ring of 2 holds one sample.
    static constexpr int minimumWindowSize = 2;
    static constexpr int maximumWindowSize = 1 << 20;

    LevelAnalyzer();
    ~LevelAnalyzer() override;

    /** Host thread, during prepareToPlay. Rebuilds the rings, or empties them when the count is
        the same (re-activation allocates nothing); n = 0 leaves no channels. */
    void setNumChannels (int numChannels);
    /** Host thread, during prepareToPlay. Window and hold time in milliseconds; any rate gives
        a window within the bounds above. */
    void setSampleRate (double sampleRate, double windowMs, double holdMs);

    /** Audio thread: copies what fits into the rings, without waiting or allocating. */
    void pushSamples (const juce::AudioBuffer<float>& block) noexcept;

    /** Message thread. Linear levels per channel (1.0 = full scale), copied under the lock that
        preparation takes to resize them. */
    juce::Array<float> getPeakLevels() const;
    juce::Array<float> getRmsLevels() const;

    int getWindowSize() const noexcept { return windowSize; }

    /** Message thread; normally called by the timer, public so that tests can step it. */
    void timerCallback() override;

private:
    struct ChannelBuffer
    {
        explicit ChannelBuffer (int size);
        void resize (int size);

        juce::AudioBuffer<float> buffer;
        juce::AbstractFifo fifo;
    };

    void calculateLevels (int count);

    juce::Array<float> peakLevels{0.0f};
    juce::Array<float> rmsLevels{0.0f};
    juce::OwnedArray<ChannelBuffer> channelBuffers;
    int windowSize = 4096;
    juce::int64 holdTimeMs = 60;
    juce::int64 elapsedMs = 0;
    juce::int64 lastComputationMs = 0;
    juce::CriticalSection lock;
    juce::SpinLock ringLock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelAnalyzer)
};
} // namespace zozavodi
