#include "ui/ScriptNativeFunctions.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    // The script may pass fewer arguments than a function reads; those read as undefined.
    juce::var argumentAt (const juce::var::NativeFunctionArgs& args, int index)
    {
        if (args.arguments != nullptr && index >= 0 && index < args.numArguments)
            return args.arguments[index];
        return juce::var::undefined();
    }

    juce::String idArgument (const juce::var::NativeFunctionArgs& args)
    {
        const auto id = argumentAt (args, 0);
        // The text form of undefined ("undefined") would be looked up like a real id.
        return id.isUndefined() || id.isVoid() ? juce::String() : id.toString();
    }

    // Only numbers (and booleans, which the script treats as 0 and 1) are values. Undefined,
    // text and objects would convert to 0 and silently move the parameter to its start.
    bool numericArgument (const juce::var& value, double& result)
    {
        if (! (value.isInt() || value.isInt64() || value.isDouble() || value.isBool()))
            return false;

        result = static_cast<double> (value);
        return std::isfinite (result);
    }
} // namespace

const std::array<const char*, 4> ScriptNativeFunctions::functionNames{
    "beginParameterChangeGesture",
    "setParameterValueNotifyingHost",
    "endParameterChangeGesture",
    "getParameterValue",
};

ScriptNativeFunctions::ScriptNativeFunctions (IParameterValueController& controllerToUse, ParameterLookup lookup)
    : controller (controllerToUse)
    , findParameter (std::move (lookup))
{
    jassert (findParameter != nullptr);
}

juce::var ScriptNativeFunctions::beginParameterChangeGesture (const juce::var::NativeFunctionArgs& args)
{
    if (const auto id = idArgument (args); id.isNotEmpty())
        controller.beginChangeGesture (id);
    return juce::var::undefined();
}

juce::var ScriptNativeFunctions::setParameterValueNotifyingHost (const juce::var::NativeFunctionArgs& args)
{
    const auto id = idArgument (args);
    double value = 0.0;
    if (id.isNotEmpty() && numericArgument (argumentAt (args, 1), value))
        // Clamped before narrowing, so a huge double cannot become an infinite float.
        controller.setValueNotifyingHost (id, static_cast<float> (juce::jlimit (0.0, 1.0, value)));
    return juce::var::undefined();
}

juce::var ScriptNativeFunctions::endParameterChangeGesture (const juce::var::NativeFunctionArgs& args)
{
    if (const auto id = idArgument (args); id.isNotEmpty())
        controller.endChangeGesture (id);
    return juce::var::undefined();
}

juce::var ScriptNativeFunctions::getParameterValue (const juce::var::NativeFunctionArgs& args)
{
    auto* object = new juce::DynamicObject();
    const juce::var result (object);

    const auto id = idArgument (args);
    if (id.isEmpty())
        return result;

    if (const auto* parameter = findParameter (id))
    {
        object->setProperty ("id", parameter->getName (100));
        object->setProperty ("defaultValue", static_cast<double> (parameter->getDefaultValue()));
        object->setProperty ("currentValue", static_cast<double> (parameter->getValue()));
        object->setProperty ("stringValue", parameter->getCurrentValueAsText());
    }
    return result;
}
} // namespace zozavodi
