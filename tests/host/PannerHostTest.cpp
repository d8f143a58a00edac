#include "core/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/PluginHost.h"

#include <cmath>
#include <gtest/gtest.h>

// A source moved as a DAW moves it: the bundle hosted through VST3, mono output (which reads the
// sum of the cube's corners), DC on the mono input.
TEST (PannerHost, MovedSourceGlidesLinearlyOverFiftyMilliseconds)
{
    using namespace zozavodi;
    constexpr double rate = 48000.0;
    constexpr int blockSize = 480;
    constexpr int rampSamples = 2400;
    constexpr float centreLevel = 0.797885f, rightLevel = 0.564190f;

    auto instance = PluginHost::createInstance (rate, blockSize);
    ASSERT_NE (instance, nullptr);
    // Offline, the plug-in builds the graph the parameters need within the first block itself:
    // nothing here waits for its message thread.
    instance->setNonRealtime (true);
    instance->prepareToPlay (rate, blockSize);

    const auto set = [&] (const char* id, float normalised)
    {
        auto* parameter = PluginHost::findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    };
    set (ParameterIds::inputChannelConfig, 0.0f);
    set (ParameterIds::outputChannelConfig, 0.0f);

    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    juce::MidiBuffer midi;
    std::vector<float> output;
    std::size_t allocations = 0;
    int blocks = 0;
    const auto process = [&]
    {
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), 1.0f, blockSize);
        const ScopedAllocationCounter counter;
        instance->processBlock (block, midi);
        allocations += counter.getCount();
        ++blocks;
        output.insert (output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
    };

    // The 50 ms fade-in, then the centre level.
    for (int i = 0; i < rampSamples / blockSize + 1; ++i)
        process();
    ASSERT_NEAR (output.back(), centreLevel, 1.0e-5f);

    output.clear();
    allocations = 0;
    blocks = 0;
    set (ParameterIds::x, (1.0f + 3.0f) / 6.0f);

    // The host hands the new value over with the next block, which starts the glide.
    while (output.size() < rampSamples + 2 * blockSize)
        process();

    for (size_t i = 0; i < static_cast<size_t> (rampSamples); ++i)
    {
        const auto fraction = static_cast<float> (i + 1) / rampSamples;
        ASSERT_NEAR (output[i], centreLevel + (rightLevel - centreLevel) * fraction, 1.0e-4f) << "sample " << i;
    }
    for (size_t i = rampSamples; i < output.size(); ++i)
        ASSERT_NEAR (output[i], rightLevel, 1.0e-5f) << "after the glide, sample " << i;

    EXPECT_EQ (allocations, 0u) << "over " << blocks << " blocks";
    instance->releaseResources();
}
