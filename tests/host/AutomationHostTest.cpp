#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "engine/CubeCornerGains.h"
#include "support/AllocationCounter.h"
#include "support/PluginHost.h"

#include <array>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

// Automation as a DAW's export sends it: the bundle hosted through VST3, parameters set before
// every block, blocks at full speed, and nobody running the host's message loop in between.

using namespace zozavodi;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int bounceBlocks = 200;
constexpr int rampSamples = 2400; // 50 ms
// The mono output carries the cube's corners summed through the ambisonic W weight.
constexpr double monoWeight = 0.28209479177387814; // 1 / (2 sqrt (pi))

/** What one block's automation sets: parameter id and normalised value. */
using Automation = std::function<std::vector<std::pair<const char*, float>> (int block)>;

float normalisedOffset (double coordinate)
{
    return static_cast<float> ((coordinate + 3.0) / 6.0);
}
double automatedX (int block)
{
    return -1.0 + 2.0 * block / (bounceBlocks - 1);
}

struct Bounce
{
    std::vector<float> output;
};

struct HostedPlugin
{
    HostedPlugin (int inputConfigIndex, const std::vector<std::pair<const char*, float>>& setup)
    {
        instance = PluginHost::createInstance (rate, blockSize);
        if (instance == nullptr)
            return;
        instance->prepareToPlay (rate, blockSize);
        set (ParameterIds::inputChannelConfig, static_cast<float> (inputConfigIndex));
        set (ParameterIds::outputChannelConfig, 0.0f); // Mono
        for (const auto& [id, value] : setup)
            set (id, value);
    }

    ~HostedPlugin()
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    void set (const char* id, float normalised)
    {
        if (auto* parameter = PluginHost::findParameter (*instance, id))
            parameter->setValueNotifyingHost (normalised);
        else
            ADD_FAILURE() << id;
    }

    void fill()
    {
        // Two distinguishable DC sources: a mono input uses only the first.
        juce::FloatVectorOperations::fill (block.getWritePointer (0), 1.0f, blockSize);
        juce::FloatVectorOperations::fill (block.getWritePointer (1), 0.5f, blockSize);
    }

