/*
 * Checks the help icon in two ways: the page address it opens is a well-formed https link to the
 * quick-start page with no query parameters, and a HelpButton made by a script calls its opener
 * with that same address once. In the second test the button is built through a script root, shown
 * in a desktop window and pressed through the window's peer. The opener fires only on the press,
 * and the script's event hook still sees both the press and the release.
 */
#include "ui/HelpButton.h"

#include "support/ScreenGrabber.h"

#include <blueprint/ReactApplicationRoot.h>
#include <gtest/gtest.h>

using namespace zozavodi;

TEST (HelpButton, OpensOnlyTheQuickStartPage)
{
    // getHelpPageUrl is static, so the address is checked with no component built.
    const auto url = HelpImageComponent::getHelpPageUrl();
    EXPECT_TRUE (url.isWellFormed());
    EXPECT_EQ (url.getScheme(), "https");
    // The failure message streams the whole address so a wrong path is visible.
    EXPECT_TRUE (url.toString (false).endsWith ("/docs/Dodarir/getting-started/quickstart")) << url.toString (false);
    EXPECT_TRUE (url.getParameterNames().isEmpty());
}

// The icon as the script makes it: an element of a script root, shown in a window, clicked
// through the window. The page opener is a recorder, so nothing is launched.
TEST (HelpButtonOnScreen, APressOnTheIconOpensThePageAndReachesTheScript)
{
    // Declared before the root, so it is destroyed after it and the opener's reference stays valid
    // for the view's whole life.
    juce::StringArray opened;
    blueprint::ReactApplicationRoot root;
    root.registerViewType ("HelpButton",
                           [&opened]
                           {
                               auto view = std::make_unique<HelpButton> ([&opened] (const juce::URL& url)
                                                                         { opened.add (url.toString (false)); });
                               // The shadow holds the view's raw pointer while ownership of both
                               // moves into the pair.
                               auto shadow = std::make_unique<blueprint::ShadowView> (view.get());
                               return blueprint::ViewManager::ViewPair{std::move (view), std::move (shadow)};
                           });
    juce::StringArray errors;
    root.onScriptError = [&] (const blueprint::EcmascriptEngine::Error& error) { errors.add (error.what()); };
    // The script keeps only Down and Up events of the help instance, sizes it 40x40, appends it to
    // the root and commits the layout.
    root.evaluateScript (R"(
        var B = __NativeBindings__, events = [];
        B.dispatchViewEvent = function (id, type) { if (id === help && /Down|Up/.test(type)) events.push(type); };
        var help = B.createViewInstance('HelpButton');
        B.setViewProperty(help, 'width', 40);
        B.setViewProperty(help, 'height', 40);
        B.insertChild(B.getRootInstanceId(), help, -1);
        B.resetAfterCommit();)");
    // If the script failed, no icon exists and every later check would test nothing.
    ASSERT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");

    installHostXErrorHandler();
    // In the root's 120x80 frame, (20,20) lies on the 40x40 icon, (80,20) beside it and (100,70)
    // inside the root but off the icon.
    root.setBounds (100, 100, 120, 80);
    root.addToDesktop (0);
    root.setVisible (true);

    auto time = juce::Time::currentTimeMillis();
    // Each event is stamped 1000 ms after the last so no two presses pair into a double click. The
    // modifiers are also written to the global state the framework reads.
    const auto send = [&] (juce::Point<float> position, bool down)
    {
        const auto mods = down ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = mods;
        root.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                          position,
                                          mods,
                                          juce::MouseInputSource::defaultPressure,
                                          juce::MouseInputSource::defaultOrientation,
                                          time += 1000);
    };

    // Opened on the press; a release outside the icon changes nothing.
    send ({20.0f, 20.0f}, true);
    EXPECT_EQ (opened, juce::StringArray (HelpImageComponent::getHelpPageUrl().toString (false)));
    send ({100.0f, 70.0f}, false);
    EXPECT_EQ (opened.size(), 1);

    // A press beside the icon opens nothing.
    send ({80.0f, 20.0f}, true);
    send ({80.0f, 20.0f}, false);
    EXPECT_EQ (opened.size(), 1);
    // Clears the global button state so a later test does not start with the left button held.
    juce::ModifierKeys::currentModifiers = {};

    // The element itself heard the icon's press and release, for the script's own callbacks.
    EXPECT_EQ (root.evaluateScript ("events.join(',')").toString(), "onMouseDown,onMouseUp");
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}
