#include "core/ConfigStateIds.h"
#include "core/PluginStateSerializer.h"
#include "support/HostileConfigStates.h"
#include "support/PluginHost.h"
#include "support/SavedStateBlock.h"
#include "support/StandardErrorCapture.h"
#include "tools/HostedVst3Component.h"

#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <thread>
#include <vector>

// The SDK's memory stream, as the framework's hosting builds it, without our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

namespace
{
/** Our block at the start of a component state; the framework's wrapper appends a trailer. */
juce::MemoryBlock ourBlock (const juce::MemoryBlock& component)
{
    if (component.getSize() < 9)
        return {};
    const auto textLength = juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4);
    return {component.getData(), juce::jmin (component.getSize(), static_cast<std::size_t> (textLength) + 9)};
}

struct Saved
{
    std::unique_ptr<juce::XmlElement> element, configState, processorState;

    juce::String config (const char* name) const
    {
        return configState != nullptr ? configState->getStringAttribute (name) : "?";
    }
    double value (const char* id) const
    {
        const auto* entry = processorState != nullptr ? processorState->getChildByAttribute ("id", id) : nullptr;
        return entry != nullptr ? entry->getDoubleAttribute ("value", -1000.0) : -1000.0;
    }
};

Saved parse (const juce::MemoryBlock& block)
{
    Saved saved;
    saved.element = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (saved.element != nullptr)
    {
        saved.configState = juce::parseXML (saved.element->getStringAttribute ("ConfigState"));
        saved.processorState = juce::parseXML (saved.element->getStringAttribute ("ProcessorState"));
    }
    return saved;
}

Saved savedState (juce::AudioPluginInstance& instance)
{
    return parse (ourBlock (PluginHost::getComponentState (instance)));
}

juce::String configDocument (bool isAdvanced, bool isDark)
{
    juce::XmlElement element ("ConfigState");
    element.setAttribute ("isAdvanced", isAdvanced ? 1 : 0);
    element.setAttribute ("isDark", isDark ? 1 : 0);
    return element.toString();
}

juce::String parametersDocument (std::initializer_list<std::pair<const char*, double>> values)
{
    juce::XmlElement element ("Parameters");
    for (const auto& [id, value] : values)
    {
        auto* entry = element.createNewChildElement ("PARAM");
        entry->setAttribute ("id", id);
        entry->setAttribute ("value", value);
    }
    return element.toString();
}

/** Sets a host parameter to the step whose text is `text`, or to a normalised value. */
void setParameterText (juce::AudioPluginInstance& instance, const char* id, const juce::String& text)
{
    auto* parameter = PluginHost::findParameter (instance, id);
    ASSERT_NE (parameter, nullptr) << id;
    const auto steps = parameter->getNumSteps();
    for (int k = 0; k < steps; ++k)
    {
        const auto normalised = static_cast<float> (k) / static_cast<float> (steps - 1);
        if (parameter->getText (normalised, 100) == text)
        {
            parameter->setValueNotifyingHost (normalised);
            return;
        }
    }
    FAIL() << id << " has no step " << text;
}

/** Lets a processing block carry the host's parameter edits into the plug-in. */
void deliverParameterEdits (juce::AudioPluginInstance& instance)
{
    PluginHost::runFor (instance, 0.001, 64);
}

/** The component's state straight from its interface, as a raw VST3 host calls it from any of its
    threads (the framework's hosting would pass every call through the message thread). */
juce::MemoryBlock componentState (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream stream;
    component.getState (&stream);
    return {stream.getData(), static_cast<std::size_t> (stream.getSize())};
}

void setComponentState (Steinberg::Vst::IComponent& component, const juce::MemoryBlock& state)
{
    Steinberg::MemoryStream stream (const_cast<void*> (state.getData()),
                                    static_cast<Steinberg::TSize> (state.getSize()));
    component.setState (&stream);
}

