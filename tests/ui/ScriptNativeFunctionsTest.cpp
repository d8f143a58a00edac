/*
 * Tests the native functions that the script calls to move and read plugin parameters. A fixture
 * owns a processor, hands its parameter manager and an id lookup to ScriptNativeFunctions, and
 * calls any function through a member pointer with a list of argument values. The tests check the
 * gesture and set calls as the host sees them, and the clamping to the 0 to 1 range. They also
 * check that non-numeric values and unknown ids are ignored, the object that getParameterValue
 * returns, and the order of the function names.
 */
#include "ui/ScriptNativeFunctions.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/ParameterEventLog.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <limits>
#include <vector>

using namespace zozavodi;

namespace
{
using Kind = test::ParameterEventLog::Kind;
using Entry = test::ParameterEventLog::Entry;

using NativeFunction = juce::var (ScriptNativeFunctions::*) (const juce::var::NativeFunctionArgs&);

struct ScriptNativeFunctionsFixture : ::testing::Test
{
    DodarirAudioProcessor processor;
    ApvtsManager& manager = *processor.getApvtsManager();
    // Members are initialised in declaration order, so processor and manager exist before
    // functions captures them; reordering these fields would hand functions a dangling manager.
    ScriptNativeFunctions functions{manager, [this] (const juce::String& id) { return manager.getParameter (id); }};

    juce::var call (NativeFunction function, std::initializer_list<juce::var> arguments)
    {
        const std::vector<juce::var> list (arguments);
        // No this object is passed. An empty list passes a null pointer with a count of zero. The
        // vector must outlive the call, because the arguments only point into it.
        const juce::var::NativeFunctionArgs args (
            {}, list.empty() ? nullptr : list.data(), static_cast<int> (list.size()));
        return (functions.*function) (args);
    }

    int indexOf (const char* id) { return manager.getParameter (id)->getParameterIndex(); }
    float normalised (const char* id) { return manager.getParameter (id)->getValue(); }
};

juce::var objectArgument()
{
    // The var takes shared ownership of the new object and frees it when the last var holding it
    // goes away.
    auto* object = new juce::DynamicObject();
    object->setProperty ("id", ParameterIds::width);
    return juce::var (object);
}

int numProperties (const juce::var& object)
{
    // Gives -1 for a non-object, so that case is told apart from an object with no properties.
    return object.getDynamicObject() != nullptr ? object.getDynamicObject()->getProperties().size() : -1;
}
} // namespace

TEST_F (ScriptNativeFunctionsFixture, BeginSetEndReachTheHostAsOneGesture)
{
    test::ParameterEventLog host (processor);
    const int width = indexOf (ParameterIds::width);

    EXPECT_TRUE (call (&ScriptNativeFunctions::beginParameterChangeGesture, {ParameterIds::width}).isUndefined());
    EXPECT_TRUE (
        call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::width, 0.5}).isUndefined());
    EXPECT_TRUE (
        call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::width, 0.75}).isUndefined());
    EXPECT_TRUE (call (&ScriptNativeFunctions::endParameterChangeGesture, {ParameterIds::width}).isUndefined());

    const std::vector<Entry> expected{
        {Kind::begin, width, 0.0f}, {Kind::set, width, 0.5f}, {Kind::set, width, 0.75f}, {Kind::end, width, 0.0f}};
    EXPECT_EQ (host.entries, expected);
    // getValue gives the plain value, which for the width parameter at normalised 0.75 is 2.25.
    EXPECT_FLOAT_EQ (manager.getValue (ParameterIds::width), 2.25f);
}

TEST_F (ScriptNativeFunctionsFixture, ValuesAreClampedToTheNormalisedRange)
{
    struct Case
    {
        juce::var value;
        float expected;
    };
    // Out-of-range and non-double numbers are clamped into 0 to 1; true counts as 1 and a negative
    // 64-bit integer as 0.
    const Case cases[]{
        {1.5, 1.0f},
        {-0.25, 0.0f},
        {0.25, 0.25f},
        {1, 1.0f},
        {0, 0.0f},
        {1.0e300, 1.0f},
        {-1.0e300, 0.0f},
        {true, 1.0f},
        {juce::int64 (-7), 0.0f},
    };

    const int masterGain = indexOf (ParameterIds::masterGain);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString().toStdString());
        // A fresh log per case, so each case must produce exactly one set entry.
        test::ParameterEventLog host (processor);
        call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::masterGain, c.value});

        const std::vector<Entry> expected{{Kind::set, masterGain, c.expected}};
        EXPECT_EQ (host.entries, expected);
        EXPECT_FLOAT_EQ (normalised (ParameterIds::masterGain), c.expected);
    }
}

TEST_F (ScriptNativeFunctionsFixture, ValuesThatAreNotFiniteNumbersAreIgnored)
{
    // A known starting value, so ignored calls can be seen to leave it at 0.25.
    call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::masterGain, 0.25});

    // NaN, infinities, undefined, void, a numeric string and an object must each leave the
    // parameter and the host untouched. Strings are not parsed as numbers.
    const std::vector<juce::var> values{std::numeric_limits<double>::quiet_NaN(),
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        juce::var::undefined(),
                                        juce::var(),
                                        "0.5",
                                        objectArgument()};
    for (const auto& value : values)
    {
        SCOPED_TRACE (value.toString().toStdString());
        test::ParameterEventLog host (processor);
        EXPECT_TRUE (call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::masterGain, value})
                         .isUndefined());
        EXPECT_TRUE (host.entries.empty());
        EXPECT_FLOAT_EQ (normalised (ParameterIds::masterGain), 0.25f);
    }

    // A call without its value argument.
    test::ParameterEventLog host (processor);
    call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::masterGain});
    EXPECT_TRUE (host.entries.empty());
    EXPECT_FLOAT_EQ (normalised (ParameterIds::masterGain), 0.25f);
}

