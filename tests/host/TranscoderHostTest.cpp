/*
 * Checks what the plug-in outputs through the host helper when it is given DC input and different
 * parameter settings. HostedTranscoder owns one instance from construction, where it is prepared
 * for offline use, to destruction, where it is released. A test calls the set helpers first, then
 * settle or process. process counts heap allocations inside processBlock and counts the blocks it
 * runs. The order-change test resets both counters before the blocks it checks.
 */
#include "core/ParameterIds.h"
#include "support/AllocationCounter.h"
#include "support/PluginHost.h"

#include <cmath>
#include <gtest/gtest.h>

// Mono and stereo output as a DAW meets them: the bundle loaded through VST3 hosting, DC input,
// the panner feeding the transcoder. Levels are read once the graph is built and every ramp has
// settled.

namespace
{
using namespace zozavodi;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
// Absolute tolerance for each settled level and for each ramp sample.
constexpr float tolerance = 1.0e-5f;

struct Levels
{
    // The last sample of output channels 0 and 1 in one block.
    float left, right;
};

struct HostedTranscoder
{
    HostedTranscoder()
    {
        // This can return null, and every test asserts on that before it uses the instance.
        instance = PluginHost::createInstance (rate, blockSize);
        if (instance != nullptr)
        {
            // Offline, each graph is built within the block that needs it: nothing waits for the
            // plug-in's message thread.
            instance->setNonRealtime (true);
            // Prepared once, so every process call runs against a single preparation.
            instance->prepareToPlay (rate, blockSize);
        }
    }

    ~HostedTranscoder()
    {
        // Only an instance that was created is released.
        if (instance != nullptr)
            instance->releaseResources();
    }