/** The three parts of a component state that a restore sets: our parameters, our "ConfigState"
    and the wrapper's trailer, which holds its bypass. */
struct StateParts
{
    explicit StateParts (const juce::MemoryBlock& component)
    {
        const auto block = ourBlock (component);
        const auto saved = parse (block);
        parameters = saved.processorState != nullptr ? saved.processorState->toString() : "?";
        config = saved.configState != nullptr ? saved.configState->toString() : "?";
        trailer = {static_cast<const char*> (component.getData()) + block.getSize(),
                   component.getSize() - block.getSize()};
    }

    juce::String parameters, config;
    juce::MemoryBlock trailer;
};

/** Which state each part of `saved` comes from: "A", "B" or "neither". */
juce::String originOfEachPart (const juce::MemoryBlock& saved, const StateParts& a, const StateParts& b)
{
    const StateParts parts (saved);
    const auto origin = [] (bool isA, bool isB) { return isA ? "A" : isB ? "B" : "neither"; };
    return juce::String ("parameters ") + origin (parts.parameters == a.parameters, parts.parameters == b.parameters) +
           ", ConfigState " + origin (parts.config == a.config, parts.config == b.config) + ", trailer " +
           origin (parts.trailer == a.trailer, parts.trailer == b.trailer);
}

constexpr auto versionMessage = "Plugin versions are diffrent between program and stored setting.";

class PluginStateHost : public ::testing::Test
{
protected:
    void SetUp() override
    {
        instance = PluginHost::createInstance();
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (48000.0, 64);
    }
    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
    }

    /** Waits until the plug-in's message thread has restored and the saved state satisfies `condition`. */
    bool waitForSaved (juce::AudioPluginInstance& target, const std::function<bool (const Saved&)>& condition)
    {
        return PluginHost::waitUntil ([&] { return condition (savedState (target)); });
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (PluginStateHost, ComponentStateHoldsTheBlockThenTheWrappersTrailer)
{
    const auto component = PluginHost::getComponentState (*instance);
    const auto block = ourBlock (component);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::toHexString (bytes, 4, 0), "56433221");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);
    // The trailer: 8 zero bytes, the wrapper's private tree, its size, then its name.
    const juce::String trailerName ("JUCEPrivateData");
    const auto trailerNameSize = static_cast<std::size_t> (trailerName.length());
    ASSERT_GT (component.getSize(), block.getSize() + 16 + trailerNameSize);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (component.getData()) + block.getSize()),
               0);
    EXPECT_EQ (juce::String (static_cast<const char*> (component.getData()) + component.getSize() - trailerNameSize,
                             trailerNameSize),
               trailerName);

    const auto saved = parse (block);
    ASSERT_NE (saved.element, nullptr);
    EXPECT_EQ (saved.element->getTagName(), "PluginState");
    EXPECT_EQ (saved.element->getStringAttribute ("Zozavodi_Dodarir_Version"), "1.10.0");
    EXPECT_EQ (saved.config ("isAdvanced"), "0");
    EXPECT_EQ (saved.config ("isDark"), "0");
    ASSERT_NE (saved.processorState, nullptr);
    EXPECT_EQ (saved.processorState->getTagName(), "Parameters");
    EXPECT_EQ (saved.processorState->getNumChildElements(), 24);
    EXPECT_EQ (saved.value ("MasterGain"), 0.0);
    EXPECT_EQ (saved.value ("Width"), 1.0);
}

