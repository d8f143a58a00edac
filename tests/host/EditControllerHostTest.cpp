#include "support/ConnectedController.h"
#include "support/InterfaceOf.h"
#include "support/PluginHost.h"
#include "tools/HostedVst3Component.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstunits.h>
#include <string>
#include <vector>

namespace vst = Steinberg::Vst;

namespace
{
/** The number a VST3 host knows the parameter of this string id by. */
vst::ParamID paramId (const char* name)
{
    return static_cast<vst::ParamID> (PluginHost::vst3ParameterId (name).getLargeIntValue());
}

std::u16string utf16 (const std::string& text)
{
    return std::u16string (text.begin(), text.end());
}

std::string narrow (const std::u16string& text)
{
    return std::string (text.begin(), text.end());
}

/** Every parameter of ours (the framework's "Bypass" comes last, after our 24). */
std::vector<vst::ParameterInfo> ourParameters (const ConnectedController& controller)
{
    std::vector<vst::ParameterInfo> infos;
    for (int i = 0; i < controller->getParameterCount(); ++i)
    {
        vst::ParameterInfo info{};
        controller->getParameterInfo (i, info);
        if ((info.flags & vst::ParameterInfo::kIsBypass) == 0)
            infos.push_back (info);
    }
    return infos;
}

/** The parameter values the plug-in would save, by parameter id. */
std::map<juce::String, juce::String> savedValues (juce::AudioPluginInstance& instance)
{
    std::map<juce::String, juce::String> values;
    const auto block = PluginHost::getComponentState (instance);
    const auto element = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (element == nullptr)
        return values;
    if (const auto parameters = juce::parseXML (element->getStringAttribute ("ProcessorState")))
        for (const auto* entry : parameters->getChildIterator())
            values[entry->getStringAttribute ("id")] = entry->getStringAttribute ("value");
    return values;
}
} // namespace

TEST (EditControllerHost, EveryParameterReadsBackTheTextItShows)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());

    const auto infos = ourParameters (controller);
    ASSERT_EQ (infos.size(), 24u);
    for (const auto& info : infos)
        for (const auto normalised : {0.0, 0.1, 0.25, 0.37, 0.5, 0.75, 0.9, 1.0})
        {
            const auto shown = controller.text (info.id, normalised);
            const auto [code, read] = controller.value (info.id, utf16 (shown));
            ASSERT_EQ (code, Steinberg::kResultOk) << info.id << " '" << shown << "'";
            EXPECT_TRUE (read >= 0.0 && read <= 1.0) << info.id << " '" << shown << "' " << read;
            EXPECT_EQ (controller.text (info.id, read), shown) << info.id << " at " << normalised;
        }

    // The angles show whole degrees and read degrees: a typed 90 is a quarter turn.
    const auto yaw = paramId ("Panner3D_YAW");
    const struct
    {
        const char16_t* typed;
        double normalised;
    } angles[] = {{u"90", 0.75},
                  {u"-90", 0.25},
                  {u"180", 1.0},
                  {u"-180", 0.0},
                  {u"0", 0.5},
                  {u" 45.5 ", 0.5 + 45.5 / 360.0},
                  {u"10,5", 0.5 + 10.5 / 360.0}};
    for (const auto& angle : angles)
    {
        const auto [code, read] = controller.value (yaw, angle.typed);
        ASSERT_EQ (code, Steinberg::kResultOk);
        EXPECT_NEAR (read, angle.normalised, 1.0e-6);
    }
    EXPECT_EQ (controller.text (yaw, controller.value (yaw, u"90").second), "90");
}

// The tests' main runs in a locale with a decimal comma, as hosts that take the user's locale do.
TEST (EditControllerHost, ADecimalCommaReadsAsThePointAndTheTextsKeepThePoint)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());

    const struct
    {
        const char* parameter;
        const char16_t* typed;
        double normalised;
        const char* shown;
    } cases[] = {
        {"Panner3D_X", u"1,5", 4.5 / 6.0, "1.50"},
        {"Panner3D_X", u"-2,68", 0.32 / 6.0, "-2.68"},
        {"MasterGain", u"-6,5", 13.5 / 32.0, "-6.5dB"},
        {"Width", u"2,5dB", 2.5 / 3.0, "2.5"},
    };
    for (const auto& c : cases)
    {
        const auto [code, read] = controller.value (paramId (c.parameter), c.typed);
        ASSERT_EQ (code, Steinberg::kResultOk) << c.parameter << " '" << narrow (c.typed) << "'";
        EXPECT_NEAR (read, c.normalised, 1.0e-6) << c.parameter << " '" << narrow (c.typed) << "'";
        EXPECT_EQ (controller.text (paramId (c.parameter), read), c.shown) << c.parameter;
    }
    EXPECT_NE (controller.value (paramId ("Panner3D_X"), u"1,000.5").first, Steinberg::kResultOk);
}

