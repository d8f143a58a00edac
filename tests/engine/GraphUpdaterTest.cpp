/*
 * Tests a GraphUpdater by calling timerCallback directly, with a fake client and a factory that
 * records each call. FakeClient asks for a graph only while nothing is installed and reports a
 * fixed rate and block size, so the tests can see whether the updater passes them through
 * unchanged. RecordingFactory logs every createGraph call and returns null for one refused pair.
 * The probe node inside each built graph counts destructions, which shows when the updater deletes
 * a graph.
 */
#include "engine/GraphUpdater.h"

#include "EngineTestSupport.h"
#include "engine/IGraphClient.h"

#include <gtest/gtest.h>

using namespace enginetest;
using zozavodi::ChannelConfigPair;
using zozavodi::GraphInstance;
using zozavodi::GraphUpdater;

namespace
{
/** A top graph reduced to what the updater asks of it. */
struct FakeClient : zozavodi::IGraphClient
{
    std::optional<ChannelConfigPair> getRequiredGraphConfig() override
    {
        // Returning nullopt while a graph is installed is what turns a tick into a no-op; the
        // tests clear installed to act as the audio thread letting go.
        if (installed != nullptr)
            return std::nullopt;
        return pair;
    }
    void setGraph (GraphInstance* graph) override
    {
        installed = graph;
        ++installs;
    }
    void getSampleRateAndBlockSize (double& rate, int& size) override
    {
        // Unusual values, so the first test can tell that these exact numbers reached the factory.
        rate = 44100.0;
        size = 333;
    }
    zozavodi::ApvtsManager* getApvtsManager() override { return manager; }

    ChannelConfigPair pair{2, 4};
    GraphInstance* installed = nullptr;
    int installs = 0;
    // The tests only compare this pointer with the one the factory receives.
    zozavodi::ApvtsManager* manager = reinterpret_cast<zozavodi::ApvtsManager*> (0x1234);
};

struct Request
{
    zozavodi::ApvtsManager* manager;
    ChannelConfigPair pair;
    double rate;
    int size;
};

/** Records each request; builds an empty graph with a probe node, or nothing for refused pairs. */
struct RecordingFactory : zozavodi::IGraphFactory
{
    RecordingFactory (std::vector<Request>& r, NodeProbe& p)
        : requests (r)
        , probe (p)
    {
    }

    std::unique_ptr<GraphInstance>
    createGraph (zozavodi::ApvtsManager* manager, ChannelConfigPair pair, double rate, int size) override
    {
        // Logged before the refusal check, so a refused pair still counts and shows whether it was
        // retried.
        requests.push_back ({manager, pair, rate, size});
        if (pair == refused)
            return nullptr;
        auto instance = std::make_unique<GraphInstance>();
        instance->channelConfigs = pair;
        instance->graph.addNode (std::make_unique<ProbeProcessor> (&probe));
        return instance;
    }

    std::vector<Request>& requests;
    NodeProbe& probe;
    // {99, 99} by default, so no pair a test uses is refused unless the test sets this.
    ChannelConfigPair refused{99, 99};
};
} // namespace

TEST (GraphUpdater, BuildsAndInstallsOnlyWhileNothingIsInstalled)
{
    FakeClient client;
    std::vector<Request> requests;
    NodeProbe probe;
    GraphUpdater updater (client, std::make_unique<RecordingFactory> (requests, probe));

    updater.timerCallback();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].manager, client.manager);
    EXPECT_EQ (requests[0].pair, (ChannelConfigPair{2, 4}));
    EXPECT_EQ (requests[0].rate, 44100.0);
    EXPECT_EQ (requests[0].size, 333);
    EXPECT_EQ (client.installed, updater.getGraphInstance());
    EXPECT_EQ (client.installed->channelConfigs, (ChannelConfigPair{2, 4}));

    // Installed: a tick does nothing at all.
    updater.timerCallback();
    EXPECT_EQ (requests.size(), 1u);
    EXPECT_EQ (client.installs, 1);
    EXPECT_EQ (probe.destroyed.load(), 0);

    // The audio thread lets go; the next tick deletes the old graph before building the new one.
    client.installed = nullptr;
    client.pair = {3, 3};
    updater.timerCallback();
    EXPECT_EQ (probe.destroyed.load(), 1);
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].pair, (ChannelConfigPair{3, 3}));
    EXPECT_EQ (client.installs, 2);
}

TEST (GraphUpdater, AnUnbuildablePairStaysSilentAndIsNotRetriedUntilThePairChanges)
{
    FakeClient client;
    std::vector<Request> requests;
    NodeProbe probe;
    auto factory = std::make_unique<RecordingFactory> (requests, probe);
    factory->refused = {2, 4};
    GraphUpdater updater (client, std::move (factory));

    for (int i = 0; i < 5; ++i)
        updater.timerCallback();
    // Five ticks but one request: after a failed build, the same pair is not tried again.
    EXPECT_EQ (requests.size(), 1u);
    EXPECT_EQ (client.installs, 0);
    EXPECT_EQ (updater.getGraphInstance(), nullptr);

    client.pair = {3, 4};
    updater.timerCallback();
    EXPECT_EQ (requests.size(), 2u);
    EXPECT_EQ (client.installs, 1);
}

TEST (GraphUpdater, TicksOnItsOwnAndDeletesItsGraphWhenDestroyed)
{
    FakeClient client;
    std::vector<Request> requests;
    NodeProbe probe;
    {
        GraphUpdater updater (client, std::make_unique<RecordingFactory> (requests, probe));
        EXPECT_TRUE (updater.isTimerRunning());
        // A JUCE timer interval in milliseconds, so the test expects a tick every 50 ms.
        EXPECT_EQ (updater.getTimerInterval(), 50);
        ASSERT_TRUE (pumpUntil ([&] { return client.installs == 1; }));
    }
    // Leaving the scope destroyed the updater, and with it the installed graph's probe node.
    EXPECT_EQ (probe.destroyed.load(), 1);
}