TEST_F (PluginStateHost, RoundTripIntoASecondInstance)
{
    PluginHost::findParameter (*instance, "Width")->setValueNotifyingHost (2.0f / 3.0f);
    setParameterText (*instance, "OutputChannelConfig", "Stereo");
    deliverParameterEdits (*instance);
    ASSERT_TRUE (waitForSaved (*instance, [] (const Saved& s) { return std::abs (s.value ("Width") - 2.0) < 1.0e-4; }));

    // The interface preference has no host parameter: hand the first instance a block that sets it.
    const auto dark = configDocument (false, true);
    PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &dark, nullptr));
    ASSERT_TRUE (waitForSaved (*instance, [] (const Saved& s) { return s.config ("isDark") == "1"; }));
    const auto first = PluginHost::getComponentState (*instance);

    // What a DAW does when it reopens a project: the whole component state into a new instance.
    auto second = PluginHost::createInstance();
    ASSERT_NE (second, nullptr);
    PluginHost::setComponentState (*second, first);
    ASSERT_TRUE (waitForSaved (*second, [] (const Saved& s) { return s.config ("isDark") == "1"; }));

    EXPECT_EQ (ourBlock (PluginHost::getComponentState (*second)), ourBlock (first));
    auto* width = PluginHost::findParameter (*second, "Width");
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return std::abs (width->getValue() - 2.0f / 3.0f) < 1.0e-4f; }));
    auto* output = PluginHost::findParameter (*second, "OutputChannelConfig");
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return output->getCurrentValueAsText() == "Stereo"; }))
        << output->getCurrentValueAsText();
}

TEST_F (PluginStateHost, RestoredValuesAreThereWhenSetStateReturns)
{
    // Every automatable parameter away from its default, on a step that it can hold (sixths suit
    // the seven transcoding orders as well as the continuous ranges).
    std::map<juce::String, float> expected;
    int index = 0;
    for (auto* parameter : instance->getParameters())
    {
        if (! parameter->isAutomatable())
            continue;
        const auto steps = parameter->getNumSteps();
        const auto wanted =
            steps <= 3 ? 1.0f - parameter->getDefaultValue() : static_cast<float> (1 + index++ % 5) / 6.0f;
        parameter->setValueNotifyingHost (wanted);
        expected[parameter->getName (100)] = parameter->getValue();
    }
    ASSERT_GE (expected.size(), 16u);
    deliverParameterEdits (*instance);
    const auto dark = configDocument (true, true);
    PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &dark, nullptr));
    ASSERT_TRUE (waitForSaved (*instance, [] (const Saved& s) { return s.config ("isDark") == "1"; }));
    const auto saved = PluginHost::getComponentState (*instance);

    // No waiting from here on: what the host reads right after the restore is what it keeps.
    auto target = PluginHost::createInstance();
    ASSERT_NE (target, nullptr);
    PluginHost::setComponentState (*target, saved);
    const auto checkParameters = [&] (juce::AudioPluginInstance& restored, const char* what)
    {
        for (auto* parameter : restored.getParameters())
        {
            const auto key = parameter->getName (100);
            if (const auto found = expected.find (key); found != expected.end())
                EXPECT_NEAR (parameter->getValue(), found->second, 1.0e-5f) << what << ": " << parameter->getName (100);
        }
    };
    checkParameters (*target, "right after the restore");

    // Saving at once (a host duplicating the track) saves the restored state, tree included.
    const auto resaved = PluginHost::getComponentState (*target);
    EXPECT_EQ (parse (ourBlock (resaved)).config ("isDark"), "1");
    auto third = PluginHost::createInstance();
    ASSERT_NE (third, nullptr);
    PluginHost::setComponentState (*third, resaved);
    checkParameters (*third, "restored from the immediate save");
}

TEST_F (PluginStateHost, OlderVersionRestoresFullyAndSaysSoOnce)
{
    const auto config = configDocument (true, true);
    const auto parameters = parametersDocument ({{"Width", 2.0}, {"MasterGain", -6.0}});

    StandardErrorCapture capture;
    PluginHost::setComponentState (*instance, makeBlock ("1.9.0", &config, &parameters));
    const auto restored = waitForSaved (
        *instance, [] (const Saved& s) { return s.config ("isDark") == "1" && s.value ("MasterGain") == -6.0; });
    const auto output = capture.finish();

    ASSERT_TRUE (restored);
    const auto saved = savedState (*instance);
    EXPECT_EQ (saved.config ("isAdvanced"), "1");
    EXPECT_EQ (saved.value ("Width"), 2.0);
    EXPECT_EQ (saved.element->getStringAttribute ("Zozavodi_Dodarir_Version"), "1.10.0");
    EXPECT_EQ (juce::StringArray::fromLines (output).indexOf (versionMessage), 0) << output;
    EXPECT_EQ (output.indexOf (versionMessage), output.lastIndexOf (versionMessage)) << output;
}

