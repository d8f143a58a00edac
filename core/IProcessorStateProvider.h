#pragma once

#include "core/DistanceMode.h"
#include "core/ICartesianPositionProvider.h"
#include "core/ICurrentChannelConfigProvider.h"
#include "core/IParameterValueProvider.h"
#include "core/ISourceGroupPositionListProvider.h"
#include "core/ISphericalPositionProvider.h"
#include "core/SourceAttenuation.h"

#include <vector>

namespace zozavodi
{
/** Everything the engine and the views read from the parameter model. */
class IProcessorStateProvider : public IParameterValueProvider,
                                public ICartesianPositionProvider,
                                public ICurrentChannelConfigProvider,
                                public ISphericalPositionProvider,
                                public ISourceGroupPositionListProvider
{
public:
    ~IProcessorStateProvider() override = default;

    /** Any thread; the slots live as long as the provider. Slot i belongs to source i. */
    virtual std::vector<SourceAttenuation>& getSourceAttenuations() = 0;
    /** Message thread. The linear distance gain at a position. */
    virtual float getGainAttenuationAt (const Position3D& position) = 0;
    /** Message thread. The shelf gain factor at a position, without the filter's floor. */
    virtual float getEqAttenuationAt (const Position3D& position) = 0;
    /** Any thread. */
    virtual DistanceMode getGainAttenuationDistanceMode() = 0;
    /** Any thread. */
    virtual DistanceMode getEqAttenuationDistanceMode() = 0;
};
} // namespace zozavodi
