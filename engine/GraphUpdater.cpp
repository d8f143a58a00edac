#include "engine/GraphUpdater.h"

#include "engine/IGraphClient.h"

namespace zozavodi
{
GraphUpdater::GraphUpdater (IGraphClient& graphClient, std::unique_ptr<IGraphFactory> graphFactory)
    : client (graphClient)
    , factory (std::move (graphFactory))
{
    startTimer (intervalMs);
}

GraphUpdater::~GraphUpdater()
{
    stopTimer();
    retiredGraphs.clear();
    graphInstance.reset();
    factory.reset();
}

void GraphUpdater::timerCallback()
{
    update();
}

void GraphUpdater::buildNow()
{
    update();
}

void GraphUpdater::retire (std::unique_ptr<GraphInstance> graph)
{
    if (graph == nullptr)
        return;

    // A graph delivers its change messages on the message thread; deleting it on another thread
    // could pull it from under a delivery in progress, so the next tick deletes it there.
    if (juce::MessageManager::existsAndIsCurrentThread())
        graph.reset();
    else
        retiredGraphs.push_back (std::move (graph));
}

void GraphUpdater::update()
{
    const juce::ScopedLock lock (buildLock);

    if (juce::MessageManager::existsAndIsCurrentThread())
        retiredGraphs.clear();

    const auto required = client.getRequiredGraphConfig();
    if (! required.has_value() || required == failedConfigs)
        return;

    // Nothing is installed, so the audio thread has let go of the graph kept here.
    retire (std::move (graphInstance));

    double sampleRate = 0.0;
    int blockSize = 0;
    client.getSampleRateAndBlockSize (sampleRate, blockSize);

    graphInstance = factory->createGraph (client.getApvtsManager(), *required, sampleRate, blockSize);
    if (graphInstance == nullptr)
    {
        failedConfigs = required;
        return;
    }

    failedConfigs.reset();
    client.setGraph (graphInstance.get());
}
} // namespace zozavodi