    /** Until the graph is built and the output steady: the bounce then starts from a known state. */
    bool waitUntilSteady()
    {
        float previous = 0.0f;
        for (int attempt = 0; attempt < 1000; ++attempt)
        {
            fill();
            instance->processBlock (block, midi);
            const auto last = block.getSample (0, blockSize - 1);
            if (std::abs (last) > 1.0e-3f && last == previous && block.getSample (0, 0) == last)
                return true;
            previous = last;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
        return false;
    }

    Bounce bounce (const Automation& automation, bool realTimePace)
    {
        Bounce result;
        const auto blockDuration = std::chrono::microseconds (static_cast<int> (1.0e6 * blockSize / rate));
        auto next = std::chrono::steady_clock::now();
        for (int b = 0; b < bounceBlocks; ++b)
        {
            for (const auto& [id, value] : automation (b))
                set (id, value);
            fill();
            instance->processBlock (block, midi);
            result.output.insert (result.output.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            if (realTimePace)
            {
                next += blockDuration;
                std::this_thread::sleep_until (next);
            }
        }
        return result;
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::AudioBuffer<float> block{2, blockSize};
    juce::MidiBuffer midi;
};

/** The documented glide: each corner's gain moves linearly to the block's target over 50 ms,
    starting with the block in which the target changed. */
struct RampModel
{
    std::array<double, 8> current{}, target{}, step{};
    std::array<int, 8> remaining{};

    explicit RampModel (const std::array<double, 8>& start)
        : current (start)
        , target (start)
    {
    }

    void setTargets (const std::array<double, 8>& next)
    {
        for (size_t c = 0; c < 8; ++c)
            if (std::abs (next[c] - target[c]) > 1.0e-9)
            {
                target[c] = next[c];
                remaining[c] = rampSamples;
                step[c] = (target[c] - current[c]) / rampSamples;
            }
    }

    double nextSum()
    {
        double sum = 0.0;
        for (size_t c = 0; c < 8; ++c)
        {
            if (remaining[c] > 0)
                current[c] = --remaining[c] > 0 ? current[c] + step[c] : target[c];
            sum += current[c];
        }
        return sum;
    }
};

std::array<double, 8> cornerGains (const Position3D& p, double distanceGain)
{
    const auto gains =
        computeCubeCornerGains ({static_cast<float> (p.x), static_cast<float> (p.y), static_cast<float> (p.z)});
    std::array<double, 8> result{};
    for (size_t c = 0; c < 8; ++c)
        result[c] = gains[c] * distanceGain;
    return result;
}

void expectBouncesAgree (HostedPlugin& first,
                         HostedPlugin& second,
                         HostedPlugin& realTime,
                         const Automation& automation,
                         const std::vector<std::function<double()>>& modelPerSample)
{
    ASSERT_TRUE (first.waitUntilSteady());
    ASSERT_TRUE (second.waitUntilSteady());
    ASSERT_TRUE (realTime.waitUntilSteady());

    const auto a = first.bounce (automation, false);
    const auto b = second.bounce (automation, false);
    const auto paced = realTime.bounce (automation, true);

    ASSERT_EQ (a.output.size(), static_cast<size_t> (bounceBlocks * blockSize));
    EXPECT_EQ (a.output, b.output) << "two full-speed bounces differ";

    float worst = 0.0f;
    for (size_t i = 0; i < a.output.size(); ++i)
        worst = std::max (worst, std::abs (a.output[i] - paced.output[i]));
    EXPECT_LE (worst, 1.0e-6f) << "the full-speed bounce differs from the real-time one";

    ASSERT_EQ (modelPerSample.size(), 1u);
    for (size_t i = 0; i < a.output.size(); ++i)
    {
        const auto expected = modelPerSample[0]();
        ASSERT_NEAR (a.output[i], expected, 1.0e-4) << "block " << i / blockSize << ", sample " << i % blockSize;
    }
}
} // namespace

TEST (AutomationHost, MonoBounceIsDeterministicAndFollowsTheAutomationWithoutLag)
{
    const Automation automation = [] (int b) {
        return std::vector<std::pair<const char*, float>>{{ParameterIds::x, normalisedOffset (automatedX (b))}};
    };

    HostedPlugin first (0, {}), second (0, {}), realTime (0, {});
    ASSERT_NE (first.instance, nullptr);

    // The source starts at the centre (where the plug-in settled) and follows X block by block.
    RampModel ramp (cornerGains ({}, 1.0));
    int sample = 0;
    const auto model = [&]
    {
        if (sample % blockSize == 0)
        {
            // Within the default distance attenuation's start (1): unity gain and a flat shelf.
            ramp.setTargets (cornerGains ({automatedX (sample / blockSize), 0.0, 0.0}, 1.0));
        }
        ++sample;
        return ramp.nextSum() * monoWeight;
    };

    expectBouncesAgree (first, second, realTime, automation, {model});
}

TEST (AutomationHost, StereoBounceWithYawWidthZAndAttenuationStartIsDeterministicAndModelled)
{
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr float maxStart = 5.1961522f;
    const auto yawAt = [] (int b) { return -pi / 2 + pi * b / (bounceBlocks - 1); };
    const auto widthAt = [] (int b) { return 0.5 + 1.5 * b / (bounceBlocks - 1); };
    const auto zAt = [] (int b) { return 1.5 * std::sin (2.0 * pi * b / bounceBlocks); };
    const auto startAt = [] (int b) { return 0.2 + 1.2 * b / (bounceBlocks - 1); };
    constexpr double gainEnd = 5.7157674; // the default end: 1.1 times the largest start

    const Automation automation = [&] (int b)
    {
        return std::vector<std::pair<const char*, float>>{
            {ParameterIds::yaw, static_cast<float> ((yawAt (b) + pi) / (2.0 * pi))},
            {ParameterIds::width, static_cast<float> (widthAt (b) / 3.0)},
            {ParameterIds::z, normalisedOffset (zAt (b))},
            {ParameterIds::distanceGainAttStart, static_cast<float> (startAt (b) / maxStart)},
        };
    };
    // The shelf stays flat (its start beyond every distance here): DC passes it unchanged.
    const std::vector<std::pair<const char*, float>> setup{{ParameterIds::distanceEqGainAttStart, 1.0f}};

    HostedPlugin first (1, setup), second (1, setup), realTime (1, setup);
    ASSERT_NE (first.instance, nullptr);

    const auto speakers = getSpeakerPositions (ChannelConfigId::stereo);
    ASSERT_EQ (speakers.size(), 2u);
    const double levels[] = {1.0, 0.5};

    // Width scales x; a positive yaw turns the front to the right; Z lifts the group.
    const auto sourceGains = [&] (size_t source, double yaw, double width, double z, double start)
    {
        const auto sx = speakers[source].x * width, sy = speakers[source].y;
        const Position3D p{std::cos (yaw) * sx + std::sin (yaw) * sy, -std::sin (yaw) * sx + std::cos (yaw) * sy, z};
        const auto distance = std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z);
        const auto ratio =
            distance < start ? 1.0 : juce::jlimit (0.0, 1.0, 1.0 - (distance - start) / (gainEnd - start));
        return cornerGains (p, std::sin (ratio * pi / 2));
    };

    std::vector<RampModel> ramps;
    for (size_t s = 0; s < 2; ++s)
        ramps.emplace_back (sourceGains (s, 0.0, 1.0, 0.0, 1.0)); // the defaults it settled at
    int sample = 0;
    const auto model = [&]
    {
        const auto b = sample / blockSize;
        if (sample % blockSize == 0)
            for (size_t s = 0; s < 2; ++s)
                ramps[s].setTargets (sourceGains (s, yawAt (b), widthAt (b), zAt (b), startAt (b)));
        ++sample;
        return (ramps[0].nextSum() * levels[0] + ramps[1].nextSum() * levels[1]) * monoWeight;
    };

    expectBouncesAgree (first, second, realTime, automation, {model});
}

TEST (AutomationHost, EveryAutomatableParameterAutomatedEveryBlockAllocatesNothing)
{
    HostedPlugin plugin (1, {});
    ASSERT_NE (plugin.instance, nullptr);
    ASSERT_TRUE (plugin.waitUntilSteady());

    // Positions, angles, scales, links, gains and the transcoding order: all sixteen but the
    // host's own bypass.
    std::vector<juce::AudioProcessorParameter*> parameters;
    for (auto* parameter : plugin.instance->getParameters())
        if (parameter->isAutomatable() && parameter != plugin.instance->getBypassParameter())
            parameters.push_back (parameter);
    ASSERT_GE (parameters.size(), 12u);

    constexpr int blocks = 1000;
    std::size_t allocations = 0;
    for (int b = 0; b < blocks; ++b)
    {
        plugin.fill();
        const ScopedAllocationCounter counter;
        for (size_t p = 0; p < parameters.size(); ++p)
            parameters[p]->setValueNotifyingHost (
                0.5f + 0.4f * std::sin (0.05f * static_cast<float> (b) + static_cast<float> (p)));
        plugin.instance->processBlock (plugin.block, plugin.midi);
        allocations += counter.getCount();
    }

    // Everything inside the host's calls counts, the framework's wrapper included.
    EXPECT_EQ (allocations, 0u);
}
