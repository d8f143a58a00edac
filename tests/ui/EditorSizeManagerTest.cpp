/*
 * Checks how the editor size manager sizes an editor and fills its resize constrainer as the
 * config tree switches between normal and advanced mode, bounded by a display user area that a
 * test lookup supplies. SizedEditor wires the pieces in the order the plug-in opens its editor:
 * host scale, first size, limits, then listening to the config tree. After that, only changes to
 * isAdvanced on that tree are meant to resize. Limits are read back from the editor's constrainer
 * and compared exactly, the aspect ratio included as a double.
 */
#include "ui/EditorSizeManager.h"

#include "plugin/DodarirAudioProcessor.h"
#include "support/BareProcessor.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <optional>

using namespace zozavodi;

namespace
{
// Ratio of the advanced width to the normal width: 1407 / 1030.
constexpr float wideningFactor = 1.3660194f;
// Normal aspect ratio, 1030 / 658, compared with exact equality below.
constexpr double normalRatio = 1.5653496f;
// Advanced aspect ratio, 1407 / 853.
constexpr double advancedRatio = 1.6494725f;

// A concrete editor with no content of its own, giving the manager a real component to size.
struct StubEditor : juce::AudioProcessorEditor
{
    explicit StubEditor (juce::AudioProcessor& p)
        : juce::AudioProcessorEditor (p)
    {
    }
};

// A config tree carrying both properties the manager's listener can see; only isAdvanced should
// ever lead to a resize.
juce::ValueTree makeConfigState (bool advanced)
{
    juce::ValueTree tree{ConfigStateIds::type};
    tree.setProperty (ConfigStateIds::isAdvanced, advanced, nullptr);
    tree.setProperty (ConfigStateIds::isDark, false, nullptr);
    return tree;
}

/** An editor that opens the way the plug-in's does, on a display whose user area the test sets
    (nothing = no display known). */
struct SizedEditor
{
    explicit SizedEditor (std::optional<juce::Rectangle<int>> area,
                          bool advanced = false,
                          float scale = 1.0f,
                          bool useDisplayList = false)
        : configState (makeConfigState (advanced))
        , userArea (area)
    {
        // An empty lookup makes the manager use its default, which reads the desktop's display
        // list. Otherwise every lookup is recorded and answered with the area the test chose, or
        // with nothing.
        EditorSizeManager::UserAreaLookup lookup;
        if (! useDisplayList)
            lookup = [this] (juce::Rectangle<int> screenBounds)
            {
                lastLookedUp = screenBounds;
                return userArea;
            };

        // Created at scale 1; a host scale is then given to both the editor and the manager, so
        // limits come out in the editor's own pixels.
        manager = std::make_unique<EditorSizeManager> (&editor, configState, 1.0f, wideningFactor, lookup);
        if (scale != 1.0f)
        {
            editor.setScaleFactor (scale);
            manager->setScale (scale);
        }
        editor.setResizable (true, true);
        editor.setSize (1030, 658);
        manager->updateResizeLimits (editor.getScreenBounds());
        // The listener is attached only after the first size and limits are set, so the tree's
        // initial isAdvanced triggers nothing. Opening in advanced mode is applied once, by the
        // explicit call below.
        configState.addListener (manager.get());
        if (advanced)
            manager->resizeForAdvancedMode();
    }

    juce::Rectangle<int> size() const { return {editor.getWidth(), editor.getHeight()}; }
    void setAdvanced (bool advanced) { configState.setProperty (ConfigStateIds::isAdvanced, advanced, nullptr); }
    juce::ComponentBoundsConstrainer& constrainer() { return *editor.getConstrainer(); }

