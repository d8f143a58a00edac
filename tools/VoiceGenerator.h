#pragma once

#include <array>
#include <juce_audio_basics/juce_audio_basics.h>

namespace zozavodi
{
/** The voice-like test signal, made a block at a time so that a long one never needs to be held
    whole: a gliding glottal buzz through moving vowel formants, syllables with noisy onsets, and
    a pause between phrases. */
class VoiceGenerator
{
public:
    explicit VoiceGenerator (double sampleRate);

    /** The next samples of the signal, at the level they come. */
    void generate (float* out, int numSamples);

    /** The gain that brings the peak of a signal `length` samples long to `peak`. Its pitch and
        vowels repeat every 20 s, so the first 20 s (or all of a shorter signal) decide it. */
    static float gainForPeak (double sampleRate, juce::int64 length, float peak);

private:
    struct Resonator
    {
        double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        void set (double frequencyHz, double bandwidthHz, double sampleRate);
        double process (double x);
    };

    double sampleRate;
    std::array<Resonator, 3> formants;
    juce::Random random{7};
    double phase = 0.0;
    double noiseState = 0.0;
    juce::int64 position = 0;
};
} // namespace zozavodi
