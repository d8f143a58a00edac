#pragma once

#include "core/AttenuationCurve.h"
#include "core/ICartesianPositionController.h"
#include "core/IChannelConfigController.h"
#include "core/IParameterValueController.h"
#include "core/IProcessorStateProvider.h"
#include "core/ISphericalPositionController.h"

namespace zozavodi
{
/** Everything the views read and write in the parameter model. Writes clamp the normalised value
    sent to the host to [0, 1]; an id that names no parameter is ignored. */
class IProcessorStateController : public IProcessorStateProvider,
                                  public IParameterValueController,
                                  public ICartesianPositionController,
                                  public IChannelConfigController,
                                  public ISphericalPositionController
{
public:
    ~IProcessorStateController() override = default;

    /** Message thread. A value in the parameter's own units. */
    virtual void setValue (const juce::String& id, float value) = 0;
    /** Message thread. For int parameters; the host is told only when the value changes. */
    virtual void setIntValue (const juce::String& id, int value) = 0;
    /** Message thread. Kept 0.0001 below its end; with "DistanceAttLink" on, sets both starts. */
    virtual void setAttenuationStart (const juce::String& id, float value) = 0;
    /** Message thread. Kept 0.0001 above its start; with "DistanceAttLink" on, sets both ends. */
    virtual void setAttenuationEnd (const juce::String& id, float value) = 0;
    /** Message thread. With "DistanceAttLink" on, sets both curves. */
    virtual void setAttenuationCurve (const juce::String& id, AttenuationCurve curve) = 0;
    /** Message thread. Width, Height and Depth. */
    virtual void beginScaleChangeGesture() = 0;
    /** Message thread. */
    virtual void endScaleChangeGesture() = 0;
    /** Any thread. How many of the three scale links are on. */
    virtual int getNumScaleLinks() = 0;
    /** Message thread. Sets a scale and, through the links, its partners. */
    virtual void setScale (const juce::String& id, float normalisedValue) = 0;
    /** Any thread. Whether the parameter has an effect with the current configurations. */
    virtual bool isParameterActive (const juce::String& id) = 0;
    /** Any thread. */
    virtual bool isPositionXYActive() = 0;
    /** Any thread. */
    virtual bool isPositionYZActive() = 0;
    /** Any thread. */
    virtual bool isPositionXYZActive() = 0;
};
} // namespace zozavodi
