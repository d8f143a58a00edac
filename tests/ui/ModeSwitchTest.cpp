/*
 * Checks the dark-mode and advanced-mode switches as the plug-in creates them: each is built by
 * its registered native-view factory, put in a window of its own, and pressed with mouse events
 * sent through the window's peer. Each case names the config-state property its switch flips and
 * the other one, which must stay false. Events are timestamped on the bench's own clock, so the
 * gap passed in decides how closely a press follows the event before it, which the double-click
 * test relies on.
 */
#include "plugin/DodarirAudioProcessor.h"
#include "support/ScreenGrabber.h"
#include "ui/AdvancedModeSwitch.h"
#include "ui/DarkModeSwitch.h"
#include "ui/NativeViewRegistry.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
// One switch as the script makes it, built by its registered factory on the processor's tree and
// shown in a window of its own; the mouse reaches it through the window, as a user's would.
class SwitchBench
{
public:
    static constexpr int width = 60, height = 30;

    // Scans every registered type; if none matches the name, the constructor throws, which fails
    // the test.
    explicit SwitchBench (const juce::String& type)
    {
        for (const auto& entry : getNativeViewTypes())
            if (type == entry.name)
            {
                // The factory returns the view and its shadow view as a pair; the bench keeps both
                // for its lifetime.
                auto pair = entry.factory (context);
                view = std::move (pair.first);
                shadow = std::move (pair.second);
            }
        if (view == nullptr)
            throw std::invalid_argument ("no view type " + type.toStdString());

        installHostXErrorHandler();
        view->setBounds (100, 100, width, height);
        view->addToDesktop (0);
        view->setVisible (true);
    }

    // currentModifiers is a static that send sets, so it is reset here to keep a held button from
    // reaching later tests.
    ~SwitchBench() { juce::ModifierKeys::currentModifiers = {}; }

    // Presses default to 1000 ms after the last event and releases to 20 ms; the double-click test
    // passes 50 ms to make its second press follow closely.
    void press (juce::Point<int> position, juce::int64 gapMs = 1000) { send (position, true, gapMs); }
    void release (juce::Point<int> position, juce::int64 gapMs = 20) { send (position, false, gapMs); }

    // An unset property reads as a void var, which casts to false.
    bool value (const juce::Identifier& property) { return static_cast<bool> (processor.getConfigState()[property]); }

    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    // Declared after the processor, so it is built from an existing processor and manager.
    NativeViewContext context{processor.getApvtsManager(), processor, openGLContext};
    std::unique_ptr<blueprint::View> view;
    std::unique_ptr<blueprint::ShadowView> shadow;

private:
    void send (juce::Point<int> position, bool buttonDown, juce::int64 gapMs)
    {
        const auto mods =
            buttonDown ? juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        // Keeps the static modifier state in step with the event being sent.
        juce::ModifierKeys::currentModifiers = mods;
        // Times only move forward by the given gap, so event order and spacing do not depend on
        // the wall clock.
        time += gapMs;
        view->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse,
                                           position.toFloat(),
                                           mods,
                                           juce::MouseInputSource::defaultPressure,
                                           juce::MouseInputSource::defaultOrientation,
                                           time);
    }

    juce::int64 time = juce::Time::currentTimeMillis();
};

struct SwitchCase
{
    const char* type;
    const juce::Identifier& flipped;
    const juce::Identifier& untouched;
};

// By reference: the identifiers are statics of the plug-in code, which may be built after this file's.
const SwitchCase switchCases[]{
    {"DarkModeSwitch", ConfigStateIds::isDark, ConfigStateIds::isAdvanced},
    {"AdvancedModeSwitch", ConfigStateIds::isAdvanced, ConfigStateIds::isDark},
};

// With the 60 by 30 view: centre is (30, 15), the far corner (59, 29) is its last pixel, and
// outside (100, 70) lies beyond it.
const juce::Point<int> centre{SwitchBench::width / 2, SwitchBench::height / 2};
const juce::Point<int> farCorner{SwitchBench::width - 1, SwitchBench::height - 1};
const juce::Point<int> outside{SwitchBench::width + 40, SwitchBench::height + 40};
} // namespace

TEST (ModeSwitchOnScreen, APressFlipsItsPropertyAtOnceAndTheReleaseDoesNothing)
{
    for (const auto& c : switchCases)
    {
        SwitchBench bench (c.type);
        ASSERT_FALSE (bench.value (c.flipped)) << c.type;

        bench.press (centre);
        EXPECT_TRUE (bench.value (c.flipped)) << c.type;
        bench.release (centre);
        EXPECT_TRUE (bench.value (c.flipped)) << c.type << ": the release flips nothing";

        // The whole view is the switch, and a release outside it changes nothing either.
        bench.press (farCorner);
        // A second press, at the far corner, flips the property back.
        EXPECT_FALSE (bench.value (c.flipped)) << c.type;
        bench.release (outside);
        EXPECT_FALSE (bench.value (c.flipped)) << c.type;

        EXPECT_FALSE (bench.value (c.untouched)) << c.type;
    }
}

TEST (ModeSwitchOnScreen, ADoubleClickFlipsTwice)
{
    for (const auto& c : switchCases)
    {
        SwitchBench bench (c.type);
        int doubleClicks = 0;
        CustomizableMouseListener counter;
        counter.onMouseDoubleClick = [&doubleClicks] (const juce::MouseEvent&) { ++doubleClicks; };
        // Added with nested events on, so the counter hears double clicks on the view's children
        // too.
        bench.view->addMouseListener (&counter, true);

        bench.press (centre);
        bench.release (centre);
        bench.press (centre, 50);
        bench.release (centre);
        // Removed before the counter, declared after the bench, is destroyed.
        bench.view->removeMouseListener (&counter);

        EXPECT_EQ (doubleClicks, 1) << c.type << ": the framework saw a double click";
        // Two presses flip the property twice, back to false.
        EXPECT_FALSE (bench.value (c.flipped)) << c.type;
    }
}

TEST (ModeSwitchOnScreen, AfterARestoreTheSwitchFlipsTheNewTree)
{
    for (const auto& c : switchCases)
    {
        SwitchBench bench (c.type);
        juce::ValueTree restored (ConfigStateIds::type);
        restored.setProperty (c.flipped, true, nullptr);
        restored.setProperty (c.untouched, true, nullptr);
        // What the processor's restore does: the tree object is replaced in place.
        bench.processor.getConfigState() = restored;

        bench.press (centre);
        bench.release (centre);
        // The press flips the restored true back to false and leaves the other property as
        // restored.
        EXPECT_FALSE (static_cast<bool> (restored[c.flipped])) << c.type;
        EXPECT_TRUE (static_cast<bool> (restored[c.untouched])) << c.type;
    }
}