// Hosts draw automation lanes and generic controls from the step count: the integer, bool and
// choice parameters have steps, the others none; a host's value between steps is held on a step.
TEST (EditControllerHost, DiscreteParametersHaveStepsAndTheControllerHoldsTheirValuesOnThem)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());

    const std::map<vst::ParamID, int> steps = {
        {paramId ("TranscodingOrder"), 6},
        {paramId ("WidthHeightLink"), 1},
        {paramId ("HeightDepthLink"), 1},
        {paramId ("DepthWidthLink"), 1},
        {paramId ("DistanceAttLink"), 1},
        {paramId ("DistanceGainAttCurve"), 2},
        {paramId ("DistanceEqGainAttCurve"), 2},
        {paramId ("InputChannelConfig"), 1},
        {paramId ("OutputChannelConfig"), 2},
    };
    for (const auto& info : ourParameters (controller))
    {
        const auto expected = steps.find (info.id);
        EXPECT_EQ (info.stepCount, expected != steps.end() ? expected->second : 0) << info.id;
    }

    const auto order = paramId ("TranscodingOrder");
    const struct
    {
        double fromHost;
        int order;
    } cases[] = {{0.392, 3}, {0.41, 3}, {0.42, 4}, {0.0, 1}, {0.07, 1}, {0.09, 2}, {0.95, 7}, {1.0, 7}};
    for (const auto& c : cases)
    {
        ASSERT_EQ (controller->setParamNormalized (order, c.fromHost), Steinberg::kResultOk);
        EXPECT_EQ (controller->getParamNormalized (order),
                   static_cast<double> (static_cast<float> (c.order - 1) / 6.0f))
            << c.fromHost;
        EXPECT_EQ (controller.text (order, controller->getParamNormalized (order)), std::to_string (c.order));
        EXPECT_EQ (savedValues (*instance)["TranscodingOrder"].getIntValue(), c.order) << c.fromHost;
    }
}

TEST (EditControllerHost, TextsThatNameNoValueAreRefusedByEveryParameter)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());

    for (const auto& info : ourParameters (controller))
        for (const auto* typed : {u"", u"abc", u"nan", u"NaN", u"-nan", u"inf", u"-inf", u"1e999", u"dB", u"Binaural"})
        {
            const auto [code, read] = controller.value (info.id, typed);
            EXPECT_NE (code, Steinberg::kResultOk) << info.id << " '" << narrow (typed) << "' read as " << read;
        }
}

