/*
 * Checks the native view registry: getNativeViewTypes gives an ordered list of named factories,
 * and registerNativeViewTypes installs them on a script root's view manager. The first test checks
 * the names, their number and their positions. The second creates one element of every type
 * through the script bindings and lays them all out. The last two call factories directly with a
 * NativeViewContext that has the processor's apvts manager and with one whose manager is nullptr.
 * A factory returns a pair: first is the view, and second has getAttachedView pointing back at
 * that view.
 */
#include "ui/NativeViewRegistry.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "ui/AzimuthLabelView.h"
#include "ui/DistanceAttLinkSwitch.h"
#include "ui/ElevationLabelView.h"
#include "ui/GenericLabelView.h"
#include "ui/MasterGainSliderView.h"
#include "ui/RadianLabelView.h"
#include "ui/RadiusLabelView.h"
#include "ui/ScaleLabelView.h"
#include "ui/ScaleLinkSwitch.h"
#include "ui/TranscodingQualitySlider.h"

#include <blueprint/ReactApplicationRoot.h>
#include <gtest/gtest.h>

using namespace zozavodi;

TEST (NativeViewRegistry, ThirtyTwoDistinctNamesInRegistrationOrder)
{
    // A repeated name would make a later registration replace an earlier view type.
    juce::StringArray names;
    for (const auto& type : getNativeViewTypes())
    {
        // ASSERT rather than EXPECT stops this case before a null name reaches the juce::String
        // constructor and names.contains below.
        ASSERT_NE (type.name, nullptr);
        EXPECT_TRUE (juce::String (type.name).isNotEmpty());
        // The name is added only after this check, so contains() sees only earlier entries, and a
        // duplicate is reported by its own name.
        EXPECT_FALSE (names.contains (type.name)) << type.name;
        // The cast is true only when the factory holds a callable, so an unset entry fails here
        // rather than when an element of that type is created.
        EXPECT_TRUE (static_cast<bool> (type.factory)) << type.name;
        names.add (type.name);
    }
    // The registry has 32 types; the script test below relies on this count when it expects 33
    // views.
    EXPECT_EQ (names.size(), 32);

    // Spot checks of registration order; the later tests reach types by these same positions (7,
    // 10, 28, 29), so a reordering fails here first and by name.
    const std::pair<size_t, const char*> cases[]{
        {0, "LeftPanAreaView"},
        {2, "InputLevelMeterView"},
        {7, "KnobView"},
        {10, "GenericLabelView"},
        {24, "DistanceGainAttSelectView"},
        {28, "DistanceAttLinkSwitch"},
        {29, "ScaleLabelView"},
        {31, "ProductLogo"},
    };
    for (const auto& [index, name] : cases)
        EXPECT_STREQ (getNativeViewTypes()[index].name, name) << "at " << index;
}