TEST_F (PluginStateHost, BlockWithoutConfigStateLeavesTheTreeAlone)
{
    const auto dark = configDocument (true, true);
    PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &dark, nullptr));
    ASSERT_TRUE (waitForSaved (*instance, [] (const Saved& s) { return s.config ("isDark") == "1"; }));

    const auto parameters = parametersDocument ({{"Depth", 2.5}});
    PluginHost::setComponentState (*instance, makeBlock ("1.10.0", nullptr, &parameters));
    ASSERT_TRUE (waitForSaved (*instance, [] (const Saved& s) { return s.value ("Depth") == 2.5; }));

    const auto saved = savedState (*instance);
    EXPECT_EQ (saved.config ("isDark"), "1");
    EXPECT_EQ (saved.config ("isAdvanced"), "1");
    EXPECT_EQ (saved.value ("Width"), 1.0);
}

// The wrapper's trailer ends with the private tree's size, then its name. Where that size cannot
// be right, the trailer is ignored and our block, intact in front of it, is restored all the same.
TEST_F (PluginStateHost, ADamagedTrailerSizeStillRestoresTheBlockInFrontOfIt)
{
    const auto stateWith = [&] (bool isDark, double width)
    {
        const auto config = configDocument (true, isDark);
        const auto parameters = parametersDocument ({{"Width", width}});
        PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &config, &parameters));
        EXPECT_TRUE (waitForSaved (*instance,
                                   [&] (const Saved& s) {
                                       return s.config ("isDark") == (isDark ? "1" : "0") && s.value ("Width") == width;
                                   }));
        return PluginHost::getComponentState (*instance);
    };
    const auto stateA = stateWith (false, 1.0);
    const auto stateB = stateWith (true, 2.0);

    const juce::String trailerName ("JUCEPrivateData");
    const auto sizeAt = stateB.getSize() - static_cast<std::size_t> (trailerName.length()) - sizeof (juce::uint64);
    ASSERT_EQ (juce::String (static_cast<const char*> (stateB.getData()) + sizeAt + sizeof (juce::uint64),
                             static_cast<std::size_t> (trailerName.length())),
               trailerName);
    const auto treeSize = juce::ByteOrder::littleEndianInt64 (static_cast<const char*> (stateB.getData()) + sizeAt);
    ASSERT_GT (treeSize, 0);

    struct Case
    {
        juce::String name;
        juce::uint64 size;
    };
    std::vector<Case> cases;
    for (int bit = 0; bit < 64; ++bit)
        cases.push_back (
            {"bit " + juce::String (bit) + " flipped", static_cast<juce::uint64> (treeSize) ^ (1ull << bit)});
    cases.push_back ({"-1", ~0ull});
    cases.push_back ({"larger than the state", static_cast<juce::uint64> (stateB.getSize()) + 1});
    cases.push_back ({"9 bytes too large", static_cast<juce::uint64> (treeSize) + 9});

    for (const auto& c : cases)
    {
        PluginHost::setComponentState (*instance, stateA);
        ASSERT_TRUE (waitForSaved (*instance, [] (const Saved& s) { return s.config ("isDark") == "0"; })) << c.name;

        auto damaged = stateB;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (c.size);
        std::memcpy (static_cast<char*> (damaged.getData()) + sizeAt, &littleEndian, sizeof (littleEndian));
        PluginHost::setComponentState (*instance, damaged);
        EXPECT_TRUE (waitForSaved (
            *instance, [] (const Saved& s) { return s.config ("isDark") == "1" && s.value ("Width") == 2.0; }))
            << c.name;
    }
}

