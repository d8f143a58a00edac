#pragma once

#include "engine/ChannelConfigPair.h"
#include "engine/GraphInstance.h"
#include "engine/IGraphFactory.h"

#include <juce_events/juce_events.h>
#include <memory>
#include <optional>
#include <vector>

namespace zozavodi
{
class IGraphClient;

/** Builds and installs a processing graph whenever the top graph has none, on a 50 ms timer on the
    message thread, or at once when the host prepares the top graph without one. It is the only
    owner of a built graph. */
class GraphUpdater : public juce::Timer
{
public:
    static constexpr int intervalMs = 50;

    /** Any thread; the timer ticks on the message thread from here on. */
    GraphUpdater (IGraphClient& client, std::unique_ptr<IGraphFactory> factory);
    /** Message thread (or with the message manager locked). */
    ~GraphUpdater() override;

    /** Message thread: deletes the graph the audio thread let go of and builds the next one. */
    void timerCallback() override;

    /** The same work as a tick, done now: on the host's thread during preparation, so that the
        first block after it already has its graph, or on the processing thread while it processes
        offline, so that no block waits for a tick. */
    void buildNow();

    const GraphInstance* getGraphInstance() const noexcept { return graphInstance.get(); }

private:
    void update();
    void retire (std::unique_ptr<GraphInstance> graph);

    // Serialises the timer's work with buildNow.
    juce::CriticalSection buildLock;
    IGraphClient& client;
    std::unique_ptr<IGraphFactory> factory;
    std::unique_ptr<GraphInstance> graphInstance;
    // Graphs let go of off the message thread, deleted by the next tick.
    std::vector<std::unique_ptr<GraphInstance>> retiredGraphs;
    // A pair whose graph could not be built: not retried every tick, only once the pair changes.
    std::optional<ChannelConfigPair> failedConfigs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphUpdater)
};
} // namespace zozavodi
