#pragma once

#include "core/IParameterValueController.h"

#include <array>
#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** The four functions the script user interface calls on the native side to edit and read host
    parameters. Every call has a defined result for any argument list: an id that names no
    parameter, a missing argument or a value that is not a finite number changes nothing. */
class ScriptNativeFunctions
{
public:
    /** Finds a parameter by its string id; null when there is none. */
    using ParameterLookup = std::function<juce::RangedAudioParameter*(const juce::String& id)>;

    /** The global names the functions are registered under, in registration order. */
    static const std::array<const char*, 4> functionNames;

    /** Writes go through the controller, which clamps what the host sees; reads go through the
        lookup, because the script is shown the parameter's name and value text. */
    ScriptNativeFunctions (IParameterValueController& controller, ParameterLookup findParameter);

    /** Message thread. (paramId) -> undefined. */
    juce::var beginParameterChangeGesture (const juce::var::NativeFunctionArgs& args);
    /** Message thread. (paramId, normalisedValue) -> undefined; the value is clamped to [0, 1]. */
    juce::var setParameterValueNotifyingHost (const juce::var::NativeFunctionArgs& args);
    /** Message thread. (paramId) -> undefined. */
    juce::var endParameterChangeGesture (const juce::var::NativeFunctionArgs& args);
    /** Message thread. (paramId) -> { id, defaultValue, currentValue, stringValue }, where "id"
        holds the parameter's name; {} for an id that names no parameter. */
    juce::var getParameterValue (const juce::var::NativeFunctionArgs& args);

private:
    IParameterValueController& controller;
    ParameterLookup findParameter;

    JUCE_DECLARE_NON_COPYABLE (ScriptNativeFunctions)
};
} // namespace zozavodi
