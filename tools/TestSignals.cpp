#include "TestSignals.h"

#include "VoiceGenerator.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    // A buffer holds at most an int's worth of samples; longer signals are made with
    // VoiceGenerator a block at a time.
    int lengthInSamples (double sampleRate, double seconds)
    {
        const auto length = std::llround (std::max (0.0, seconds) * sampleRate);
        jassert (length <= std::numeric_limits<int>::max());
        return static_cast<int> (juce::jlimit (0LL, static_cast<long long> (std::numeric_limits<int>::max()), length));
    }
} // namespace

juce::AudioBuffer<float> TestSignals::voice (double sampleRate, double seconds)
{
    const auto length = lengthInSamples (sampleRate, seconds);
    juce::AudioBuffer<float> buffer (1, length);
    buffer.clear();
    if (length == 0)
        return buffer;

    VoiceGenerator (sampleRate).generate (buffer.getWritePointer (0), length);
    buffer.applyGain (VoiceGenerator::gainForPeak (sampleRate, length, 0.5f));
    return buffer;
}

juce::AudioBuffer<float> TestSignals::noise (double sampleRate, double seconds, juce::int64 seed)
{
    const auto length = lengthInSamples (sampleRate, seconds);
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