TEST (NativeViewRegistry, EveryTypeBuildsItsOwnViewForEachElement)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext context{processor.getApvtsManager(), processor, openGLContext};
    blueprint::ReactApplicationRoot root;
    registerNativeViewTypes (root.getViewManager(), context);
    juce::StringArray errors;
    // Errors reported by the engine are collected so that the assertions can print them, rather
    // than being lost.
    root.onScriptError = [&] (const blueprint::EcmascriptEngine::Error& error) { errors.add (error.what()); };

    // The script keeps every created id in the global ids, so C++ can read them back through later
    // evaluateScript calls.
    juce::String script ("var B = __NativeBindings__; var ids = [];");
    for (const auto& type : getNativeViewTypes())
        script << "ids.push (B.createViewInstance ('" << type.name << "'));";
    // Two elements of one type are two views.
    script << "ids.push (B.createViewInstance ('KnobView'));";
    // Index -1 appends, so the children keep creation order and the root holds all 33 views.
    script << "ids.forEach (function (id) { B.insertChild (B.getRootInstanceId(), id, -1); });";
    root.evaluateScript (script);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    // 32 registered types plus the second KnobView give 33; the root itself is not counted.
    EXPECT_EQ (root.getViewManager().getNumViews(), 33);
    // Reads ids[index] back from the script engine and turns it into the view it names, or null.
    auto viewAt = [&root] (int index)
    {
        return root.getViewManager().getViewById (
            static_cast<blueprint::ViewId> (root.evaluateScript ("ids[" + juce::String (index) + "]")));
    };
    // Index 7 is the registry's KnobView and 32 is the extra KnobView pushed last.
    ASSERT_NE (viewAt (7), nullptr);
    ASSERT_NE (viewAt (32), nullptr);
    EXPECT_NE (viewAt (7), viewAt (32));

    // Sizing the root lays out every view at 1030 x 658; any script error raised during that
    // layout fails the check below.
    root.setBounds (0, 0, 1030, 658);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST (NativeViewRegistry, LabelTypesBuildTheirLabelViewsAndStandInsWithoutAManager)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext withManager{processor.getApvtsManager(), processor, openGLContext};
    NativeViewContext withoutManager{nullptr, processor, openGLContext};

    const std::pair<size_t, std::function<bool (blueprint::View*)>> cases[]{
        {10, [] (blueprint::View* v) { return dynamic_cast<GenericLabelView*> (v) != nullptr; }},
        {11, [] (blueprint::View* v) { return dynamic_cast<RadianLabelView*> (v) != nullptr; }},
        {12, [] (blueprint::View* v) { return dynamic_cast<AzimuthLabelView*> (v) != nullptr; }},
        {13, [] (blueprint::View* v) { return dynamic_cast<ElevationLabelView*> (v) != nullptr; }},
        {14, [] (blueprint::View* v) { return dynamic_cast<RadiusLabelView*> (v) != nullptr; }},
        {29, [] (blueprint::View* v) { return dynamic_cast<ScaleLabelView*> (v) != nullptr; }},
    };
    for (const auto& [index, isOfItsClass] : cases)
    {
        const auto& type = getNativeViewTypes()[index];
        auto built = type.factory (withManager);
        EXPECT_TRUE (isOfItsClass (built.first.get())) << type.name;
        // The second half of the pair must be bound to the very view built in the first.
        EXPECT_EQ (built.second->getAttachedView(), built.first.get()) << type.name;

        auto standIn = type.factory (withoutManager);
        ASSERT_NE (standIn.first, nullptr) << type.name;
        EXPECT_EQ (dynamic_cast<LabelViewBase*> (standIn.first.get()), nullptr) << type.name;
    }
}

TEST (NativeViewRegistry, SwitchAndSliderTypesBuildTheirViewsAndStandInsWithoutAManager)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext withManager{processor.getApvtsManager(), processor, openGLContext};
    NativeViewContext withoutManager{nullptr, processor, openGLContext};

    const std::pair<size_t, std::function<bool (blueprint::View*)>> cases[]{
        {3, [] (blueprint::View* v) { return dynamic_cast<MasterGainSliderView*> (v) != nullptr; }},
        {18, [] (blueprint::View* v) { return dynamic_cast<TranscodingQualitySlider*> (v) != nullptr; }},
        {27, [] (blueprint::View* v) { return dynamic_cast<ScaleLinkSwitch*> (v) != nullptr; }},
        {28, [] (blueprint::View* v) { return dynamic_cast<DistanceAttLinkSwitch*> (v) != nullptr; }},
    };
    for (const auto& [index, isOfItsClass] : cases)
    {
        const auto& type = getNativeViewTypes()[index];
        auto built = type.factory (withManager);
        EXPECT_TRUE (isOfItsClass (built.first.get())) << type.name;
        EXPECT_EQ (built.second->getAttachedView(), built.first.get()) << type.name;

        auto standIn = type.factory (withoutManager);
        ASSERT_NE (standIn.first, nullptr) << type.name;
        EXPECT_FALSE (isOfItsClass (standIn.first.get())) << type.name;
    }

    // The distance-attenuation switch edits its link before the script names any parameter; the
    // scale link switch waits for its "paramId".
    auto distanceLink = getNativeViewTypes()[28].factory (withManager);
    // Both link switch types share the LinkSwitch base, which exposes the parameter id it edits.
    auto* link = dynamic_cast<LinkSwitch*> (distanceLink.first.get());
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->getParameterId(), ParameterIds::distanceAttLink);
    // Toggling writes through the apvts manager, so the processor's stored bool changes.
    link->toggle();
    EXPECT_TRUE (processor.getApvtsManager()->getBoolValue (ParameterIds::distanceAttLink));

    auto scaleLink = getNativeViewTypes()[27].factory (withManager);
    // With no paramId property set yet, the scale link switch edits no parameter.
    EXPECT_TRUE (dynamic_cast<LinkSwitch*> (scaleLink.first.get())->getParameterId().isEmpty());
}
