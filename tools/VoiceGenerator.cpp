/*
 * Builds the voice sample by sample. A sawtooth with a gliding pitch, smoothed at its wrap, feeds
 * three band-pass formant resonators. Their centres are refreshed every 32 samples as each
 * syllable's vowel glides to the next. A fading burst of high-passed noise marks each syllable's
 * onset, an envelope opens and closes each syllable, and the last 0.35 s of every 2 s phrase is
 * silent. Phase, filter memories, random generator and position all carry over between calls, so
 * successive blocks continue one signal.
 */
#include "VoiceGenerator.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zozavodi
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // Corrects a naive sawtooth's jump so that it does not alias (polyBLEP).
    double blep (double phase, double increment)
    {
        // Just after the wrap, t runs from 0 to 1 and the correction is -(1 - t)², from -1 to 0.
        // Just before it, t runs from -1 to 0 and the correction is (t + 1)², from 0 to 1.
        // Subtracting it pulls both sides of the jump towards 0.
        if (phase < increment)
        {
            const auto t = phase / increment;
            return t + t - t * t - 1.0;
        }
        if (phase > 1.0 - increment)
        {
            const auto t = (phase - 1.0) / increment;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }
} // namespace

// A band-pass resonator (constant 0 dB peak) for one formant.
void VoiceGenerator::Resonator::set (double frequencyHz, double bandwidthHz, double rate)
{
    // Capping the centre at 0.45 of the rate keeps omega below pi. At 8 kHz the cap is 3600 Hz, so
    // 3010 Hz passes unchanged.
    const auto centreHz = std::min (frequencyHz, 0.45 * rate);
    const auto omega = twoPi * centreHz / rate;
    // alpha is sin(omega) / (2Q) with Q = centre / bandwidth: 730 Hz over 80 Hz gives Q ≈ 9.1.
    const auto alpha = std::sin (omega) * bandwidthHz / (2.0 * centreHz);
    const auto a0 = 1.0 + alpha;
    b0 = alpha / a0;
    b2 = -alpha / a0;
    a1 = -2.0 * std::cos (omega) / a0;
    a2 = (1.0 - alpha) / a0;
}

double VoiceGenerator::Resonator::process (double x)
{
    // Direct form I; this band-pass has no b1 term, so x1 is kept only to become x2.
    const auto y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

VoiceGenerator::VoiceGenerator (double rate)
    : sampleRate (rate)
{
}

void VoiceGenerator::generate (float* out, int numSamples)
{
    // Formants (Hz) of a, e, i, o, u; one vowel per syllable.
    static constexpr std::array<std::array<double, 3>, 5> vowels{
        {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}}};
    static constexpr std::array<double, 3> bandwidths{80, 90, 120};
    static constexpr std::array<double, 3> formantGains{1.0, 0.6, 0.3};
    constexpr double syllableSeconds = 0.25;
    constexpr double phraseSeconds = 2.0;
    constexpr double pauseSeconds = 0.35;
    constexpr int coefficientInterval = 32;

    for (int i = 0; i < numSamples; ++i, ++position)
    {
        const auto t = static_cast<double> (position) / sampleRate;
        const auto syllable = static_cast<juce::int64> (t / syllableSeconds);
        const auto inSyllable = t - static_cast<double> (syllable) * syllableSeconds;

        // The interval is counted from the start of the signal, not of the block, so the way a
        // caller splits it into blocks does not change the output.
        if (position % coefficientInterval == 0)
        {
            // Glide from this syllable's vowel towards the next one.
            const auto& current = vowels[static_cast<size_t> (syllable % 5)];
            const auto& next = vowels[static_cast<size_t> ((syllable + 1) % 5)];
            // For the first 60% of a syllable (0.15 s) the glide stays 0, then it rises to 1. At
            // 0.2 s in, (0.8 - 0.6) / 0.4 = 0.5, half way to the next vowel.
            const auto glide = juce::jlimit (0.0, 1.0, (inSyllable / syllableSeconds - 0.6) / 0.4);
            for (size_t f = 0; f < formants.size(); ++f)
                formants[f].set (current[f] + (next[f] - current[f]) * glide, bandwidths[f], sampleRate);
        }

        // Intonation: a slow phrase contour plus a livelier syllable-rate wobble.
        const auto f0 = 130.0 + 25.0 * std::sin (twoPi * 0.45 * t) + 10.0 * std::sin (twoPi * 2.3 * t);
        // f0 never exceeds 130 + 25 + 10 = 165 Hz, so the increment stays far below 1 and
        // subtracting 1 once is enough to wrap.
        const auto increment = f0 / sampleRate;
        phase += increment;
        if (phase >= 1.0)
            phase -= 1.0;
        const auto buzz = (2.0 * phase - 1.0) - blep (phase, increment);

        double voiced = 0.0;
        for (size_t f = 0; f < formants.size(); ++f)
            voiced += formantGains[f] * formants[f].process (buzz);

        // A short hiss at each syllable's onset, high-passed by a first difference.
        const auto white = random.nextDouble() * 2.0 - 1.0;
        const auto hiss = white - noiseState;
        noiseState = white;
        // The hiss falls linearly from 0.15 to 0 over the first 40 ms of each syllable: at 10 ms
        // it is 0.1125.
        const auto hissLevel = inSyllable < 0.04 ? 0.15 * (1.0 - inSyllable / 0.04) : 0.0;

        // Voicing opens between 20 and 50 ms in, as the hiss fades. It closes over the last 50 ms:
        // at 0.22 s in, the release is (0.25 - 0.22) / 0.05 = 0.6.
        const auto attack = juce::jlimit (0.0, 1.0, (inSyllable - 0.02) / 0.03);
        const auto release = juce::jlimit (0.0, 1.0, (syllableSeconds - inSyllable) / 0.05);
        const auto inPhrase = std::fmod (t, phraseSeconds);
        // Each phrase is 1.65 s of speech, then 0.35 s where both the voicing and the hiss are
        // muted.
        const auto speaking = inPhrase < phraseSeconds - pauseSeconds ? 1.0 : 0.0;

        out[i] = static_cast<float> (speaking * (voiced * attack * release + hiss * hissLevel));
    }
}

float VoiceGenerator::gainForPeak (double sampleRate, juce::int64 length, float peak)
{
    constexpr double patternSeconds = 20.0;
    // At 48 kHz the measurement stops at 960000 samples, however long the signal.
    const auto measured = std::min (length, static_cast<juce::int64> (std::llround (patternSeconds * sampleRate)));

    VoiceGenerator generator (sampleRate);
    // A fixed chunk keeps memory bounded, whatever length is measured.
    std::vector<float> chunk (65536);
    float largest = 0.0f;
    for (juce::int64 done = 0; done < measured;)
    {
        const auto count =
            static_cast<int> (std::min<juce::int64> (static_cast<juce::int64> (chunk.size()), measured - done));
        generator.generate (chunk.data(), count);
        const auto range = juce::FloatVectorOperations::findMinAndMax (chunk.data(), count);
        largest = std::max ({largest, -range.getStart(), range.getEnd()});
        done += count;
    }
    // A zero or negative length measures nothing and leaves largest at 0, so the gain is 1 rather
    // than a division by zero.
    return largest > 0.0f ? peak / largest : 1.0f;
}
} // namespace zozavodi
