#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** Writes host parameters by string id. An id that names no parameter is ignored. */
class IParameterValueController
{
public:
    virtual ~IParameterValueController() = default;

    /** Message thread. */
    virtual void beginChangeGesture (const juce::String& id) = 0;
    /** Message thread. */
    virtual void endChangeGesture (const juce::String& id) = 0;
    /** Message thread. The value is clamped to [0, 1] before the host sees it. */
    virtual void setValueNotifyingHost (const juce::String& id, float normalisedValue) = 0;
    /** Message thread. */
    virtual void setBoolValue (const juce::String& id, bool value) = 0;
};
} // namespace zozavodi
