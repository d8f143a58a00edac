/*
 * Meters each channel in two halves: pushSamples copies audio blocks into per-channel AbstractFifo
 * rings under a spin lock it only tries, and the timer reads windows out of them under the
 * critical section and stores peak and RMS. Preparation takes both locks, then rebuilds or clears
 * the rings. Ring 0 paces every ring: its ready count decides when a window is taken and how many
 * samples each ring is asked for.
 */
#include "core/LevelAnalyzer.h"

#include <cmath>

namespace zozavodi
{
LevelAnalyzer::ChannelBuffer::ChannelBuffer (int size)
    : buffer (1, size)
    , fifo (size)
{
    buffer.clear();
}

void LevelAnalyzer::ChannelBuffer::resize (int size)
{
    fifo.setTotalSize (size);
    buffer.setSize (1, size);
    buffer.clear();
}

LevelAnalyzer::LevelAnalyzer()
{
    // One ring before preparation, matching the one-entry level arrays, so early blocks and ticks
    // have a ring to use.
    channelBuffers.add (new ChannelBuffer (windowSize));
    startTimerHz (60);
}

LevelAnalyzer::~LevelAnalyzer()
{
    stopTimer();
}

void LevelAnalyzer::setNumChannels (int numChannels)
{
    // The timer may tick on the message thread, and a host may still hand us a block on its audio
    // thread, while it prepares us on another thread.
    const juce::ScopedLock sl (lock);
    const juce::SpinLock::ScopedLockType rings (ringLock);

    // Same count: each ring is reset and zeroed in place, and the ChannelBuffer objects themselves
    // survive.
    if (numChannels == channelBuffers.size())
    {
        for (auto* ring : channelBuffers)
            ring->resize (windowSize);
        peakLevels.fill (0.0f);
        rmsLevels.fill (0.0f);
        return;
    }

    channelBuffers.clear();
    peakLevels.clear();
    rmsLevels.clear();

    for (int i = 0; i < numChannels; ++i)
    {
        channelBuffers.add (new ChannelBuffer (windowSize));
        peakLevels.add (0.0f);
        rmsLevels.add (0.0f);
    }
}

void LevelAnalyzer::setSampleRate (double sampleRate, double windowMs, double holdMs)
{
    const juce::ScopedLock sl (lock);
    const juce::SpinLock::ScopedLockType rings (ringLock);

    // Whatever rate a host names, the rings stay usable and bounded.
    const auto windowSamples = sampleRate * windowMs * 0.001;
    // E.g. 48000 Hz and 100 ms give 4800 samples; a non-finite product falls back to 2, and
    // anything above 1 << 20 is clamped to it.
    windowSize =
        std::isfinite (windowSamples)
            ? juce::roundToInt (juce::jlimit (double (minimumWindowSize), double (maximumWindowSize), windowSamples))
            : minimumWindowSize;
    holdTimeMs = std::isfinite (holdMs) ? juce::roundToInt (juce::jlimit (0.0, 60000.0, holdMs)) : 0;

    for (auto* ring : channelBuffers)
        ring->resize (windowSize);
}

juce::Array<float> LevelAnalyzer::getPeakLevels() const
{
    const juce::ScopedLock sl (lock);
    return peakLevels;
}

juce::Array<float> LevelAnalyzer::getRmsLevels() const
{
    const juce::ScopedLock sl (lock);
    return rmsLevels;
}

void LevelAnalyzer::pushSamples (const juce::AudioBuffer<float>& block) noexcept
{
    // A block arriving while preparation holds the lock is dropped rather than waited on.
    const juce::SpinLock::ScopedTryLockType rings (ringLock);
    if (! rings.isLocked())
        return;

    // Rings past the block's channel count get nothing this block, so they can hold fewer samples
    // than ring 0.
    const auto numChannels = juce::jmin (block.getNumChannels(), channelBuffers.size());
    const auto numSamples = block.getNumSamples();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& ring = *channelBuffers.getUnchecked (channel);
        int start1, size1, start2, size2;
        // A block larger than the free space yields sizes that sum to less than numSamples; the
        // surplus is lost instead of overwriting unread samples.
        ring.fifo.prepareToWrite (numSamples, start1, size1, start2, size2);

        const auto* source = block.getReadPointer (channel);
        if (size1 > 0)
            ring.buffer.copyFrom (0, start1, source, size1);
        if (size2 > 0)
            ring.buffer.copyFrom (0, start2, source + size1, size2);

        ring.fifo.finishedWrite (size1 + size2);
    }
}

void LevelAnalyzer::timerCallback()
{
    const juce::ScopedLock sl (lock);

    if (channelBuffers.isEmpty())
    {
        peakLevels.clear();
        rmsLevels.clear();
        return;
    }

    auto& firstRing = channelBuffers.getUnchecked (0)->fifo;
    const auto ready = firstRing.getNumReady();
    const auto now = juce::Time::currentTimeMillis();

    // Nothing new and the hold has passed: levels drop to zero rather than freeze at the last
    // reading.
    if (ready <= 0 && elapsedMs > holdTimeMs)
    {
        peakLevels.fill (0.0f);
        rmsLevels.fill (0.0f);
        elapsedMs = 0;
        lastComputationMs = now;
        return;
    }

    // An AbstractFifo of size n holds at most n - 1 samples, so a window of 4800 in a ring of 4800
    // targets 4799; asking for all 4800 would never be met.
    const auto target = juce::jmin (windowSize, firstRing.getTotalSize() - 1);

    if (ready >= target)
    {
        calculateLevels (target);
        elapsedMs = 0;
        lastComputationMs = now;
    }
    else if (elapsedMs <= holdTimeMs)
    {
        // A partial window within the hold time waits, only tracking the time since the last
        // computation.
        elapsedMs = now - lastComputationMs;
    }
    else
    {
        // Hold passed with a partial window: levels come from what is there, so short or sparse
        // input still shows.
        calculateLevels (ready);
        elapsedMs = 0;
        lastComputationMs = now;
    }
}

void LevelAnalyzer::calculateLevels (int count)
{
    const juce::ScopedLock sl (lock);

    const auto numChannels = channelBuffers.size();
    juce::AudioBuffer<float> window (numChannels, juce::jmax (0, count));

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto& ring = *channelBuffers.getUnchecked (channel);
        int start1, size1, start2, size2;
        // This ring may grant fewer than count samples when it holds less than ring 0.
        ring.fifo.prepareToRead (count, start1, size1, start2, size2);

        // Plain copies: the buffer form reads the ring's "is clear" flag, which the audio thread
        // writes with every block.
        if (size1 > 0)
            juce::FloatVectorOperations::copy (
                window.getWritePointer (channel), ring.buffer.getReadPointer (0, start1), size1);
        if (size2 > 0)
            juce::FloatVectorOperations::copy (
                window.getWritePointer (channel, size1), ring.buffer.getReadPointer (0, start2), size2);

        // A ring that was handed fewer channels' worth than ring 0 holds fewer samples: the
        // levels cover only what it holds, never the window's unwritten tail.
        const auto read = size1 + size2;
        ring.fifo.finishedRead (read);

        peakLevels.set (channel, read > 0 ? window.getMagnitude (channel, 0, read) : 0.0f);
        rmsLevels.set (channel, read > 0 ? window.getRMSLevel (channel, 0, read) : 0.0f);
    }
}
} // namespace zozavodi
