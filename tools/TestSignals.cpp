#include "TestSignals.h"

#include <array>
#include <cmath>

namespace zozavodi
{
namespace
{
    constexpr double twoPi = juce::MathConstants<double>::twoPi;

    // A band-pass resonator (constant 0 dB peak) for one formant.
    struct Resonator
    {
        double b0 = 0, b2 = 0, a1 = 0, a2 = 0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

        void set (double frequencyHz, double bandwidthHz, double sampleRate)
        {
            const auto centreHz = std::min (frequencyHz, 0.45 * sampleRate);
            const auto omega = twoPi * centreHz / sampleRate;
            const auto alpha = std::sin (omega) * bandwidthHz / (2.0 * centreHz);
            const auto a0 = 1.0 + alpha;
            b0 = alpha / a0;
            b2 = -alpha / a0;
            a1 = -2.0 * std::cos (omega) / a0;
            a2 = (1.0 - alpha) / a0;
        }

        double process (double x)
        {
            const auto y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = x;
            y2 = y1;
            y1 = y;
            return y;
        }
    };

    // Corrects a naive sawtooth's jump so that it does not alias (polyBLEP).
    double blep (double phase, double increment)
    {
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

juce::AudioBuffer<float> TestSignals::voice (double sampleRate, double seconds)
{
    const auto length = static_cast<int> (std::llround (std::max (0.0, seconds) * sampleRate));
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    if (length == 0)
        return buffer;

    // Formants (Hz) of a, e, i, o, u; one vowel per syllable.
    static constexpr std::array<std::array<double, 3>, 5> vowels { { { 730, 1090, 2440 },
                                                                     { 530, 1840, 2480 },
                                                                     { 270, 2290, 3010 },
                                                                     { 570, 840, 2410 },
                                                                     { 300, 870, 2240 } } };
    static constexpr std::array<double, 3> bandwidths { 80, 90, 120 };
    static constexpr std::array<double, 3> formantGains { 1.0, 0.6, 0.3 };
    constexpr double syllableSeconds = 0.25;
    constexpr double phraseSeconds = 2.0;
    constexpr double pauseSeconds = 0.35;
    constexpr int coefficientInterval = 32;

    std::array<Resonator, 3> formants;
    juce::Random random (7);
    auto* out = buffer.getWritePointer (0);
    double phase = 0.0;
    double noiseState = 0.0;

    for (int i = 0; i < length; ++i)
    {
        const auto t = i / sampleRate;
        const auto syllable = static_cast<int> (t / syllableSeconds);
        const auto inSyllable = t - syllable * syllableSeconds;

        if (i % coefficientInterval == 0)
        {
            // Glide from this syllable's vowel towards the next one.
            const auto& current = vowels[static_cast<size_t> (syllable % 5)];
            const auto& next = vowels[static_cast<size_t> ((syllable + 1) % 5)];
            const auto glide = juce::jlimit (0.0, 1.0, (inSyllable / syllableSeconds - 0.6) / 0.4);
            for (size_t f = 0; f < formants.size(); ++f)
                formants[f].set (current[f] + (next[f] - current[f]) * glide, bandwidths[f], sampleRate);
        }

        // Intonation: a slow phrase contour plus a livelier syllable-rate wobble.
        const auto f0 = 130.0 + 25.0 * std::sin (twoPi * 0.45 * t) + 10.0 * std::sin (twoPi * 2.3 * t);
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
        const auto hissLevel = inSyllable < 0.04 ? 0.15 * (1.0 - inSyllable / 0.04) : 0.0;

        const auto attack = juce::jlimit (0.0, 1.0, (inSyllable - 0.02) / 0.03);
        const auto release = juce::jlimit (0.0, 1.0, (syllableSeconds - inSyllable) / 0.05);
        const auto inPhrase = std::fmod (t, phraseSeconds);
        const auto speaking = inPhrase < phraseSeconds - pauseSeconds ? 1.0 : 0.0;

        out[i] = static_cast<float> (speaking * (voiced * attack * release + hiss * hissLevel));
    }

    const auto peak = buffer.getMagnitude (0, 0, length);
    if (peak > 0.0f)
        buffer.applyGain (0.5f / peak);
    return buffer;
}

juce::AudioBuffer<float> TestSignals::noise (double sampleRate, double seconds, juce::int64 seed)
{
    const auto length = static_cast<int> (std::llround (std::max (0.0, seconds) * sampleRate));
    juce::AudioBuffer<float> buffer (1, length);
    juce::Random random (seed);
    // Uniform on [-a, a] has RMS a / sqrt 3; a = 0.1 sqrt 3 gives 0.1, -20 dBFS.
    const auto amplitude = 0.1f * std::sqrt (3.0f);
    auto* out = buffer.getWritePointer (0);
    for (int i = 0; i < length; ++i)
        out[i] = (random.nextFloat() * 2.0f - 1.0f) * amplitude;
    return buffer;
}
} // namespace zozavodi
