/*
 * Checks that the graph factory puts a scene rotator at the head of every ambisonic input chain
 * and adds a FuMa-to-ACN/SN3D converter only where the input is FuMa. It then runs one FuMa chain
 * end to end with a quarter yaw, where conversion, rotation and gain must all act together for the
 * expected values to come out.
 */
#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "engine/AmbisonicSceneRotator.h"
#include "engine/FormatConverter.h"
#include "engine/GainProcessor.h"
#include "engine/GraphFactory.h"
#include "engine/GraphInstance.h"
#include "plugin/DodarirAudioProcessor.h"

#include <gtest/gtest.h>

using namespace zozavodi;

TEST (AmbisonicInputChain, EveryAmbisonicInputGetsARotatorAndFumaAConverterFirst)
{
    DodarirAudioProcessor host;
    GraphFactory factory;
    // Each pair is an input and an output configuration; the rotator's input order must follow the
    // input configuration, whatever the output is.
    const ChannelConfigPair pairs[] = {{48, 51}, {49, 4}, {50, 3}, {51, 53}, {53, 51}, {57, 4}, {55, 22}};
    for (const auto& pair : pairs)
    {
        auto instance = factory.createGraph (host.getApvtsManager(), pair, 48000.0, 256);
        ASSERT_NE (instance, nullptr) << pair.input << "/" << pair.output;
        ASSERT_NE (instance->rotator, nullptr) << pair.input << "/" << pair.output;
        EXPECT_EQ (instance->rotator->getInputOrder(), getAmbisonicOrder (pair.input));
        EXPECT_EQ (instance->formatConverter != nullptr, isFuMa (pair.input)) << pair.input << "/" << pair.output;
        if (instance->formatConverter != nullptr)
            EXPECT_EQ (instance->formatConverter->getMode(), FormatConverter::fumaToAcnSn3d);
    }
}

TEST (AmbisonicInputChain, FumaFrontWaveTurnedByAQuarterYawLeavesOnTheRight)
{
    DodarirAudioProcessor host;
    auto& manager = *host.getApvtsManager();
    auto* yaw = manager.getParameterTree().getParameter (ParameterIds::yaw);
    // Set before the graph is built, so the rotator reads the quarter yaw from its first block;
    // convertTo0to1 maps pi/2 into the parameter's normalised range.
    yaw->setValueNotifyingHost (yaw->convertTo0to1 (juce::MathConstants<float>::halfPi));

    GraphFactory factory;
    auto instance = factory.createGraph (&manager, {48, 51}, 48000.0, 128);
    ASSERT_NE (instance, nullptr);
    instance->gain->setTargetGain (1.0f);
    // The graph is prepared by hand at the same rate and block size it was created with, before
    // any processBlock call.
    instance->graph.prepareToPlay (48000.0, 128);

    // FuMa W X Y Z of a unit wave from the front; SN3D after conversion is W = 1, front = 1.
    juce::AudioBuffer<float> block (4, 128);
    juce::MidiBuffer midi;
    for (int b = 0; b < 2; ++b) // the gain node reaches its target within the first block
    {
        // FuMa W is the SN3D W scaled by 1/sqrt(2), so the converter turns 0.7071 into 1. The
        // buffer is refilled each pass because processBlock overwrites it in place.
        const float fuma[] = {0.70710678f, 1.0f, 0.0f, 0.0f};
        for (int channel = 0; channel < 4; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), fuma[channel], 128);
        instance->graph.processBlock (block, midi);
    }

    // ACN W, left, up, front: the wave now arrives from the right.
    const float expected[] = {1.0f, -1.0f, 0.0f, 0.0f};
    // Only the second block is checked. A quarter yaw moves front = 1 into left = -1 and leaves
    // channel 3 at 0.
    for (int channel = 0; channel < 4; ++channel)
        for (int i = 0; i < 128; ++i)
            ASSERT_NEAR (block.getSample (channel, i), expected[channel], 1e-3f) << channel << ", " << i;
    instance->graph.releaseResources();
}