TEST_F (PluginStateHost, DamagedBlocksChangeNothing)
{
    // A state to keep, and a whole block with other values to damage.
    const auto keepConfig = configDocument (false, true);
    const auto keepParameters = parametersDocument ({{"Width", 2.0}});
    PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &keepConfig, &keepParameters));
    ASSERT_TRUE (waitForSaved (*instance,
                               [] (const Saved& s) { return s.config ("isDark") == "1" && s.value ("Width") == 2.0; }));
    const auto kept = savedState (*instance).processorState->toString();

    const auto otherConfig = configDocument (true, false);
    const auto otherParameters = parametersDocument ({{"Width", 0.5}, {"MasterGain", 6.0}});
    const auto whole = makeBlock ("1.10.0", &otherConfig, &otherParameters);

    const auto withLength = [] (juce::MemoryBlock block, juce::uint32 length)
    {
        length = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&length, 4, sizeof (length));
        return block;
    };
    auto wrongMagic = whole;
    static_cast<char*> (wrongMagic.getData())[0] = 'W';
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        out.writeInt (0x21324356);
        out.writeInt (9);
        out << "not a tag";
        out.writeByte (0);
    }
    const auto half = whole.getSize() / 2;

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        {"empty", {}},
        {"8 bytes", {whole.getData(), 8}},
        {"wrong magic", wrongMagic},
        {"length 0", withLength (whole, 0)},
        {"length with its top bit set", withLength (whole, 0x80000020u)},
        {"not XML", notXml},
        {"truncated XML", withLength ({whole.getData(), half}, static_cast<juce::uint32> (half - 8))},
    };

    // A restore that only flips "isAdvanced" follows each case: once it shows, the case has run too.
    bool isAdvanced = false;
    for (const auto& c : cases)
    {
        PluginHost::setComponentState (*instance, c.block);
        isAdvanced = ! isAdvanced;
        const auto marker = configDocument (isAdvanced, true);
        PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &marker, nullptr));
        const auto expected = juce::String (isAdvanced ? "1" : "0");
        ASSERT_TRUE (waitForSaved (*instance, [&] (const Saved& s) { return s.config ("isAdvanced") == expected; }))
            << c.name;

        EXPECT_EQ (savedState (*instance).processorState->toString(), kept) << c.name;
    }

    // A complete text whose length runs past the end: the bytes that are there are used.
    PluginHost::setComponentState (*instance, withLength (whole, static_cast<juce::uint32> (whole.getSize() + 100)));
    EXPECT_TRUE (waitForSaved (*instance,
                               [] (const Saved& s) {
                                   return s.value ("Width") == 0.5 && s.value ("MasterGain") == 6.0 &&
                                          s.config ("isDark") == "0";
                               }));
}

namespace
{
const char* const parameterIds[] = {"Panner3D_X",
                                    "Panner3D_Y",
                                    "Panner3D_Z",
                                    "Panner3D_YAW",
                                    "Panner3D_PITCH",
                                    "Panner3D_ROLL",
                                    "Width",
                                    "Height",
                                    "Depth",
                                    "WidthHeightLink",
                                    "HeightDepthLink",
                                    "DepthWidthLink",
                                    "DistanceGainAttStart",
                                    "DistanceGainAttEnd",
                                    "DistanceGainAttCurve",
                                    "DistanceEqGainAttStart",
                                    "DistanceEqGainAttEnd",
                                    "DistanceEqGainAttCurve",
                                    "DistanceAttLink",
                                    "InputChannelConfig",
                                    "OutputChannelConfig",
                                    "TranscodingOrder",
                                    "WChannelGain",
                                    "MasterGain"};
} // namespace