TEST_F (ScriptNativeFunctionsFixture, IdsThatNameNoParameterChangeNothing)
{
    // Each list names no parameter: there are no arguments, an unknown id, the wrong case, a
    // display name, an empty string, undefined, a number or an object.
    const std::vector<std::vector<juce::var>> argumentLists{
        {},
        {"NoSuchParameter", 0.5},
        {"masterGain", 0.5},  // ids are case-sensitive
        {"Master Gain", 0.5}, // a name is not an id
        {"", 0.5},
        {juce::var::undefined(), 0.5},
        {7, 0.5},
        {objectArgument(), 0.5},
    };

    // The whole parameter state is snapshotted as XML so that any change made by these calls shows
    // up.
    const auto before = manager.getParameterTree().copyState().toXmlString();
    test::ParameterEventLog host (processor);
    for (const auto& list : argumentLists)
    {
        const juce::var::NativeFunctionArgs args (
            {}, list.empty() ? nullptr : list.data(), static_cast<int> (list.size()));
        SCOPED_TRACE (list.empty() ? "no arguments" : list.front().toString().toStdString());

        EXPECT_TRUE (functions.beginParameterChangeGesture (args).isUndefined());
        EXPECT_TRUE (functions.setParameterValueNotifyingHost (args).isUndefined());
        EXPECT_TRUE (functions.endParameterChangeGesture (args).isUndefined());

        const auto result = functions.getParameterValue (args);
        // getParameterValue still returns an object for an unknown id, but one with no properties.
        EXPECT_TRUE (result.isObject());
        EXPECT_EQ (numProperties (result), 0);
    }
    EXPECT_TRUE (host.entries.empty());
    EXPECT_EQ (manager.getParameterTree().copyState().toXmlString(), before);
}

TEST_F (ScriptNativeFunctionsFixture, GetParameterValueDescribesTheParameter)
{
    struct Case
    {
        const char* id;
        const char* name;
    };
    const Case cases[]{
        {ParameterIds::masterGain, "Master Gain"},
        {ParameterIds::width, "Width"},
        {ParameterIds::transcodingOrder, "Transcoding Ambisonic Order"},
        {ParameterIds::distanceAttLink, "Distance Attenuation Link"},
        {ParameterIds::outputChannelConfig, "Output Channel Config"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const auto* parameter = manager.getParameter (c.id);
        const auto result = call (&ScriptNativeFunctions::getParameterValue, {c.id});
        // The four properties must come in this fixed order.
        ASSERT_EQ (numProperties (result), 4);

        const auto& properties = result.getDynamicObject()->getProperties();
        EXPECT_EQ (properties.getName (0).toString(), "id");
        EXPECT_EQ (properties.getName (1).toString(), "defaultValue");
        EXPECT_EQ (properties.getName (2).toString(), "currentValue");
        EXPECT_EQ (properties.getName (3).toString(), "stringValue");

        EXPECT_TRUE (result["id"].isString());
        // The id property holds the parameter's display name, not the id that was passed in.
        EXPECT_EQ (result["id"].toString(), c.name);
        EXPECT_TRUE (result["defaultValue"].isDouble());
        EXPECT_FLOAT_EQ (static_cast<float> (result["defaultValue"]), parameter->getDefaultValue());
        EXPECT_TRUE (result["currentValue"].isDouble());
        EXPECT_FLOAT_EQ (static_cast<float> (result["currentValue"]), parameter->getValue());
        EXPECT_EQ (result["stringValue"].toString(), parameter->getCurrentValueAsText());
    }
}

TEST_F (ScriptNativeFunctionsFixture, GetParameterValueFollowsTheCurrentValue)
{
    auto result = call (&ScriptNativeFunctions::getParameterValue, {ParameterIds::masterGain});
    // -20 dB to +12 dB with 0 dB as the default.
    EXPECT_DOUBLE_EQ (static_cast<double> (result["defaultValue"]), 0.625);
    EXPECT_DOUBLE_EQ (static_cast<double> (result["currentValue"]), 0.625);
    EXPECT_EQ (result["stringValue"].toString(), "0.0dB");

    // Setting normalised 1.0 moves the parameter to the top of its range. The default stays
    // unchanged, while the current value and its text follow.
    call (&ScriptNativeFunctions::setParameterValueNotifyingHost, {ParameterIds::masterGain, 1.0});
    result = call (&ScriptNativeFunctions::getParameterValue, {ParameterIds::masterGain});
    EXPECT_DOUBLE_EQ (static_cast<double> (result["defaultValue"]), 0.625);
    EXPECT_DOUBLE_EQ (static_cast<double> (result["currentValue"]), 1.0);
    EXPECT_EQ (result["stringValue"].toString(), "12.0dB");
}

TEST (ScriptNativeFunctionNames, RegistrationOrder)
{
    const std::vector<juce::String> names (ScriptNativeFunctions::functionNames.begin(),
                                           ScriptNativeFunctions::functionNames.end());
    // The names must stay in this order, which is the order the functions are registered in.
    const std::vector<juce::String> expected{"beginParameterChangeGesture",
                                             "setParameterValueNotifyingHost",
                                             "endParameterChangeGesture",
                                             "getParameterValue"};
    EXPECT_EQ (names, expected);
}
