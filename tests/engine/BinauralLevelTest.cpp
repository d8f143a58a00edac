#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "engine/AmbisonicTranscoder.h"
#include "engine/BinauralProcessor.h"
#include "engine/CubeCornerGains.h"
#include "plugin/DodarirAudioProcessor.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
/** Pink noise (Paul Kellet's economy filter on white noise), 10 s at 48 kHz. */
std::vector<float> pinkNoise (int numSamples)
{
    juce::Random random (17);
    std::vector<float> samples (static_cast<std::size_t> (numSamples));
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (auto& sample : samples)
    {
        const double white = random.nextDouble() * 2.0 - 1.0;
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        sample = static_cast<float> (0.05 * (b0 + b1 + b2 + white * 0.1848));
    }
    return samples;
}

/** The mean power over the output's two channels, in dB, past the first second. */
double meanLevelDb (juce::AudioProcessor& renderer, const std::vector<float>& source, const Position3D& position)
{
    constexpr int blockSize = 512;
    const auto gains = computeCubeCornerGains (position);
    juce::AudioBuffer<float> block (8, blockSize);
    juce::MidiBuffer midi;
    double sum = 0.0;
    std::size_t count = 0;
    for (std::size_t start = 0; start + blockSize <= source.size(); start += blockSize)
    {
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < blockSize; ++i)
                block.setSample (
                    c, i, gains[static_cast<std::size_t> (c)] * source[start + static_cast<std::size_t> (i)]);
        renderer.processBlock (block, midi);
        if (start < 48000)
            continue;
        for (int ear = 0; ear < 2; ++ear)
            for (int i = 0; i < blockSize; ++i)
                sum += static_cast<double> (block.getSample (ear, i)) * block.getSample (ear, i);
        count += 2 * blockSize;
    }
    return 10.0 * std::log10 (sum / static_cast<double> (count));
}
} // namespace

// Switching between stereo and binaural output keeps the level: the responses are scaled so that
// pink noise at the centre and straight ahead comes out of both at the same mean level.
TEST (BinauralLevel, MatchesTheStereoOutputWithinOneDecibel)
{
    DodarirAudioProcessor owner;
    const auto source = pinkNoise (10 * 48000);

    for (const auto& position : {Position3D{0.0, 0.0, 0.0}, Position3D{0.0, 1.0, 0.0}})
    {
        BinauralProcessor binaural;
        binaural.prepareToPlay (48000.0, 512);

        AmbisonicTranscoder stereo (owner.getApvtsManager(), ChannelConfigId::stereo);
        stereo.enableAllBuses();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::discreteChannels (8));
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        ASSERT_TRUE (stereo.setBusesLayout (layout));
        stereo.prepareToPlay (48000.0, 512);

        const auto binauralDb = meanLevelDb (binaural, source, position);
        const auto stereoDb = meanLevelDb (stereo, source, position);
        EXPECT_NEAR (binauralDb, stereoDb, 1.0) << "at " << position.x << " " << position.y << " " << position.z;
    }
}
