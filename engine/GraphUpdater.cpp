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

void GraphUpdater::update()
{
    const juce::ScopedLock lock (buildLock);

    const auto required = client.getRequiredGraphConfig();
    if (! required.has_value() || required == failedConfigs)
        return;

    // Nothing is installed, so the audio thread has let go of the graph kept here.
    graphInstance.reset();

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
