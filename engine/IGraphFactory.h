#pragma once

#include "engine/ChannelConfigPair.h"
#include "engine/GraphInstance.h"

#include <memory>

namespace zozavodi
{
class ApvtsManager;

/** Builds the processing graph for a pair of channel configurations. */
class IGraphFactory
{
public:
    virtual ~IGraphFactory() = default;

    /** Message thread. Null when the graph for this pair cannot be built whole. The graph is not
        prepared here; the rate and block size only set its play configuration. */
    virtual std::unique_ptr<GraphInstance>
    createGraph (ApvtsManager* apvtsManager, ChannelConfigPair channelConfigs, double sampleRate, int blockSize) = 0;
};
} // namespace zozavodi
