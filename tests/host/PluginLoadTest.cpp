/*
 * Loads the built bundle through PluginHost as a VST3 host would and checks what the host sees:
 * its description, zero latency and stereo default buses, and which bus widths it accepts. Other
 * tests show that disabled buses, empty blocks and odd block sizes or rates do no harm, and that
 * settled processing allocates nothing. A last test checks that the 24 parameters come first in a
 * fixed order. Each test makes its own instance; those that process call prepareToPlay first and
 * releaseResources last. A ScopedAllocationCounter is made around each processBlock call alone, so
 * only allocations inside the host's call are summed.
 */
#include "support/AllocationCounter.h"
#include "support/PluginHost.h"

#include <cmath>
#include <gtest/gtest.h>

TEST (PluginLoad, DescribesItselfAsTheHostSeesIt)
{
    const auto description = PluginHost::describe();
    EXPECT_EQ (description.name, "Dodarir Zuza");
    EXPECT_EQ (description.manufacturerName, "Zozavodi");
    EXPECT_EQ (description.version, "1.10.0");
    EXPECT_TRUE (description.category.contains ("Spatial")) << description.category;
    EXPECT_FALSE (description.isInstrument);
}

TEST (PluginLoad, CreatesAnInstanceWithNoLatency)
{
    juce::String error;
    // If loading fails, createInstance fills in the error text, and the assertion prints it.
    auto instance = PluginHost::createInstance (48000.0, 512, &error);
    ASSERT_NE (instance, nullptr) << error;
    EXPECT_EQ (instance->getName(), "Dodarir Zuza");
    EXPECT_EQ (instance->getLatencySamples(), 0);
    EXPECT_EQ (instance->getMainBusNumInputChannels(), 2);
    EXPECT_EQ (instance->getMainBusNumOutputChannels(), 2);
}

TEST (PluginLoad, AcceptsOnlyMonoAndStereoWidths)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);

    // Each case asks for one input and output width; accepted records whether that request should
    // succeed.
    struct Case
    {
        int in, out;
        bool accepted;
    };
    // A VST3 host may always disable a bus (the framework's wrapper then feeds silence), so the
    // refusal of a 0-channel side is checked on the processor itself in the core tests.
    const Case cases[] = {
        {1, 1, true}, {1, 2, true}, {2, 1, true}, {2, 2, true}, {3, 2, false}, {2, 6, false}, {6, 6, false}};

    for (const auto& c : cases)
    {
        // Every case starts from stereo, so a refused request cannot leave a layout behind that
        // skews the next case.
        ASSERT_TRUE (PluginHost::setLayout (*instance, 2, 2));
        // A true result from setLayout is not enough: the widths are read back, so a layout
        // reported as set but not applied counts as refused.
        const auto accepted = PluginHost::setLayout (*instance, c.in, c.out) &&
                              instance->getMainBusNumInputChannels() == c.in &&
                              instance->getMainBusNumOutputChannels() == c.out;
        EXPECT_EQ (accepted, c.accepted) << c.in << " in, " << c.out << " out";
    }
}

TEST (PluginLoad, DisabledBusIsHarmless)
{
    // One bus disabled at a time: no input with stereo output, then stereo input with no output.
    for (const auto& [in, out] : {std::pair{0, 2}, std::pair{2, 0}})
    {
        auto instance = PluginHost::createInstance();
        ASSERT_NE (instance, nullptr);
        // The result is ignored; the test passes if preparing, processing and releasing with that
        // layout neither crash nor hang.
        PluginHost::setLayout (*instance, in, out);
        instance->prepareToPlay (48000.0, 256);
        PluginHost::runFor (*instance, 0.1, 256);
        instance->releaseResources();
    }
}

TEST (PluginLoad, ZeroSampleBlockIsHarmless)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // A block of zero samples; the normal block after it shows the instance still processes
    // afterwards.
    juce::AudioBuffer<float> empty (2, 0);
    juce::MidiBuffer midi;
    instance->processBlock (empty, midi);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    instance->processBlock (block, midi);
    instance->releaseResources();
}

