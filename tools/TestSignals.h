#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace zozavodi
{
/** Deterministic signals for the command-line tools. */
struct TestSignals
{
    /** A mono voice-like signal: a gliding glottal buzz through moving vowel formants, syllables
        with noisy onsets, and a pause between phrases; peak -6 dBFS. */
    static juce::AudioBuffer<float> voice (double sampleRate, double seconds);

    /** Mono white noise at -20 dBFS RMS: every path of the plug-in busy all the time. */
    static juce::AudioBuffer<float> noise (double sampleRate, double seconds, juce::int64 seed = 1);
};
} // namespace zozavodi
