#include "core/DodarirAudioProcessor.h"
#include "ui/NativeViewRegistry.h"

#include <blueprint/ReactApplicationRoot.h>

#include <gtest/gtest.h>

using namespace zozavodi;

TEST (NativeViewRegistry, ThirtyTwoDistinctNamesInRegistrationOrder)
{
    // A repeated name would make a later registration replace an earlier view type.
    juce::StringArray names;
    for (const auto& type : getNativeViewTypes())
    {
        ASSERT_NE (type.name, nullptr);
        EXPECT_TRUE (juce::String (type.name).isNotEmpty());
        EXPECT_FALSE (names.contains (type.name)) << type.name;
        EXPECT_TRUE (static_cast<bool> (type.factory)) << type.name;
        names.add (type.name);
    }
    EXPECT_EQ (names.size(), 32);

    const std::pair<size_t, const char*> cases[]{
        { 0, "LeftPanAreaView" },         { 2, "InputLevelMeterView" },   { 7, "KnobView" },
        { 10, "GenericLabelView" },       { 24, "DistanceGainAttSelectView" }, { 28, "DistanceAttLinkSwitch" },
        { 29, "ScaleLabelView" },         { 31, "ProductLogo" },
    };
    for (const auto& [index, name] : cases)
        EXPECT_STREQ (getNativeViewTypes()[index].name, name) << "at " << index;
}

TEST (NativeViewRegistry, EveryTypeBuildsItsOwnViewForEachElement)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext context { processor.getApvtsManager(), processor, openGLContext };
    blueprint::ReactApplicationRoot root;
    registerNativeViewTypes (root.getViewManager(), context);
    juce::StringArray errors;
    root.onScriptError = [&] (const blueprint::EcmascriptEngine::Error& error) { errors.add (error.what()); };

    juce::String script ("var B = __NativeBindings__; var ids = [];");
    for (const auto& type : getNativeViewTypes())
        script << "ids.push (B.createViewInstance ('" << type.name << "'));";
    // Two elements of one type are two views.
    script << "ids.push (B.createViewInstance ('KnobView'));";
    script << "ids.forEach (function (id) { B.insertChild (B.getRootInstanceId(), id, -1); });";
    root.evaluateScript (script);
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
    EXPECT_EQ (root.getViewManager().getNumViews(), 33);
    auto viewAt = [&root] (int index) {
        return root.getViewManager().getViewById (static_cast<blueprint::ViewId> (root.evaluateScript ("ids[" + juce::String (index) + "]")));
    };
    ASSERT_NE (viewAt (7), nullptr);
    ASSERT_NE (viewAt (32), nullptr);
    EXPECT_NE (viewAt (7), viewAt (32));

    root.setBounds (0, 0, 1030, 658);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