TEST (PluginLoad, OddBlockSizesAndRatesGiveBoundedFiniteOutput)
{
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    // Sizes mix 1, primes and non-powers of two near common sizes, all no larger than the 4096
    // given to prepareToPlay.
    const int sizes[] = {1, 2, 3, 17, 64, 127, 480, 511, 1000, 4096};

    for (const auto rate : rates)
    {
        auto instance = PluginHost::createInstance (rate, 4096);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (rate, 4096);

        // A fixed seed feeds every run the same noise.
        juce::Random random (42);
        juce::MidiBuffer midi;
        float largest = 0.0f;
        bool finite = true;

        for (int round = 0; round < 20; ++round)
        {
            for (const auto size : sizes)
            {
                juce::AudioBuffer<float> block (2, size);
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                        block.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 4.0f);

                instance->processBlock (block, midi);

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < size; ++i)
                    {
                        const auto sample = block.getSample (c, i);
                        // finite stays false from the first NaN or infinity, and largest keeps the
                        // peak over every channel, block and round at this rate.
                        finite = finite && std::isfinite (sample);
                        largest = std::max (largest, std::abs (sample));
                    }
            }
            // Let the plug-in's own message thread build and install its graph meanwhile.
            juce::Thread::sleep (5);
        }

        EXPECT_TRUE (finite) << rate;
        // This bound catches runaway gain even where every sample is finite.
        EXPECT_LE (largest, 2.0f) << rate;
        instance->releaseResources();
    }
}

TEST (PluginLoad, SteadyProcessingDoesNotAllocate)
{
    auto instance = PluginHost::createInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    // Let the engine settle: graph built, faded in.
    for (int i = 0; i < 50; ++i)
    {
        // Fifty short runs with 10 ms sleeps between them give about half a second of wall time
        // before any allocation is counted.
        PluginHost::runFor (*instance, 0.02, 512);
        juce::Thread::sleep (10);
    }

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    std::size_t allocations = 0;
    // 200 blocks of 512 samples, about 2.1 seconds at 48 kHz; the sine is written again each time
    // because processBlock leaves its output in the buffer.
    for (int i = 0; i < 200; ++i)
    {
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 512; ++s)
                block.setSample (c, s, std::sin (static_cast<float> (s) * 0.05f) * 0.5f);

        // The counter covers only the processBlock call, so refilling the buffer above is not
        // counted.
        const ScopedAllocationCounter counter;
        instance->processBlock (block, midi);
        allocations += counter.getCount();
    }

    // Everything inside the host's call counts: the framework's wrapper as well as our code.
    EXPECT_EQ (allocations, 0u);
    instance->releaseResources();
}

TEST (PluginLoad, HostSeesTheTwentyFourParametersInOrder)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);

    // Index i here must name hosted parameter i.
    const char* ids[] = {"WChannelGain",
                         "MasterGain",
                         "TranscodingOrder",
                         "Panner3D_X",
                         "Panner3D_Y",
                         "Panner3D_Z",
                         "Panner3D_YAW",
                         "Panner3D_PITCH",
                         "Panner3D_ROLL",
                         "Width",
                         "Height",
                         "Depth",
                         "WidthHeightLink",
                         "HeightDepthLink",
                         "DepthWidthLink",
                         "DistanceGainAttStart",
                         "DistanceGainAttEnd",
                         "DistanceGainAttCurve",
                         "DistanceEqGainAttStart",
                         "DistanceEqGainAttEnd",
                         "DistanceEqGainAttCurve",
                         "DistanceAttLink",
                         "InputChannelConfig",
                         "OutputChannelConfig"};

    // The framework's VST3 wrapper appends its own bypass parameter after ours.
    const auto& parameters = instance->getParameters();
    ASSERT_GE (parameters.size(), 24);
    // Only the first 24 are checked, so the wrapper's bypass after them is not compared.
    for (int i = 0; i < 24; ++i)
    {
        auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameters[i]);
        ASSERT_NE (hosted, nullptr);
        EXPECT_EQ (hosted->getParameterID(), PluginHost::vst3ParameterId (ids[i])) << ids[i];
    }
    // Two default texts, read by string id rather than by position.
    EXPECT_EQ (PluginHost::findParameter (*instance, "OutputChannelConfig")->getCurrentValueAsText(), "Binaural(ZUD)");
    EXPECT_EQ (PluginHost::findParameter (*instance, "MasterGain")->getCurrentValueAsText(), "0.0dB");
}