// Hosts may run in the user's locale; what a parameter reads must not follow it. The framework's
// Bypass, which the VST3 client adds, reads like our own switches.
TEST (EditControllerHost, HostileTextsAreRefusedByEveryParameterAndBypassInEveryLocale)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());

    std::vector<vst::ParameterInfo> all;
    for (int i = 0; i < controller->getParameterCount(); ++i)
    {
        vst::ParameterInfo info{};
        controller->getParameterInfo (i, info);
        all.push_back (info);
    }
    const auto bypass = std::find_if (all.begin(),
                                      all.end(),
                                      [] (const vst::ParameterInfo& info)
                                      { return (info.flags & vst::ParameterInfo::kIsBypass) != 0; });
    ASSERT_NE (bypass, all.end());
    const auto bypassId = bypass->id;
    // The switches: Bypass and our bool parameters, which have one step.
    std::vector<vst::ParamID> switches{bypassId};
    for (const auto* name : {"WidthHeightLink", "HeightDepthLink", "DepthWidthLink", "DistanceAttLink"})
        switches.push_back (paramId (name));

    const std::u16string megabyteOfNines (1 << 20, u'9');
    // Texts that name no value of any parameter.
    const std::u16string hostile[] = {
        u"",
        u" ",
        u"-",
        u"nan",
        u"inf",
        u"\u0661",                             // an Arabic-Indic one
        u"\u0663\u0660",                       // Arabic-Indic thirty
        u"\u06f1",                             // an extended Arabic-Indic one
        std::u16string (1, char16_t (0xd800)), // a lone surrogate
        std::u16string (1, char16_t (0xdc00)),
        u"1e400",
        u"1,000.5",
        u"1e3.5",
        u"\u2003"
        u"1", // an em space, a blank to the C library under de_DE
        u"\u2009"
        u"1", // a thin space
        u"\u00a0"
        u"On",
        megabyteOfNines,
    };
    // Texts that name no state of a switch. A number parameter takes them: limited to its range,
    // with what follows the number taken for its unit.
    const std::u16string notASwitchState[] = {
        u"+5", u"2", u"-1", u"0.5", u"1.0000000000000000001", u"+1", u"1e0", std::u16string (u"1") + char16_t (0xdc00)};
    // What a switch reads, Bypass and ours alike.
    const std::pair<std::u16string, double> switchTexts[] = {
        {u"On", 1.0},
        {u"Off", 0.0},
        {u"on", 1.0},
        {u" OFF\t", 0.0},
        {u"1", 1.0},
        {u"0", 0.0},
        {u"1,0", 1.0},
        {u"0.000", 0.0},
        {u"yes", 1.0},
        {u"False", 0.0},
    };

    const std::string processLocale = std::setlocale (LC_ALL, nullptr);
    for (const auto* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", "tr_TR.UTF-8"})
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
        {
            ADD_FAILURE() << locale << " is missing: ./scripts/setup generates it";
            continue;
        }
        for (const auto& info : all)
            for (const auto& typed : hostile)
            {
                const auto [code, read] = controller.value (info.id, typed);
                EXPECT_EQ (code, Steinberg::kResultFalse) << locale << ": parameter " << info.id << " read '"
                                                          << narrow (typed.substr (0, 16)) << "' as " << read;
            }
        for (const auto id : switches)
        {
            for (const auto& typed : notASwitchState)
                EXPECT_EQ (controller.value (id, typed).first, Steinberg::kResultFalse)
                    << locale << ": switch " << id << " '" << narrow (typed) << "'";
            for (const auto& [typed, normalised] : switchTexts)
            {
                const auto [code, read] = controller.value (id, typed);
                EXPECT_EQ (code, Steinberg::kResultOk) << locale << ": switch " << id << " '" << narrow (typed) << "'";
                EXPECT_EQ (read, normalised) << locale << ": switch " << id << " '" << narrow (typed) << "'";
            }
            EXPECT_EQ (controller.text (id, 1.0), "On");
            EXPECT_EQ (controller.text (id, 0.0), "Off");
        }
        // A number beyond a float parameter's range is still a number of its unit.
        const auto [code, read] = controller.value (paramId ("Panner3D_X"), u"+5");
        EXPECT_EQ (code, Steinberg::kResultOk) << locale;
        EXPECT_EQ (read, 1.0) << locale;
    }
    std::setlocale (LC_ALL, processLocale.c_str());
}

TEST (EditControllerHost, NonFiniteValuesFromTheHostChangeNothing)
{
    auto instance = PluginHost::createInstance (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());

    const auto before = savedValues (*instance);
    ASSERT_EQ (before.size(), 24u);
    const auto infos = ourParameters (controller);
    std::map<vst::ParamID, double> normalisedBefore;
    for (const auto& info : infos)
        normalisedBefore[info.id] = controller->getParamNormalized (info.id);

    // While the host is stopped, through the controller.
    for (const auto value : {std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()})
        for (const auto& info : infos)
        {
            controller->setParamNormalized (info.id, value);
            const auto back = controller->getParamNormalized (info.id);
            EXPECT_TRUE (std::isfinite (back)) << info.id;
            EXPECT_EQ (back, normalisedBefore[info.id]) << info.id;
        }
    EXPECT_EQ (savedValues (*instance), before);

    // While playing, through the parameter queues of the blocks.
    instance->prepareToPlay (48000.0, 512);
    for (auto* parameter : instance->getParameters())
        parameter->setValue (std::numeric_limits<float>::quiet_NaN());
    PluginHost::runFor (*instance, 0.1, 512);
    instance->releaseResources();
    const auto after = savedValues (*instance);
    EXPECT_EQ (after, before);
    for (const auto& [id, value] : after)
        EXPECT_FALSE (value.containsIgnoreCase ("nan") || value.containsIgnoreCase ("inf")) << id;
}