    BareProcessor processor;
    StubEditor editor{processor};
    juce::ValueTree configState;
    std::optional<juce::Rectangle<int>> userArea;
    std::optional<juce::Rectangle<int>> lastLookedUp;
    // Declared last, so it is destroyed first, while the editor and tree it refers to are still
    // alive.
    std::unique_ptr<EditorSizeManager> manager;
};

juce::Rectangle<int> sizeOf (int w, int h)
{
    return {w, h};
}

struct Limits
{
    int minW, minH, maxW, maxH;
    double ratio;
};

// The constrainer's minima, maxima and fixed aspect ratio gathered into one comparable value.
Limits limitsOf (juce::ComponentBoundsConstrainer& c)
{
    return {
        c.getMinimumWidth(), c.getMinimumHeight(), c.getMaximumWidth(), c.getMaximumHeight(), c.getFixedAspectRatio()};
}

// SCOPED_TRACE labels any failing field with the case name.
void expectLimits (const Limits& actual, const Limits& expected, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_EQ (actual.minW, expected.minW);
    EXPECT_EQ (actual.minH, expected.minH);
    EXPECT_EQ (actual.maxW, expected.maxW);
    EXPECT_EQ (actual.maxH, expected.maxH);
    EXPECT_EQ (actual.ratio, expected.ratio);
}

// A 3840 x 2160 area, large enough that the advanced size never reaches its edges.
const juce::Rectangle<int> largeDisplay{0, 0, 3840, 2160};
} // namespace

TEST (EditorSizeManager, SwitchingModesWidensAndNarrowsWithinTheDisplay)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> userArea;
        int startWidth, startHeight;
        juce::Rectangle<int> advanced;
        std::optional<juce::Rectangle<int>> backToNormal;
    };
    const Case cases[] = {
        {"large display", largeDisplay, 1030, 658, sizeOf (1407, 853), sizeOf (1030, 658)},
        {"from 900 wide", largeDisplay, 900, 575, sizeOf (1230, 746), sizeOf (900, 575)},
        // 1407 > 1280: the width is the usable width, the height floor (1280 / 1.6494725).
        {"wider than the display", {0, 0, 1280, 1024}, 1030, 658, sizeOf (1280, 776), std::nullopt},
        // 853 > 800: the height is 800 - 20, the width floor (780 * 1.6494725).
        {"taller than the display", {0, 0, 1920, 800}, 1030, 658, sizeOf (1286, 780), std::nullopt},
        // Both: width 1300 gives height 788 > 700, so 680 and floor (680 * 1.6494725).
        {"wider and taller", {0, 0, 1300, 700}, 1030, 658, sizeOf (1121, 680), std::nullopt},
        // A display away from the origin: only its size counts.
        {"second display", {3840, 200, 1920, 800}, 1030, 658, sizeOf (1286, 780), std::nullopt},
    };

    // Each case opens at 1030 x 658, then takes its own starting size. Widening starts from that
    // width, so 900 x 575 becomes 1230 x 746.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SizedEditor sized{c.userArea};
        EXPECT_EQ (sized.size(), sizeOf (1030, 658));
        sized.editor.setSize (c.startWidth, c.startHeight);

        sized.setAdvanced (true);
        EXPECT_EQ (sized.size(), c.advanced);
        EXPECT_EQ (sized.constrainer().getFixedAspectRatio(), advancedRatio);
        // The minimum width follows the mode: 861 in advanced mode and 631 in normal.
        EXPECT_EQ (sized.constrainer().getMinimumWidth(), 861);

        sized.setAdvanced (false);
        // Narrowing restores the starting size exactly only where the display did not cut down the
        // advanced size.
        if (c.backToNormal.has_value())
            EXPECT_EQ (sized.size(), *c.backToNormal);
        EXPECT_EQ (sized.constrainer().getFixedAspectRatio(), normalRatio);
        EXPECT_EQ (sized.constrainer().getMinimumWidth(), 631);
    }
}

TEST (EditorSizeManager, OpeningInAdvancedModeWidensOnce)
{
    SizedEditor sized{largeDisplay, true};
    EXPECT_EQ (sized.size(), sizeOf (1407, 853));
    // The maxima come from the 3840 x 2160 area, with 15 taken off the height: 2145.
    expectLimits (limitsOf (sized.constrainer()), {861, 524, 3840, 2145, advancedRatio}, "advanced limits");
}