// Each block goes through the bundle as a host hands it back; a restore that only sets
// "isAdvanced" to a text of its own follows it, so once that shows, the block has been dealt with
// too. (The marker is no parameter: the framework's controller pushes its cached parameter values
// back at each restore.)
TEST_F (PluginStateHost, HostileTruncatedAndBitFlippedBlocksNeverHangOrCorrupt)
{
    const auto stateA = ourBlock (PluginHost::getComponentState (*instance));
    const auto configB = configDocument (true, true);
    const auto parametersB = parametersDocument ({{"Width", 2.0},
                                                  {"Depth", 2.5},
                                                  {"MasterGain", -6.0},
                                                  {"Panner3D_X", 1.5},
                                                  {"Panner3D_Y", -1.5},
                                                  {"WChannelGain", -2.0}});
    PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &configB, &parametersB));
    ASSERT_TRUE (waitForSaved (
        *instance, [] (const Saved& s) { return s.value ("MasterGain") == -6.0 && s.config ("isDark") == "1"; }));
    const auto componentB = PluginHost::getComponentState (*instance);
    const auto stateB = ourBlock (componentB);
    const auto savedA = parse (stateA), savedB = parse (stateB);
    ASSERT_NE (savedA.processorState, nullptr);
    ASSERT_NE (savedB.processorState, nullptr);

    const auto unchanged = [&] (const Saved& saved)
    {
        for (const auto* id : parameterIds)
            if (saved.value (id) != savedA.value (id))
                return false;
        return true;
    };
    const auto backToA = [&]
    {
        PluginHost::setComponentState (*instance, stateA);
        return waitForSaved (*instance, unchanged);
    };

    int markers = 0;
    const auto deliver = [&] (const juce::MemoryBlock& block) -> std::optional<Saved>
    {
        PluginHost::setComponentState (*instance, block);
        const auto expected = "marker" + juce::String (++markers);
        const auto marker = "<ConfigState isAdvanced=\"" + expected + "\" isDark=\"0\"/>";
        PluginHost::setComponentState (*instance, makeBlock ("1.10.0", &marker, nullptr));

        // A restore that spins would never let the marker through. A restore takes milliseconds;
        // the bound leaves room for a graph rebuild that a changed configuration asks for and for
        // a loaded machine.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + 5000.0;
        while (juce::Time::getMillisecondCounterHiRes() < deadline)
        {
            auto saved = savedState (*instance);
            if (saved.config ("isAdvanced") == expected)
                return saved;
            juce::Thread::yield();
        }
        return std::nullopt;
    };

    // Every value as A or B had it, unless the damage lay among the parameter entries.
    const auto check = [&] (const Saved& saved, bool parametersMayDiffer, const juce::String& label)
    {
        ASSERT_NE (saved.processorState, nullptr) << label;
        EXPECT_EQ (saved.processorState->getNumChildElements(), 24) << label;
        for (const auto* id : parameterIds)
        {
            const auto value = saved.value (id);
            EXPECT_TRUE (std::isfinite (value) && value > -1000.0) << label << ": " << id;
            if (! parametersMayDiffer)
                EXPECT_TRUE (value == savedA.value (id) || value == savedB.value (id))
                    << label << ": " << id << " " << value;
        }
    };

    ASSERT_TRUE (backToA());

    // The blocks that hung, overflowed or bloated the framework's parser change nothing.
    const auto junk =
        juce::String ("<Parameters>") + repeated ("<j>", 5000) + repeated ("</j>", 5000) + "</Parameters>";
    const juce::MemoryBlock hostile[] = {
        rawBlock ("<a><?x?>b</a>"),
        rawBlock ("<!DOCTYPE a [<!ENTITY x \"&&x;\">]><a b=\"&x;\"/>"),
        rawBlock (repeated ("<a>", 30000) + repeated ("</a>", 30000)),
        rawBlock ("<PluginState ProcessorState=\"" + repeated ("&amp;", 1200000) + "\"/>"),
        rawBlock ("<!DOCTYPE a [<!ENTITY e \"" + std::string (100000, 'x') + "\">]><PluginState ConfigState=\"" +
                  repeated ("&e;", 1000) + "\"/>"),
        makeBlock ("1.10.0", nullptr, &junk),
    };
    for (const auto& block : hostile)
    {
        const auto saved = deliver (block);
        ASSERT_TRUE (saved.has_value()) << "hostile block of " << block.getSize() << " bytes hung";
        EXPECT_TRUE (unchanged (*saved)) << "hostile block of " << block.getSize() << " bytes";
        check (*saved, false, "hostile block of " + juce::String (block.getSize()) + " bytes");
    }

    // Every truncation: none but the one that drops only the final zero is a whole state.
    for (std::size_t size = 0; size < stateB.getSize(); ++size)
    {
        const auto saved = deliver ({stateB.getData(), size});
        ASSERT_TRUE (saved.has_value()) << "truncation to " << size << " hung";
        if (size + 1 < stateB.getSize())
            ASSERT_TRUE (unchanged (*saved)) << "truncation to " << size;
        check (*saved, false, "truncation to " + juce::String (size));
        if (! unchanged (*saved))
            ASSERT_TRUE (backToA());
    }

    // Every single-bit flip (of every fourth byte under the sanitizers, which slow each restore
    // down). A flip among the parameter entries may rename or renumber one, so there only
    // soundness is checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr std::size_t byteStep = 4;
