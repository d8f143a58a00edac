#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** Reads host parameters by string id. An id that names no parameter reads as 0, false or "". */
class IParameterValueProvider
{
public:
    virtual ~IParameterValueProvider() = default;

    /** Any thread. The value in the parameter's own units (a choice gives its index, a bool 0 or 1). */
    virtual float getValue (const juce::String& id) = 0;
    /** Any thread. */
    virtual int getIntValue (const juce::String& id) = 0;
    /** Any thread. */
    virtual float getNormalisedValue (const juce::String& id) = 0;
    /** Any thread; formats floats, so the audio thread reads only choices with it. */
    virtual juce::String getValueText (const juce::String& id) = 0;
    /** Any thread. The normalised default. */
    virtual float getDefaultValue (const juce::String& id) = 0;
    /** Any thread. */
    virtual bool getBoolValue (const juce::String& id) = 0;

    /** Message thread. The listener is called on whichever thread sets the value. */
    virtual void addParameterListener (const juce::String& id,
                                       juce::AudioProcessorValueTreeState::Listener* listener) = 0;
    /** Message thread. */
    virtual void removeParameterListener (const juce::String& id,
                                          juce::AudioProcessorValueTreeState::Listener* listener) = 0;
};
} // namespace zozavodi