TEST (EditorSizeManager, LimitsAndAspectRatioFollowTheModeAndTheDisplay)
{
    struct Case
    {
        const char* name;
        std::optional<juce::Rectangle<int>> userArea;
        bool advanced;
        float scale;
        Limits expected;
    };
    // The size the manager takes for the area when no display is known.
    constexpr int unbounded = EditorSizeManager::unboundedAreaSize;
    // Maximum height is the area's height less 15, e.g. 1080 - 15 = 1065. On a 400-high area that
    // gives 385, and the minimum height 403 is pulled down to it. At scale 1.5, 2560 / 1.5 =
    // 1706.7 rounds to 1707, and 1440 / 1.5 - 15 = 945.
    const Case cases[] = {
        {"normal", juce::Rectangle<int>{0, 0, 1920, 1080}, false, 1.0f, {631, 403, 1920, 1065, normalRatio}},
        {"advanced", juce::Rectangle<int>{0, 0, 1920, 1080}, true, 1.0f, {861, 524, 1920, 1065, advancedRatio}},
        // The minima never exceed the maxima.
        {"low display", juce::Rectangle<int>{0, 0, 1920, 400}, false, 1.0f, {631, 385, 1920, 385, normalRatio}},
        {"small display advanced",
         juce::Rectangle<int>{0, 0, 600, 400},
         true,
         1.0f,
         {600, 385, 600, 385, advancedRatio}},
        {"display lower than the margin",
         juce::Rectangle<int>{0, 0, 1920, 10},
         false,
         1.0f,
         {631, 0, 1920, 0, normalRatio}},
        // The maxima are in the editor's own pixels: a host scale of 2 halves them.
        {"scale 2", juce::Rectangle<int>{0, 0, 1920, 1080}, false, 2.0f, {631, 403, 960, 525, normalRatio}},
        // The scaled area is rounded outwards: x 0.5 .. 960, y 0 .. 540.5.
        {"scale 2, odd area", juce::Rectangle<int>{1, 0, 1919, 1081}, false, 2.0f, {631, 403, 960, 526, normalRatio}},
        {"scale 1.5", juce::Rectangle<int>{0, 0, 2560, 1440}, false, 1.5f, {631, 403, 1707, 945, normalRatio}},
        {"no display", std::nullopt, false, 1.0f, {631, 403, unbounded, unbounded - 15, normalRatio}},
        {"no display, advanced", std::nullopt, true, 1.0f, {861, 524, unbounded, unbounded - 15, advancedRatio}},
        {"no display, scale 2", std::nullopt, false, 2.0f, {631, 403, unbounded, unbounded - 15, normalRatio}},
    };

    for (const auto& c : cases)
    {
        SizedEditor sized{c.userArea, c.advanced, c.scale};
        expectLimits (limitsOf (sized.constrainer()), c.expected, c.name);
    }
}

TEST (EditorSizeManager, LooksUpTheDisplayOfTheEditorsScreenBounds)
{
    SizedEditor sized{largeDisplay};
    sized.editor.setTopLeftPosition (100, 50);
    sized.manager->updateResizeLimits (sized.editor.getScreenBounds());
    ASSERT_TRUE (sized.lastLookedUp.has_value());
    // The lookup receives the editor's full screen bounds, position included, not just its size.
    EXPECT_EQ (*sized.lastLookedUp, juce::Rectangle<int> (100, 50, 1030, 658));
}

TEST (EditorSizeManager, WidensTheEditorsOwnWidthUnderAHostScale)
{
    // On screen the editor is 2060 wide; widening that would overshoot to the display's size.
    SizedEditor sized{largeDisplay, false, 2.0f};
    // Widening must start from the editor's own 1030, not the 2060 it covers on screen.
    ASSERT_EQ (sized.editor.getScreenBounds().getWidth(), 2060);

    sized.setAdvanced (true);
    EXPECT_EQ (sized.size(), sizeOf (1407, 853));
    sized.setAdvanced (false);
    EXPECT_EQ (sized.size(), sizeOf (1030, 658));
}

TEST (EditorSizeManager, WithoutADisplayAdvancedModeStillWidens)
{
    // With no area the limits are unbounded, so the full widening to 1407 x 853 applies.
    SizedEditor sized{std::nullopt};
    sized.setAdvanced (true);
    EXPECT_EQ (sized.size(), sizeOf (1407, 853));
    sized.setAdvanced (false);
    EXPECT_EQ (sized.size(), sizeOf (1030, 658));
}