#else
    constexpr std::size_t byteStep = 1;
#endif
    const std::string text (static_cast<const char*> (stateB.getData()), stateB.getSize());
    const auto processorStart = text.find ("ProcessorState=\"");
    ASSERT_NE (processorStart, std::string::npos);
    for (std::size_t at = 0; at < stateB.getSize(); at += byteStep)
        for (int bit = 0; bit < 8; ++bit)
        {
            auto flipped = stateB;
            static_cast<juce::uint8*> (flipped.getData())[at] ^= static_cast<juce::uint8> (1 << bit);
            const auto label = "bit " + juce::String (bit) + " of byte " + juce::String (static_cast<int> (at));
            const auto saved = deliver (flipped);
            ASSERT_TRUE (saved.has_value()) << label << " hung";
            check (*saved, at > processorStart, label);
            if (::testing::Test::HasFailure())
                return;
            if (! unchanged (*saved))
                ASSERT_TRUE (backToA()) << label;
        }

    // Every single-bit flip of the wrapper's trailer behind the block (its private tree holds the
    // host's bypass): the block is restored or refused whole.
    ASSERT_GT (componentB.getSize(), stateB.getSize());
    for (auto at = stateB.getSize(); at < componentB.getSize(); ++at)
        for (int bit = 0; bit < 8; ++bit)
        {
            auto flipped = componentB;
            static_cast<juce::uint8*> (flipped.getData())[at] ^= static_cast<juce::uint8> (1 << bit);
            const auto label = "bit " + juce::String (bit) + " of trailer byte " +
                               juce::String (static_cast<int> (at - stateB.getSize()));
            const auto saved = deliver (flipped);
            ASSERT_TRUE (saved.has_value()) << label << " hung";
            check (*saved, false, label);
            if (::testing::Test::HasFailure())
                return;
            if (! unchanged (*saved))
                ASSERT_TRUE (backToA()) << label;
        }
}

