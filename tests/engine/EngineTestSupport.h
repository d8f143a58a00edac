#pragma once

#include "core/ApvtsManager.h"
#include "engine/GainProcessor.h"
#include "engine/GraphFactory.h"
#include "engine/GraphInstance.h"
#include "engine/MainProcessorGraph.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"

#include <atomic>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace enginetest
{
/** Sets a parameter in its own units (a choice by index), as a host or an editor would. */
inline void setParameter (juce::AudioProcessor& processor, const juce::String& id, float value)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
            {
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
                return;
            }
    ADD_FAILURE() << "no parameter " << id;
}

inline bool waitForGraph (zozavodi::MainProcessorGraph& top, int timeoutMs = 3000)
{
    return pumpUntil ([&top] { return ! top.getRequiredGraphConfig().has_value(); }, timeoutMs);
}

/** Watches one graph's node from the outside: whether it was ever processed while being prepared,
    whether it ran at a rate other than the one the host asked for, and when it was destroyed. */
struct NodeProbe
{
    std::atomic<int> preparing{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> staleBlocks{0};
    std::atomic<int> prepares{0};
    std::atomic<int> resets{0};
    std::atomic<int> destroyed{0};
    std::atomic<double> expectedSampleRate{0.0};
};

class ProbeProcessor : public zozavodi::ProcessorBase
{
public:
    explicit ProbeProcessor (NodeProbe* p)
        : probe (p)
    {
    }
    ~ProbeProcessor() override
    {
        if (probe != nullptr)
            ++probe->destroyed;
    }

    void prepareToPlay (double, int) override
    {
        if (probe == nullptr)
            return;
        ++probe->preparing;
        ++probe->prepares;
        juce::Thread::yield();
        --probe->preparing;
    }

    void reset() override
    {
        if (probe != nullptr)
            ++probe->resets;
    }

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override
    {
        if (probe == nullptr)
            return;
        if (probe->preparing.load() != 0)
            ++probe->overlaps;
        // Only the audio thread's blocks count; the message thread's own silent block before a
        // graph is published races the host thread's change of rate in this test, not in a host.
        const auto expected = probe->expectedSampleRate.load();
        if (expected > 0.0 && ! juce::MessageManager::existsAndIsCurrentThread() &&
            ! juce::approximatelyEqual (getSampleRate(), expected))
            ++probe->staleBlocks;
    }
    using ProcessorBase::processBlock;

private:
    NodeProbe* probe;
};

/** Builds input -> probe -> [gain] -> output, two channels wide, for whatever pair it is asked:
    a graph whose output is its input, so the top graph's own fades and gain can be read off it. */
class IdentityGraphFactory : public zozavodi::IGraphFactory
{
public:
    struct Options
    {
        bool withGain = true;
        NodeProbe* probe = nullptr;
    };

    IdentityGraphFactory (Options o, std::atomic<int>* callCounter = nullptr)
        : options (o)
        , calls (callCounter)
    {
    }

    std::unique_ptr<zozavodi::GraphInstance> createGraph (zozavodi::ApvtsManager*,
                                                          zozavodi::ChannelConfigPair configs,
                                                          double sampleRate,
                                                          int blockSize) override
    {
        using zozavodi::GraphFactory;
        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        if (calls != nullptr)
            ++*calls;

        auto instance = std::make_unique<zozavodi::GraphInstance>();
        instance->channelConfigs = configs;
        auto& graph = instance->graph;
        graph.enableAllBuses();
        graph.setPlayConfigDetails (2, 2, sampleRate, blockSize);

        std::vector<juce::AudioProcessorGraph::Node*> chain;
        chain.push_back (graph.addNode (std::make_unique<IO> (IO::audioInputNode)).get());
        chain.push_back (GraphFactory::addProcessorWithLayout (
            graph, std::make_unique<ProbeProcessor> (options.probe), GraphFactory::makeBusesLayout (2, 2)));
        if (options.withGain)
        {
            auto gain = std::make_unique<zozavodi::GainProcessor>();
            instance->gain = gain.get();
            chain.push_back (
                GraphFactory::addProcessorWithLayout (graph, std::move (gain), GraphFactory::makeBusesLayout (2, 2)));
        }
        chain.push_back (graph.addNode (std::make_unique<IO> (IO::audioOutputNode)).get());
        GraphFactory::connectChain (graph, chain);
        return instance;
    }

private:
    Options options;
    std::atomic<int>* calls;
};

/** The gain a fade has reached after `samples` samples, from the floor up (or from `startDb`
    down), in closed form: 48 dB over 50 ms. */
inline double fadeInLevelDb (double startDb, double sampleRate, double samples)
{
    return std::min (0.0, startDb + 48.0 * samples / (0.05 * sampleRate));
}

inline double fadeOutLevelDb (double startDb, double sampleRate, double samples)
{
    return std::max (-48.0, startDb - 48.0 * samples / (0.05 * sampleRate));
}

inline double dbToGain (double db)
{
    return std::pow (10.0, db / 20.0);
}

inline void fill (juce::AudioBuffer<float>& buffer, float value)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
}
} // namespace enginetest