TEST (EditorSizeManager, TheDefaultLookupReadsTheDisplayList)
{
    SizedEditor sized{std::nullopt, false, 1.0f, true};
    const auto bounds = sized.editor.getScreenBounds();
    // The expectation follows whatever display the desktop reports for these bounds, so the test
    // holds with or without a display.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds, false);

    // Under a virtual display the area is that display's; a machine without one is unbounded.
    const auto area = display != nullptr ? display->userArea
                                         : juce::Rectangle<int> (EditorSizeManager::unboundedAreaSize,
                                                                 EditorSizeManager::unboundedAreaSize);
    // The minima are clamped to the maxima, the same rule as the "low display" case.
    expectLimits (limitsOf (sized.constrainer()),
                  {std::min (631, area.getWidth()),
                   std::min (403, area.getHeight() - 15),
                   area.getWidth(),
                   area.getHeight() - 15,
                   normalRatio},
                  display != nullptr ? "display" : "no display");
}

TEST (EditorSizeManager, IgnoresAScaleThatWouldDivideByNothing)
{
    // Zero, a negative, NaN, infinity and negative zero: each would make dividing by the scale
    // meaningless.
    const float badScales[] = {
        0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -0.0f};

    SizedEditor sized{juce::Rectangle<int>{0, 0, 1920, 1080}};
    // Scale 2 comes first so the checks show a rejected value keeps it, rather than resetting to
    // 1.
    sized.manager->setScale (2.0f);
    for (const auto bad : badScales)
    {
        sized.manager->setScale (bad);
        EXPECT_EQ (sized.manager->getScale(), 2.0f);
    }
    sized.manager->updateResizeLimits (sized.editor.getScreenBounds());
    // The kept scale still divides the area: 1920 / 2 = 960 and 1080 / 2 - 15 = 525.
    expectLimits (limitsOf (sized.constrainer()), {631, 403, 960, 525, normalRatio}, "previous scale kept");

    EditorSizeManager startedBad{&sized.editor, sized.configState, 0.0f, wideningFactor, [] (auto) {
                                     return std::optional<juce::Rectangle<int>>{};
                                 }};
    // A bad scale at construction falls back to 1.
    EXPECT_EQ (startedBad.getScale(), 1.0f);
}

TEST (EditorSizeManager, TakesAHostScaleWithinWhatADisplayCanUse)
{
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto infinity = std::numeric_limits<float>::infinity();
    // Finite positive scales are clamped into 0.25 .. 8, so even denorm_min is raised to 0.25
    // rather than rejected. Zero, negatives, NaN and infinities give nullopt.
    const std::pair<float, std::optional<float>> cases[] = {
        {1.0f, 1.0f},
        {1.25f, 1.25f},
        {4.0f, 4.0f},
        {8.0f, 8.0f},
        {16.0f, 8.0f},
        {30.0f, 8.0f},
        {std::numeric_limits<float>::max(), 8.0f},
        {0.5f, 0.5f},
        {1.0e-30f, 0.25f},
        {std::numeric_limits<float>::denorm_min(), 0.25f},
        {0.0f, std::nullopt},
        {-0.0f, std::nullopt},
        {-2.0f, std::nullopt},
        {nan, std::nullopt},
        {infinity, std::nullopt},
        {-infinity, std::nullopt},
    };
    for (const auto& [hostScale, expected] : cases)
        EXPECT_EQ (EditorSizeManager::usableScale (hostScale), expected) << hostScale;

    SizedEditor sized{juce::Rectangle<int>{0, 0, 1920, 1080}};
    sized.manager->setScale (30.0f);
    // setScale keeps the clamped value, so 30 is stored as maximumScale.
    EXPECT_EQ (sized.manager->getScale(), EditorSizeManager::maximumScale);
}

