#pragma once

#include "engine/ChannelConfigPair.h"

#include <optional>

namespace zozavodi
{
class ApvtsManager;
struct GraphInstance;

/** What the graph updater needs from the top graph. Every operation is called where the updater
    runs: on the message thread, in a preparation, or offline in a processing block. */
class IGraphClient
{
public:
    virtual ~IGraphClient() = default;

    /** Empty while a graph is installed; otherwise the pair the parameters name now. */
    virtual std::optional<ChannelConfigPair> getRequiredGraphConfig() = 0;
    /** Installs a graph while none is installed. The caller keeps ownership. */
    virtual void setGraph (GraphInstance* graph) = 0;
    /** As stored by the last prepareToPlay; 0 and 0 before the first. */
    virtual void getSampleRateAndBlockSize (double& sampleRate, int& blockSize) = 0;
    virtual ApvtsManager* getApvtsManager() = 0;
};
} // namespace zozavodi