namespace
{
/** The first value below the valid ones, the count, and the extremes. */
std::vector<Steinberg::int32> outside (Steinberg::int32 count, Steinberg::int32 lowestValid = 0)
{
    return {lowestValid - 1,
            count,
            std::numeric_limits<Steinberg::int32>::max(),
            std::numeric_limits<Steinberg::int32>::min()};
}

/** What a host can see of an instance: its saved state, the controller's values, the bus layout. */
std::string
observable (juce::AudioPluginInstance& instance, const ConnectedController& controller, vst::IAudioProcessor& processor)
{
    std::string text = PluginHost::getComponentState (instance).toBase64Encoding().toStdString();
    for (const auto& info : ourParameters (controller))
        text += " " + std::to_string (controller->getParamNormalized (info.id));
    for (const auto direction : {vst::kInput, vst::kOutput})
    {
        vst::SpeakerArrangement arrangement = 0;
        processor.getBusArrangement (direction, 0, arrangement);
        text += " " + std::to_string (arrangement);
    }
    return text;
}
} // namespace

TEST (EditControllerHost, IndicesIdsAndBusesThePluginDoesNotHaveAreRefusedAndChangeNothing)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    const ConnectedController controller (*instance);
    ASSERT_TRUE (controller.isReady());
    auto* component = zozavodi::hostedVst3Component (*instance);
    auto* processor = interfaceOf<vst::IAudioProcessor> (component);
    auto* units = interfaceOf<vst::IUnitInfo> (&*controller);
    auto* midiMapping = interfaceOf<vst::IMidiMapping> (&*controller);
    ASSERT_NE (processor, nullptr);
    ASSERT_NE (units, nullptr);
    ASSERT_NE (midiMapping, nullptr);

    using Result = Steinberg::tresult;
    using Value = Steinberg::int32;
    const auto parameterCount = controller->getParameterCount();
    const auto busCount = [&] (vst::BusDirection direction) { return component->getBusCount (vst::kAudio, direction); };
    vst::BusInfo mainInput{};
    ASSERT_EQ (component->getBusInfo (vst::kAudio, vst::kInput, 0, mainInput), Steinberg::kResultOk);
    vst::ProgramListInfo programList{};
    ASSERT_GT (units->getProgramListCount(), 0);
    ASSERT_EQ (units->getProgramListInfo (0, programList), Steinberg::kResultOk);

    // Ids are not indices: the same four values, taken as ids, name no parameter and no list.
    const auto asId = [] (Value value) { return static_cast<vst::ParamID> (value); };
    for (const auto value : outside (parameterCount))
    {
        for (const auto& info : ourParameters (controller))
            ASSERT_NE (info.id, asId (value));
        ASSERT_NE (programList.id, static_cast<vst::ProgramListID> (value));
    }

    struct Entry
    {
        const char* name;
        std::vector<Value> invalid;
        std::function<Result (Value)> call;
    };
    vst::ParameterInfo parameterInfo{};
    vst::String128 text{};
    vst::UnitInfo unitInfo{};
    vst::UnitID unit = 0;
    vst::BusInfo busInfo{};
    vst::SpeakerArrangement arrangement = 0;
    std::vector<vst::SpeakerArrangement> stereo (4, vst::SpeakerArr::kStereo);
    const Entry entries[] = {
        {"getParameterInfo",
         outside (parameterCount),
         [&] (Value v) { return controller->getParameterInfo (v, parameterInfo); }},
        {"getParamStringByValue",
         outside (parameterCount),
         [&] (Value v) { return controller->getParamStringByValue (asId (v), 0.5, text); }},
        {"getParamValueByString",
         outside (parameterCount),
         [&] (Value v)
         {
             vst::ParamValue read = 0.0;
             return controller->getParamValueByString (asId (v), const_cast<vst::TChar*> (u"0.5"), read);
         }},
        {"setParamNormalized",
         outside (parameterCount),
         [&] (Value v) { return controller->setParamNormalized (asId (v), 0.5); }},
        {"getUnitInfo", outside (units->getUnitCount()), [&] (Value v) { return units->getUnitInfo (v, unitInfo); }},
        {"getProgramListInfo",
         outside (units->getProgramListCount()),
         [&] (Value v)
         {
             vst::ProgramListInfo info{};
             return units->getProgramListInfo (v, info);
         }},
        {"getProgramName (index)",
         outside (programList.programCount),
         [&] (Value v) { return units->getProgramName (programList.id, v, text); }},
        {"getProgramName (list id)",
         outside (parameterCount),
         [&] (Value v) { return units->getProgramName (v, 0, text); }},
        {"getUnitByBus (input bus)",
         outside (busCount (vst::kInput)),
         [&] (Value v) { return units->getUnitByBus (vst::kAudio, vst::kInput, v, 0, unit); }},
        {"getUnitByBus (output bus)",
         outside (busCount (vst::kOutput)),
         [&] (Value v) { return units->getUnitByBus (vst::kAudio, vst::kOutput, v, 0, unit); }},
        {"getUnitByBus (channel)",
         outside (mainInput.channelCount, -1),
         [&] (Value v) { return units->getUnitByBus (vst::kAudio, vst::kInput, 0, v, unit); }},
        {"getMidiControllerAssignment (bus)",
         outside (component->getBusCount (vst::kEvent, vst::kInput)),
         [&] (Value v)
         {
             vst::ParamID id = 0;
             return midiMapping->getMidiControllerAssignment (v, 0, 7, id);
         }},
        {"getBusInfo (input)",
         outside (busCount (vst::kInput)),
         [&] (Value v) { return component->getBusInfo (vst::kAudio, vst::kInput, v, busInfo); }},
        {"getBusInfo (output)",
         outside (busCount (vst::kOutput)),
         [&] (Value v) { return component->getBusInfo (vst::kAudio, vst::kOutput, v, busInfo); }},
        {"activateBus (input)",
         outside (busCount (vst::kInput)),
         [&] (Value v) { return component->activateBus (vst::kAudio, vst::kInput, v, false); }},
        {"activateBus (output)",
         outside (busCount (vst::kOutput)),
         [&] (Value v) { return component->activateBus (vst::kAudio, vst::kOutput, v, false); }},
        {"getRoutingInfo (bus)",
         outside (busCount (vst::kInput)),
         [&] (Value v)
         {
             vst::RoutingInfo in{vst::kAudio, v, 0}, out{};
             return component->getRoutingInfo (in, out);
         }},
        {"getRoutingInfo (channel)",
         outside (mainInput.channelCount, -1),
         [&] (Value v)
         {
             vst::RoutingInfo in{vst::kAudio, 0, v}, out{};
             return component->getRoutingInfo (in, out);
         }},
        {"getBusArrangement (input)",
         outside (busCount (vst::kInput)),
         [&] (Value v) { return processor->getBusArrangement (vst::kInput, v, arrangement); }},
        {"getBusArrangement (output)",
         outside (busCount (vst::kOutput)),
         [&] (Value v) { return processor->getBusArrangement (vst::kOutput, v, arrangement); }},
        // As many arrangements as buses are valid, so the first invalid count is one more.
        {"setBusArrangements (input count)",
         outside (busCount (vst::kInput) + 1),
         [&] (Value v) { return processor->setBusArrangements (stereo.data(), v, stereo.data(), 1); }},
        {"setBusArrangements (output count)",
         outside (busCount (vst::kOutput) + 1),
         [&] (Value v) { return processor->setBusArrangements (stereo.data(), 1, stereo.data(), v); }},
    };

    for (const auto& entry : entries)
        for (const auto value : entry.invalid)
        {
            const auto before = observable (*instance, controller, *processor);
            const auto result = entry.call (value);
            EXPECT_TRUE (result == Steinberg::kResultFalse || result == Steinberg::kInvalidArgument)
                << entry.name << " (" << value << ") answered " << result;
            EXPECT_EQ (observable (*instance, controller, *processor), before) << entry.name << " (" << value << ")";
        }

    // These answer a value, not a result: a finite one, and nothing changes.
    const auto before = observable (*instance, controller, *processor);
    for (const auto value : outside (parameterCount))
    {
        EXPECT_TRUE (std::isfinite (controller->getParamNormalized (asId (value)))) << value;
        EXPECT_TRUE (std::isfinite (controller->normalizedParamToPlain (asId (value), 0.5))) << value;
        EXPECT_TRUE (std::isfinite (controller->plainParamToNormalized (asId (value), 0.5))) << value;
    }
    EXPECT_EQ (observable (*instance, controller, *processor), before);
}