    void set (const char* id, float normalised)
    {
        // A failed ASSERT_NE returns from set only, not from the calling test, and it reports the
        // parameter id.
        auto* parameter = PluginHost::findParameter (*instance, id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (normalised);
    }

    void setInput (bool stereo) { set (ParameterIds::inputChannelConfig, stereo ? 1.0f : 0.0f); }
    // Stereo output is sent as the normalised value 0.5, not 1.
    void setOutput (bool stereo) { set (ParameterIds::outputChannelConfig, stereo ? 0.5f : 0.0f); }
    // Maps x from -3..3 onto 0..1. For example, x = 1 gives 4/6 ≈ 0.667 and x = 0 gives 0.5.
    void setX (float x) { set (ParameterIds::x, (x + 3.0f) / 6.0f); }
    // Maps order 1..7 onto 0..1. For example, order 3 gives 2/6 ≈ 0.333.
    void setOrder (int order) { set (ParameterIds::transcodingOrder, static_cast<float> (order - 1) / 6.0f); }

    /** One block of DC on the fed input channels. */
    const juce::AudioBuffer<float>& process()
    {
        // The buffer is refilled before every call because processBlock overwrites it in place.
        // Channel 0 always gets 1.0, and channel 1 gets 1.0 only while feedRight is set.
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (block.getWritePointer (c), c == 0 || feedRight ? 1.0f : 0.0f, blockSize);
        {
            // The counter's scope covers processBlock alone, so the filling and bookkeeping around
            // it are not counted.
            const ScopedAllocationCounter counter;
            instance->processBlock (block, midi);
            allocations += counter.getCount();
        }
        ++blocks;
        return block;
    }

    /** Blocks until both outputs are constant within and across blocks and not silent. */
    Levels settle()
    {
        // Starting at -1 means the first block can never count as the same as the one before.
        Levels previous{-1.0f, -1.0f};
        int steadyBlocks = 0;
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            const auto& out = process();
            const Levels now{out.getSample (0, blockSize - 1), out.getSample (1, blockSize - 1)};
            // Within one block, the first and last samples must agree.
            const auto flat = std::abs (out.getSample (0, 0) - now.left) < 1.0e-7f &&
                              std::abs (out.getSample (1, 0) - now.right) < 1.0e-7f;
            const auto same =
                std::abs (now.left - previous.left) < 1.0e-7f && std::abs (now.right - previous.right) < 1.0e-7f;
            // Any miss resets the run to zero. An output where both channels are below 1e-3 never
            // counts, so a silent graph cannot pass as settled.
            steadyBlocks =
                flat && same && std::max (std::abs (now.left), std::abs (now.right)) > 1.0e-3f ? steadyBlocks + 1 : 0;
            // Twenty blocks in a row are at least 5120 samples of constant output.
            if (steadyBlocks == 20)
                return now;
            previous = now;
        }
        // This runs after 1000 blocks without settling. The test then gets the last levels it
        // read.
        ADD_FAILURE() << "the output never settled";
        return previous;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> block{2, blockSize};
    juce::MidiBuffer midi;
    bool feedRight = true;
    // The allocations summed over all process calls since the last reset.
    std::size_t allocations = 0;
    int blocks = 0;
};
} // namespace

TEST (TranscoderHost, MonoSourceToStereoAndMonoOutput)
{
    struct Case
    {
        const char* what;
        bool stereoOutput;
        float x;
        Levels expected;
    };
    const Case cases[] = {
        {"stereo, centre", true, 0.0f, {0.398942f, 0.398942f}},
        {"stereo, X = 1", true, 1.0f, {0.0f, 0.564190f}},
        {"stereo, X = 0.5", true, 0.5f, {0.059256f, 0.561069f}},
        {"mono, centre", false, 0.0f, {0.797885f, 0.0f}},
        {"mono, X = 1", false, 1.0f, {0.564190f, 0.0f}},
    };

    for (const auto& c : cases)
    {
        HostedTranscoder host;
        ASSERT_NE (host.instance, nullptr);
        host.setInput (false);
        host.setOutput (c.stereoOutput);
        host.setX (c.x);
        const auto levels = host.settle();
        // At X = 1 on stereo output, left is expected to be near zero. It is checked with an
        // absolute bound of 1e-4 instead of the usual tolerance.
        if (c.x == 1.0f && c.stereoOutput)
            EXPECT_LT (std::abs (levels.left), 1.0e-4f) << c.what;
        else
            EXPECT_NEAR (levels.left, c.expected.left, tolerance) << c.what;
        // For mono output only the left channel is compared.
        if (c.stereoOutput)
            EXPECT_NEAR (levels.right, c.expected.right, tolerance) << c.what;
    }
}

TEST (TranscoderHost, StereoSourceWithOnlyItsLeftChannelFed)
{
    HostedTranscoder host;
    ASSERT_NE (host.instance, nullptr);
    host.setInput (true);
    host.setOutput (true);
    // The input is stereo but only its left channel carries DC, and the right input is 0.
    host.feedRight = false;
    const auto levels = host.settle();
    EXPECT_NEAR (levels.left, 0.377164f, tolerance);
    EXPECT_NEAR (levels.right, 0.130010f, tolerance);
}

TEST (TranscoderHost, DensityLowersTheCentreLevel)
{
    HostedTranscoder host;
    ASSERT_NE (host.instance, nullptr);
    host.setInput (false);
    host.setOutput (true);
    host.set (ParameterIds::wChannelGain, 0.0f); // -3 dB
    const auto levels = host.settle();
    EXPECT_NEAR (levels.left, 0.282429f, tolerance);
    EXPECT_NEAR (levels.right, 0.282429f, tolerance);
}

TEST (TranscoderHost, OrderChangeRampsOneBlockDownAndOneUpToTheSameLevel)
{
    HostedTranscoder host;
    ASSERT_NE (host.instance, nullptr);
    host.setInput (false);
    host.setOutput (true);
    host.setX (0.5f);
    const auto before = host.settle();

    // The counters are reset so that the closing check covers only the blocks after the order
    // change.
    host.allocations = 0;
    host.blocks = 0;
    host.setOrder (3);

    // Checks one block against the settled levels scaled by a linear gain, with sample i at start
    // + (end - start)·i/256. For example, in the fade-out, sample 128 is at half gain and sample
    // 255 is at 1/256.
    const auto expectRamp = [&] (float startGain, float endGain, const char* what)
    {
        const auto& out = host.process();
        for (int i = 0; i < blockSize; ++i)
        {
            const auto gain = startGain + (endGain - startGain) * static_cast<float> (i) / blockSize;
            ASSERT_NEAR (out.getSample (0, i), before.left * gain, tolerance) << what << ", sample " << i;
            ASSERT_NEAR (out.getSample (1, i), before.right * gain, tolerance) << what << ", sample " << i;
        }
    };
    expectRamp (1.0f, 0.0f, "fade-out");
    expectRamp (0.0f, 1.0f, "fade-in");
    // The third block at full gain confirms that the new order lands on the same levels as before.
    expectRamp (1.0f, 1.0f, "after the fade");

    // No heap allocation is allowed in the fade-out, the fade-in or the block after them.
    EXPECT_EQ (host.allocations, 0u) << "over " << host.blocks << " blocks";
}