TEST (EditorSizeManager, OtherPropertiesAndOtherTreesDoNotResize)
{
    SizedEditor sized{largeDisplay};
    juce::ValueTree otherTree{"OtherState"};
    // The manager also listens to otherTree, so the checks below show it filters on which tree and
    // property changed, not merely on being notified.
    otherTree.addListener (sized.manager.get());
    auto child = juce::ValueTree{"Child"};
    sized.configState.appendChild (child, nullptr);

    // Only isAdvanced on the config tree itself may resize. A different property, isAdvanced on a
    // child, on another tree, or that tree being replaced by one with isAdvanced set must all
    // leave the size and ratio alone.
    sized.configState.setProperty (ConfigStateIds::isDark, true, nullptr);
    otherTree.setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    child.setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    juce::ValueTree replacement{"OtherState"};
    replacement.setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    otherTree = replacement;

    EXPECT_EQ (sized.size(), sizeOf (1030, 658));
    EXPECT_EQ (sized.constrainer().getFixedAspectRatio(), normalRatio);
    otherTree.removeListener (sized.manager.get());
}

TEST (EditorSizeManager, ARestoreResizesOnlyWhenTheModeChanges)
{
    struct Case
    {
        const char* name;
        bool advancedBefore;
        std::optional<bool> restoredAdvanced; // nothing: the restored tree lacks the property
        juce::Rectangle<int> expectedSize;
        Limits expectedLimits;
    };
    const Case cases[] = {
        {"normal kept", false, false, sizeOf (900, 575), {631, 403, 3840, 2145, normalRatio}},
        {"normal kept, property missing", false, std::nullopt, sizeOf (900, 575), {631, 403, 3840, 2145, normalRatio}},
        {"advanced kept", true, true, sizeOf (1230, 746), {861, 524, 3840, 2145, advancedRatio}},
        {"normal to advanced", false, true, sizeOf (1230, 746), {861, 524, 3840, 2145, advancedRatio}},
        {"advanced to normal", true, false, sizeOf (900, 575), {631, 403, 3840, 2145, normalRatio}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SizedEditor sized{largeDisplay};
        // Starting at 900 x 575 makes the expected sizes 900 x 575 in normal mode and 1230 x 746
        // in advanced.
        sized.editor.setSize (900, 575);
        sized.setAdvanced (c.advancedBefore);
        // The user's own size in the mode before the restore.
        sized.editor.setSize (c.advancedBefore ? 1230 : 900, c.advancedBefore ? 746 : 575);

        juce::ValueTree restored{ConfigStateIds::type};
        if (c.restoredAdvanced.has_value())
            restored.setProperty (ConfigStateIds::isAdvanced, *c.restoredAdvanced, nullptr);
        // Assigning a whole tree is how a restore arrives. The expectations treat a missing
        // isAdvanced as normal, and the size changes only when the restored mode differs from the
        // one before; the limits always follow the restored mode.
        sized.configState = restored;

        EXPECT_EQ (sized.size(), c.expectedSize);
        expectLimits (limitsOf (sized.constrainer()), c.expectedLimits, c.name);
    }
}

TEST (EditorSizeManager, ANotificationWithoutAChangeDoesNotWidenAgain)
{
    SizedEditor sized{largeDisplay, true};
    // Re-sending the notification with isAdvanced already true must not widen 1407 a second time.
    sized.configState.sendPropertyChangeMessage (ConfigStateIds::isAdvanced);
    EXPECT_EQ (sized.size(), sizeOf (1407, 853));
}

TEST (EditorSizeManager, SetsTheAspectRatioWhenTheConstrainerWasRemoved)
{
    SizedEditor sized{largeDisplay};
    // With the constrainer removed, the switch still resizes and leaves a constrainer holding the
    // advanced ratio on the editor.
    sized.editor.setConstrainer (nullptr);
    sized.setAdvanced (true);

    EXPECT_EQ (sized.size(), sizeOf (1407, 853));
    ASSERT_NE (sized.editor.getConstrainer(), nullptr);
    EXPECT_EQ (sized.constrainer().getFixedAspectRatio(), advancedRatio);
}

TEST (EditorSizeManager, StopsListeningWhenDestroyed)
{
    SizedEditor sized{largeDisplay};
    // Destroying the manager detaches it from the tree, so the later change reaches no listener
    // and the size stays.
    sized.manager.reset();
    sized.setAdvanced (true);
    EXPECT_EQ (sized.size(), sizeOf (1030, 658));
}
