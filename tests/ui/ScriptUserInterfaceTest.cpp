/*
 * Runs the embedded UI script bundle in a script root where every native view type is replaced by
 * a plain view that records its element type. The tests then read the resulting component tree to
 * see which types the script shows. SetUp sends script errors into a list and gives the root its
 * size. Each test registers the view types and, usually, the four native methods, and only then
 * runs the bundle; the first test shows that the bundle refuses to run without those methods. The
 * view factories fill created and live, while shownTypes and shownView walk the root's current
 * children. After that, events dispatched to the root and direct mouse presses move the script
 * between layouts.
 */
#include "ui/NativeViewRegistry.h"

#include <ScriptBundle.h>
#include <blueprint/ReactApplicationRoot.h>
#include <gtest/gtest.h>
#include <map>
#include <set>

// The embedded script bundle run by the script root, against native views that only record
// which element types the script creates.

namespace
{
class ScriptUserInterface : public ::testing::Test
{
protected:
    // Script errors are collected instead of thrown, so each test can assert on their text. The
    // 1030 by 658 bounds give the script's layout a real size, which later position checks rely
    // on.
    void SetUp() override
    {
        root.onScriptError = [this] (const blueprint::EcmascriptEngine::Error& error) { errors.add (error.what()); };
        root.setBounds (0, 0, 1030, 658);
    }

    // Every registry type gets a factory that builds a plain blueprint::View with a ShadowView
    // attached, not the type's own class, so the script's layout runs with no plug-in behind it.
    // Each build adds the name to created, which only grows and ignores repeats, and maps the new
    // view's address to its name in live.
    void registerNativeViewTypes()
    {
        for (const auto& type : zozavodi::getNativeViewTypes())
        {
            // The name is copied into a juce::String and captured by value, so each factory keeps
            // its own name after the loop moves on.
            const juce::String name (type.name);
            root.registerViewType (name,
                                   [this, name]
                                   {
                                       auto view = std::make_unique<blueprint::View>();
                                       created.insert (name);
                                       // The key is taken before the unique_ptr is moved into the
                                       // pair, while view.get() still gives the address the
                                       // component tree will hold.
                                       live.emplace (view.get(), name);
                                       auto shadow = std::make_unique<blueprint::ShadowView> (view.get());
                                       return blueprint::ViewManager::ViewPair{std::move (view), std::move (shadow)};
                                   });
        }
    }

    // The four native methods the bundle calls all answer with an empty var; without them the
    // bundle stops at the first one.
    void registerNativeFunctions()
    {
        for (const auto* name : {"beginParameterChangeGesture",
                                 "endParameterChangeGesture",
                                 "setParameterValueNotifyingHost",
                                 "getParameterValue"})
            root.registerNativeMethod (name, [] (const juce::var::NativeFunctionArgs&) { return juce::var(); });
    }

    void runBundle()
    {
        // The embedded bytes are read as UTF-8 with their explicit size, so the string does not
        // depend on a terminating zero.
        const juce::String bundle (juce::CharPointer_UTF8 (ScriptBundle::main_js),
                                   static_cast<size_t> (ScriptBundle::main_jsSize));
        root.evaluateScript (bundle, "main.js");
    }

    /** The element types whose views are on the root now. */
    std::multiset<juce::String> shownTypes()
    {
        // A multiset keeps repeats, so a type shown four times counts four. Children not found in
        // live are skipped but still walked, so views nested inside other components are found.
        std::multiset<juce::String> shown;
        // A std::function is used instead of a plain lambda so the walk can call itself
        // recursively.
        std::function<void (juce::Component&)> walk = [&] (juce::Component& component)
        {
            for (auto* child : component.getChildren())
            {
                // live only gains entries, so this walk over the current children, not the map,
                // decides what counts as shown once the script removes views.
                if (const auto found = live.find (child); found != live.end())
                    shown.insert (found->second);
                walk (*child);
            }
        };
        walk (root);
        return shown;
    }

    blueprint::View* shownView (const juce::String& type)
    {
        // Searches depth first, each child before its own children, and returns the first view of
        // the given type, or nullptr if none is on the root now.
        std::function<blueprint::View*(juce::Component&)> find = [&] (juce::Component& component) -> blueprint::View*
        {
            for (auto* child : component.getChildren())
            {
                if (const auto found = live.find (child); found != live.end() && found->second == type)
                    return dynamic_cast<blueprint::View*> (child);
                if (auto* inside = find (*child))
                    return inside;
            }
            return nullptr;
        };
        return find (root);
    }

    blueprint::ReactApplicationRoot root;
    juce::StringArray errors;
    std::set<juce::String> created;
    std::map<juce::Component*, juce::String> live;
};

// Builds a left-button press at the component's origin, with the component as both the event and
// the originating component, one click and no drag, so mouseDown can be called directly without a
// window.
juce::MouseEvent pressOn (juce::Component& component)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(),
                             {},
                             juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure,
                             juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation,
                             juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY,
                             &component,
                             &component,
                             now,
                             {},
                             now,
                             1,
                             false);
}
} // namespace

// Only the view types are registered, so the bundle must fail at the first missing native method
// with exactly one error and build no view at all.
TEST_F (ScriptUserInterface, RefusesToRunWithoutTheNativeFunctions)
{
    registerNativeViewTypes();
    runBundle();
    ASSERT_EQ (errors.size(), 1);
    EXPECT_EQ (errors[0], "Error: Native method is not registered: beginParameterChangeGesture");
    EXPECT_EQ (root.getViewManager().getNumViews(), 0);
}