TEST_F (PluginStateHost, WhateverARestoreKeepsIsSavedAndRestoredAlike)
{
    for (const auto& c : hostileConfigStates())
    {
        SCOPED_TRACE (c.name);
        auto first = PluginHost::createInstance();
        ASSERT_NE (first, nullptr);
        PluginHost::setComponentState (*first, c.block);
        const auto saved = PluginHost::getComponentState (*first);
        EXPECT_EQ (PluginHost::getComponentState (*first), saved);

        auto second = PluginHost::createInstance();
        ASSERT_NE (second, nullptr);
        PluginHost::setComponentState (*second, saved);
        EXPECT_EQ (PluginHost::getComponentState (*second), saved);

        // Read with our own reader: the framework's takes seconds over some of these.
        const auto block = ourBlock (saved);
        const auto stored = zozavodi::PluginStateSerializer::read (
            block.getData(), static_cast<int> (block.getSize()), zozavodi::ConfigStateIds::type, "Parameters");
        ASSERT_TRUE (stored.has_value());
        EXPECT_EQ (stored->configState["isAdvanced"].toString(), c.isAdvanced);
        EXPECT_EQ (stored->configState["isDark"].toString(), c.isDark);
        EXPECT_EQ (stored->processorState.getChildWithProperty ("id", "Width")["value"].toString(),
                   c.isRefusedWhole ? "1.0" : "2.5");
    }
}

// A host may save on one thread while it restores on another, with audio running on a third.
// Every save must hold one whole state, the one before a restore or the one after it: never
// parameters of both, parameters of one with the editor's settings of the other, or our block of
// one with the wrapper's bypass of the other.
TEST_F (PluginStateHost, SavesWhileAnotherThreadRestoresHoldOneWholeState)
{
    auto* component = zozavodi::hostedVst3Component (*instance);
    ASSERT_NE (component, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    // Two states that differ in every part: every automatable parameter, both of the editor's
    // settings and the bypass.
    const auto makeState = [&] (bool isA)
    {
        int index = 0;
        for (auto* parameter : instance->getParameters())
        {
            if (! parameter->isAutomatable() || parameter == bypass)
                continue;
            const auto steps = parameter->getNumSteps();
            const auto step = static_cast<float> (1 + index++ % 2) / 6.0f;
            parameter->setValueNotifyingHost (steps <= 3 ? (isA ? 0.0f : 1.0f) : (isA ? step : 1.0f - step));
        }
        bypass->setValueNotifyingHost (isA ? 1.0f : 0.0f);
        deliverParameterEdits (*instance);
        const auto config = configDocument (isA, isA);
        setComponentState (*component, makeBlock ("1.10.0", &config, nullptr));
        return componentState (*component);
    };
    const auto stateA = makeState (true);
    const auto stateB = makeState (false);
    const StateParts partsA (stateA), partsB (stateB);
    ASSERT_NE (partsA.parameters, partsB.parameters);
    ASSERT_NE (partsA.config, partsB.config);
    ASSERT_NE (partsA.trailer, partsB.trailer);
    // Each state saves again as it was restored, so a save can be compared with them byte for byte.
    for (const auto* state : {&stateA, &stateB})
    {
        setComponentState (*component, *state);
        ASSERT_EQ (componentState (*component), *state);
    }

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int restores = 2000;
#else
    constexpr int restores = 10000;
#endif
    std::atomic<bool> restoring{true};
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;
            while (restoring)
            {
                buffer.clear();
                instance->processBlock (buffer, midi);
            }
        });
    std::atomic<int> saves{0}, mixedSaves{0};
    juce::String firstMixed;
    std::thread saver (
        [&]
        {
            while (restoring)
            {
                const auto saved = componentState (*component);
                ++saves;
                if (saved != stateA && saved != stateB && mixedSaves++ == 0)
                    firstMixed = originOfEachPart (saved, partsA, partsB);
            }
        });

    for (int i = 0; i < restores; ++i)
        setComponentState (*component, i % 2 == 0 ? stateA : stateB);
    restoring = false;
    saver.join();
    audio.join();

    EXPECT_GT (saves, 100);
    EXPECT_EQ (mixedSaves, 0) << "of " << saves << " saves; the first: " << firstMixed;
    // The last restore wins, once the editor's settings have reached the message thread too.
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return componentState (*component) == stateB; }));
}