TEST_F (ScriptUserInterface, NormalLayoutUntilTheAdvancedModeArrives)
{
    registerNativeViewTypes();
    registerNativeFunctions();
    runBundle();
    // ASSERT stops the test here and prints every script error, because the counts that follow
    // mean nothing if the bundle failed.
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // The normal layout: the main panel only, the whole window wide.
    const auto normal = shownTypes();
    for (const auto* type : {"BackgroundImageView",
                             "LeftPanAreaView",
                             "RightPanAreaView",
                             "InputLevelMeterView",
                             "OutputLevelMeterView",
                             "MasterGainSliderView",
                             "InputChannelConfigSelect",
                             "OutputChannelConfigSelect",
                             "AzimuthKnobView",
                             "ElevationKnobView",
                             "RadiusKnobView",
                             "AzimuthLabelView",
                             "ElevationLabelView",
                             "RadiusLabelView",
                             "AdvancedModeSwitch",
                             "HelpButton",
                             "ProductLogo"})
        EXPECT_EQ (normal.count (type), 1u) << type;
    EXPECT_EQ (normal.count ("GenericLabelView"), 4u); // master gain, X, Y, Z
    EXPECT_EQ (normal.count ("KnobView"), 0u);
    EXPECT_EQ (normal.count ("TranscodingQualitySlider"), 0u);
    // The meter's drawMode property and its positive height show that the script both set the
    // view's properties and laid it out.
    auto* meter = shownView ("InputLevelMeterView");
    ASSERT_NE (meter, nullptr);
    EXPECT_EQ (meter->getProperties()["drawMode"].toString(), "2");
    EXPECT_GT (meter->getHeight(), 0);

    // Another property changes nothing that is shown.
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isDark", true);
    // Comparing whole multisets checks both which types are shown and how many of each.
    EXPECT_EQ (shownTypes(), normal);

    // Advanced mode at once: the rotation and scale strip and the side panel join the main panel.
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isAdvanced", true);
    const auto advanced = shownTypes();
    EXPECT_EQ (advanced.count ("KnobView"), 7u); // yaw, pitch, roll, width, depth, height, density
    EXPECT_EQ (advanced.count ("RadianLabelView"), 3u);
    EXPECT_EQ (advanced.count ("ScaleLabelView"), 3u);
    EXPECT_EQ (advanced.count ("ScaleLinkSwitch"), 3u);
    // The advanced panels bring one more GenericLabelView than the normal layout's four.
    EXPECT_EQ (advanced.count ("GenericLabelView"), 5u);
    for (const auto* type : {"DarkModeSwitch",
                             "TranscodingQualitySlider",
                             "DistanceGainAttSelectView",
                             "DistanceGainAttPlotView",
                             "DistanceAttLinkSwitch",
                             "DistanceEqGainAttSelectView",
                             "DistanceEqGainAttPlotView"})
        EXPECT_EQ (advanced.count (type), 1u) << type;
    auto* slider = shownView ("TranscodingQualitySlider");
    ASSERT_NE (slider, nullptr);
    // The slider must sit in the right part of the 1030-wide root: its screen X must exceed 1030 ×
    // 0.7 = 721.
    EXPECT_GT (slider->getScreenX(), 1030 * 0.7);

    // And back: both panels and their views go.
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isAdvanced", false);
    // Getting back exactly the normal multiset means every view the advanced panels added has left
    // the tree.
    EXPECT_EQ (shownTypes(), normal);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (ScriptUserInterface, TheLogoSwitchesBetweenTheTopViewAndTheAboutPage)
{
    registerNativeViewTypes();
    registerNativeFunctions();
    runBundle();
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    // The logo must hold exactly one child, its click area, and the press goes straight to that
    // child's mouseDown. An ASSERT inside this lambda only returns from the lambda, not from the
    // test.
    auto clickLogo = [this]
    {
        auto* logo = shownView ("ProductLogo");
        ASSERT_NE (logo, nullptr);
        ASSERT_EQ (logo->getNumChildComponents(), 1);
        auto* clickArea = logo->getChildComponent (0);
        clickArea->mouseDown (pressOn (*clickArea));
    };

    // The first click replaces the main panel with the about page: LeftPanAreaView goes, and one
    // AboutBGView and two AboutTextViews come.
    clickLogo();
    auto shown = shownTypes();
    EXPECT_EQ (shown.count ("LeftPanAreaView"), 0u);
    EXPECT_EQ (shown.count ("AboutBGView"), 1u);
    EXPECT_EQ (shown.count ("AboutTextView"), 2u);
    // shownView returns the first AboutTextView in depth-first order, which is the one checked for
    // the header text.
    auto* header = shownView ("AboutTextView");
    ASSERT_NE (header, nullptr);
    EXPECT_EQ (header->getProperties()["text"].toString(), "Zozavodi Dodarir");

    // A second click brings the main panel back and removes the about page.
    clickLogo();
    shown = shownTypes();
    EXPECT_EQ (shown.count ("LeftPanAreaView"), 1u);
    EXPECT_EQ (shown.count ("AboutBGView"), 0u);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

// Advanced mode together with the about page must make the script create every registered type
// except ModalView at some point.
TEST_F (ScriptUserInterface, EveryNativeTypeButTheModalViewIsUsed)
{
    registerNativeViewTypes();
    registerNativeFunctions();
    runBundle();
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isAdvanced", true);
    auto* logo = shownView ("ProductLogo");
    ASSERT_NE (logo, nullptr);
    // Views created earlier and removed since still count, because created never shrinks.
    logo->getChildComponent (0)->mouseDown (pressOn (*logo->getChildComponent (0)));
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    std::set<juce::String> expected;
    for (const auto& type : zozavodi::getNativeViewTypes())
        if (juce::String (type.name) != "ModalView")
            expected.insert (type.name);
    // Set equality fails if any type other than ModalView was never created, or if ModalView was.
    EXPECT_EQ (created, expected);
}
