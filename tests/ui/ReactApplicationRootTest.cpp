/*
 * Checks blueprint::ReactApplicationRoot through the script's __NativeBindings__ object and
 * through its view manager. The areas covered are creating, nesting, moving and removing views;
 * passing properties of each kind; flexbox layout and resizing; events and size reports sent to
 * the script; timers; error reporting; and running bundles. The RootTest fixture gives each test a
 * 400 x 300 root and a list of every reported script error. Views are addressed by the ids that
 * scripts return. The tests compare a view's layout-node children with its component children, so
 * both trees are seen to agree. Timer tests pump the message loop with pumpUntil.
 */
#include "support/MessageLoop.h"

#include <blueprint/RawTextView.h>
#include <blueprint/ReactApplicationRoot.h>
#include <functional>
#include <gtest/gtest.h>

namespace
{
using blueprint::ReactApplicationRoot;
using blueprint::View;
using blueprint::ViewId;

// A root of 400 x 300 that keeps every script error it reports.
class RootTest : public ::testing::Test
{
protected:
    // Each test gets its own root, so views, ids and script globals from one test never reach
    // another.
    RootTest()
    {
        // The handler is set before any script runs, so even the first evaluation's errors are
        // kept.
        root.onScriptError = [this] (const blueprint::EcmascriptEngine::Error& error) { errors.add (error.what()); };
        // The layout expectations below (200 for 50%, a stretched height of 300) rely on this
        // size.
        root.setSize (400, 300);
    }

    // Every call declares B and ROOT again; other script globals persist between calls, which
    // later tests use to read values back. The result is the value of the script's last
    // expression.
    juce::var run (const juce::String& code)
    {
        return root.evaluateScript ("var B = __NativeBindings__; var ROOT = B.getRootInstanceId();\n" + code);
    }

    // Looks up the view named by a script id; an id that names no view fails the expectation.
    View& view (const juce::var& id)
    {
        auto* found = root.getViewManager().getViewById (static_cast<ViewId> (id));
        EXPECT_NE (found, nullptr);
        return *found;
    }

    // The ids of a view's child views in order, as layout nodes and as components.
    juce::Array<ViewId> layoutChildren (const juce::var& id)
    {
        juce::Array<ViewId> ids;
        // Walks the shadow view's layout children and maps each one back to its view id through
        // the view it is attached to.
        for (auto* child : root.getViewManager().getShadowViewById (static_cast<ViewId> (id))->getChildren())
            ids.add (child->getAttachedView()->getViewId());
        return ids;
    }

    juce::Array<ViewId> componentChildren (const juce::var& id)
    {
        juce::Array<ViewId> ids;
        // Only children that are blueprint views are listed; any other component among the
        // children is skipped.
        for (auto* child : view (id).getChildren())
            if (auto* childView = dynamic_cast<View*> (child))
                ids.add (childView->getViewId());
        return ids;
    }

    // The root under test; its view id is what ROOT holds in the script.
    ReactApplicationRoot root;
    // Text of every script error the root reported, in order.
    juce::StringArray errors;
};

// The bindings object is one object under both global names, not two copies.
TEST_F (RootTest, BindingsObjectIsReachableUnderBothNames)
{
    EXPECT_TRUE (static_cast<bool> (run ("__BlueprintNative__ === __NativeBindings__")));
    EXPECT_EQ (static_cast<ViewId> (run ("ROOT")), root.getViewId());
}

TEST_F (RootTest, CreatesNestsMovesAndRemovesViews)
{
    // Builds ROOT holding a and b, with a holding c and c holding d; the array literal is returned
    // as the script's result.
    const auto ids = run (R"(
        var a = B.createViewInstance('View'), b = B.createViewInstance('View');
        var c = B.createViewInstance('View'), d = B.createViewInstance('View');
        B.insertChild(ROOT, a, -1); B.insertChild(ROOT, b, -1);
        B.insertChild(a, c, -1); B.insertChild(c, d, -1);
        [a, b, c, d])");
    const auto a = ids[0], b = ids[1], c = ids[2], d = ids[3];
    EXPECT_EQ (layoutChildren (root.getViewId()),
               (juce::Array<ViewId>{static_cast<ViewId> (a), static_cast<ViewId> (b)}));
    // Nesting in the layout tree is mirrored by the component tree.
    EXPECT_EQ (view (c).getParentComponent(), &view (a));

    // A child that has a parent is moved, never held twice.
    run ("B.insertChild(" + b.toString() + ", " + c.toString() + ", 0); B.insertChild(" + b.toString() + ", " +
         c.toString() + ", -1);");
    // Moving c under b left no copy of it under a, in either tree.
    EXPECT_TRUE (layoutChildren (a).isEmpty());
    EXPECT_EQ (layoutChildren (b), juce::Array<ViewId>{static_cast<ViewId> (c)});
    EXPECT_EQ (componentChildren (b), juce::Array<ViewId>{static_cast<ViewId> (c)});

    // removeChild takes the whole subtree with it.
    EXPECT_EQ (root.getViewManager().getNumViews(), 4);
    run ("B.removeChild(ROOT, " + b.toString() + ");");
    // Only a is left; the root is not counted in getNumViews.
    EXPECT_EQ (root.getViewManager().getNumViews(), 1);
    for (const auto& gone : {b, c, d})
        EXPECT_EQ (root.getViewManager().getViewById (static_cast<ViewId> (gone)), nullptr);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (RootTest, InsertIndexWithinSameParentMeansInsertBefore)
{
    struct Case
    {
        int moved, index;
        std::vector<int> expectedOrder;
    };
    // Within one parent, the index counts positions in the list before the move. In [0, 1, 2],
    // moving 0 to index 2 puts it before child 2, giving [1, 0, 2]. Index 1 for child 1 is before
    // itself, so the order is unchanged. Index 3 is past the end and appends, as -1 does.
    const Case cases[] = {
        {0, 2, {1, 0, 2}}, // before the third
        {2, 0, {2, 0, 1}},
        {0, -1, {1, 2, 0}},
        {1, 1, {0, 1, 2}},
        {1, 3, {0, 2, 1}},
    };
    for (const auto& c : cases)
    {
        // Each case starts from a fresh parent p with three children; ids[0] is p and ids[1] to
        // ids[3] are its children.
        const auto ids = run (R"(
            var p = B.createViewInstance('View'); B.insertChild(ROOT, p, -1);
            var k = [B.createViewInstance('View'), B.createViewInstance('View'), B.createViewInstance('View')];
            for (var i = 0; i < 3; ++i) B.insertChild(p, k[i], -1);
            [p].concat(k))");
        run ("B.insertChild(" + ids[0].toString() + ", " + ids[c.moved + 1].toString() + ", " + juce::String (c.index) +
             ");");

        juce::Array<ViewId> expected;
        for (auto i : c.expectedOrder)
            expected.add (static_cast<ViewId> (ids[i + 1]));
        // Both the layout tree and the component tree must show the new order.
        EXPECT_EQ (layoutChildren (ids[0]), expected) << "move " << c.moved << " to " << c.index;
        EXPECT_EQ (componentChildren (ids[0]), expected) << "move " << c.moved << " to " << c.index;
    }
}

TEST_F (RootTest, BadRequestsAreScriptErrorsNotCrashes)
{
    // Each call names something that cannot work: an unknown type, an unknown id, a parent that is
    // not an id, removing a child that was never inserted, putting the root or v inside v, an
    // unknown method, and raw text on a plain view. attempt catches each script exception and
    // records its message.
    const auto messages = run (R"(
        var out = [];
        function attempt(f) { try { f(); out.push('no error'); } catch (e) { out.push(e.message); } }
        var v = B.createViewInstance('View');
        attempt(function () { B.createViewInstance('NoSuchView'); });
        attempt(function () { B.setViewProperty(987654321, 'width', 10); });
        attempt(function () { B.insertChild(ROOT, 987654321, -1); });
        attempt(function () { B.insertChild('x', v, -1); });
        attempt(function () { B.removeChild(ROOT, v); });
        attempt(function () { B.insertChild(v, ROOT, -1); });
        attempt(function () { B.insertChild(v, v, -1); });
        attempt(function () { B.invokeViewMethod(v, 'nothing'); });
        attempt(function () { B.setRawTextValue(v, 'text'); });
        out)");
    ASSERT_TRUE (messages.isArray());
    for (const auto& message : *messages.getArray())
        EXPECT_NE (message.toString(), "no error");
    // The messages name what was wrong: the unknown type first, then the unknown id.
    EXPECT_NE (messages[0].toString().indexOf ("NoSuchView"), -1);
    EXPECT_NE (messages[1].toString().indexOf ("987654321"), -1);
}

TEST_F (RootTest, PropertiesOfEveryKindReachTheView)
{
    const auto id = run (R"(
        var v = B.createViewInstance('View');
        B.setViewProperty(v, 'text', 'hello');
        B.setViewProperty(v, 'number', 2.5);
        B.setViewProperty(v, 'flag', true);
        B.setViewProperty(v, 'options', [{ value: 1, label: 'One' }]);
        B.setViewProperty(v, 'style', { color: 'ff00ff00', size: 3 });
        B.setViewProperty(v, 'onChange', function (x) { return x * 2; });
        v)");
    // Every property reaches the view as a juce::var of its kind: string, number, bool, array of
    // objects, object, or function.
    const auto& props = view (id).getProperties();
    EXPECT_EQ (props["text"].toString(), "hello");
    EXPECT_DOUBLE_EQ (static_cast<double> (props["number"]), 2.5);
    EXPECT_TRUE (props["flag"].isBool() && static_cast<bool> (props["flag"]));
    EXPECT_EQ (props["options"][0]["label"].toString(), "One");
    EXPECT_EQ (static_cast<int> (props["style"]["size"]), 3);
    ASSERT_TRUE (props["onChange"].isMethod());
    juce::var argument (21);
    // Calling the stored property from C++ with 21 runs the script function, which returns 42.
    EXPECT_EQ (
        static_cast<int> (props["onChange"].getNativeFunction() (juce::var::NativeFunctionArgs ({}, &argument, 1))),
        42);
}

TEST_F (RootTest, FunctionPropertiesAreReleasedWithTheirViews)
{
    // Counts are taken relative to whatever the engine already retains before this test.
    const auto baseline = root.getEngine().getNumRetainedFunctions();
    run (R"(
        var p = B.createViewInstance('View'); B.insertChild(ROOT, p, -1);
        var q = B.createViewInstance('View'); B.insertChild(p, q, -1);
        B.setViewProperty(p, 'onMouseDown', function () {});
        B.setViewProperty(q, 'onMouseUp', function () {});
        B.setViewProperty(q, 'onMouseUp', function () {}); // the replaced one goes at once
        var keep = p;)");
    // Two remain: p's handler and q's latest one, since the replaced handler was released at once.
    EXPECT_EQ (root.getEngine().getNumRetainedFunctions(), baseline + 2);
    run ("B.removeChild(ROOT, keep);");
    // Removing p takes q with it, and both views' functions are released.
    EXPECT_EQ (root.getEngine().getNumRetainedFunctions(), baseline);
}

TEST_F (RootTest, ThousandCreateRemoveCyclesLeaveNothingBehind)
{
    const auto baseline = root.getEngine().getNumRetainedFunctions();
    // Each pass creates a view, a text view and a raw text child, sets a percentage width and a
    // function, lays them out through resetAfterCommit and removes them again, so any leak grows a
    // thousandfold.
    run (R"(
        for (var i = 0; i < 1000; ++i) {
            var p = B.createViewInstance('View'), t = B.createViewInstance('Text');
            var s = B.createTextViewInstance('run ' + i);
            B.setViewProperty(p, 'width', '50%');
            B.setViewProperty(p, 'onMouseDown', function () { return i; });
            B.insertChild(ROOT, p, -1); B.insertChild(p, t, -1); B.insertChild(t, s, -1);
            B.resetAfterCommit();
            B.removeChild(ROOT, p);
        })");
    // Nothing may be left: no views, no retained functions and no components under the root.
    EXPECT_EQ (root.getViewManager().getNumViews(), 0);
    EXPECT_EQ (root.getEngine().getNumRetainedFunctions(), baseline);
    EXPECT_EQ (root.getNumChildComponents(), 0);
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

// Flexbox results computed by hand, with the web defaults (row, stretch, shrink 1), in a
// 400 x 300 root.
TEST_F (RootTest, LayoutMatchesHandComputedFlexbox)
{
    struct Case
    {
        const char* name;
        const char* rootStyle;                // JSON object of root properties
        std::vector<const char*> childStyles; // JSON objects
        std::vector<juce::Rectangle<int>> expected;
    };
    // Worked values: a margin-top of 10% is taken from the width, 400, so the first margin child
    // sits at y 40; the second starts after 10 + 100 plus 5% of 400, which is 20, so at x 130. An
    // aspect ratio of 2 on width 200 gives height 100; height 60 with a ratio of 0.5 gives width
    // 30. Column heights accept both the number 50 and the string "50".
    const Case cases[] = {
        {"row, stretched", "{}", {R"({"width": 100})", R"({"width": 100})"}, {{0, 0, 100, 300}, {100, 0, 100, 300}}},
        {"column",
         R"({"flex-direction": "column"})",
         {R"({"height": 50})", R"({"height": "50"})"},
         {{0, 0, 400, 50}, {0, 50, 400, 50}}},
        {"percentages",
         R"({"align-items": "flex-start"})",
         {R"({"width": "50%", "height": "25%"})", R"({"width": "25%", "height": "100%"})"},
         {{0, 0, 200, 75}, {200, 0, 100, 300}}},
        {"margins (percentages of the width)",
         R"({"align-items": "flex-start"})",
         {R"({"width": 100, "height": 100, "margin-left": 10, "margin-top": "10%"})",
          R"({"width": 50, "height": 50, "margin-horizontal": "5%"})"},
         {{10, 40, 100, 100}, {130, 0, 50, 50}}},
        {"absolute position",
         "{}",
         {R"({"position": "absolute", "left": 20, "bottom": 30, "width": 50, "height": 40})",
          R"({"position": "absolute", "right": "10%", "top": "10%", "width": "10%", "height": 10})"},
         {{20, 230, 50, 40}, {320, 30, 40, 10}}},
        {"aspect ratio",
         R"({"align-items": "flex-start"})",
         {R"({"width": "50%", "aspect-ratio": 2})", R"({"height": 60, "aspect-ratio": 0.5})"},
         {{0, 0, 200, 100}, {200, 0, 30, 60}}},
        {"grow and shrink", "{}", {R"({"width": 100})", R"({"flex-grow": 1})"}, {{0, 0, 100, 300}, {100, 0, 300, 300}}},
        {"web default shrink",
         "{}",
         {R"({"width": 300})", R"({"width": 300})"},
         {{0, 0, 200, 300}, {200, 0, 200, 300}}},
        {"padding and centring",
         R"({"padding": 20, "justify-content": "center", "align-items": "center"})",
         {R"({"width": 100, "height": 60})"},
         {{150, 120, 100, 60}}},
        // "start" and "end" belong to views (a knob's angles), never to the layout.
        {"start and end are not edges",
         "{}",
         {R"({"position": "absolute", "start": "-180", "end": "180", "width": 50, "height": 40})"},
         {{0, 0, 50, 40}}},
        {"display none",
         "{}",
         {R"({"display": "none", "width": 100})", R"({"width": 100})"},
         {{0, 0, 0, 0}, {0, 0, 100, 300}}},
    };

    for (const auto& c : cases)
    {
        // A fresh root per case keeps earlier cases' children off its flex line; the copied
        // handler sends its errors to the fixture's list.
        ReactApplicationRoot fresh;
        fresh.onScriptError = root.onScriptError;
        fresh.setSize (400, 300);
        auto& manager = fresh.getViewManager();

        const auto rootStyle = juce::JSON::parse (c.rootStyle);
        // The root style may be "{}", which still parses to an object, just one with no
        // properties.
        if (auto* rootObject = rootStyle.getDynamicObject())
            for (const auto& property : rootObject->getProperties())
                manager.setViewProperty (fresh.getViewId(), property.name, property.value);

        std::vector<ViewId> children;
        for (const auto* style : c.childStyles)
        {
            const auto id = manager.createViewInstance ("View");
            const auto parsed = juce::JSON::parse (style);
            for (const auto& property : parsed.getDynamicObject()->getProperties())
                manager.setViewProperty (id, property.name, property.value);
            manager.insertChild (fresh.getViewId(), id, -1);
            children.push_back (id);
        }
        // Layout runs here directly from C++, with no script commit involved.
        fresh.performLayout();

        // Expected values: absolute bottom 30 gives y 300 - 30 - 40 = 230, and right 10% (40)
        // gives x 400 - 40 - 40 = 320; two 300-wide children in 400 shrink by 100 each to 200;
        // centring 100 x 60 gives (150, 120); a display none child is zero-sized and the next one
        // starts at 0.
        for (size_t i = 0; i < children.size(); ++i)
            EXPECT_EQ (manager.getViewById (children[i])->getBounds(), c.expected[i]) << c.name << ", child " << i;
    }
    EXPECT_TRUE (errors.isEmpty()) << errors.joinIntoString ("\n");
}

TEST_F (RootTest, LayoutFollowsResize)
{
    // resetAfterCommit lays out the tree: 50% of 400 is 200, and the height stretches to 300.
    const auto id = run ("var v = B.createViewInstance('View'); B.setViewProperty(v, 'width', '50%'); "
                         "B.insertChild(ROOT, v, -1); B.resetAfterCommit(); v");
    EXPECT_EQ (view (id).getBounds(), juce::Rectangle<int> (0, 0, 200, 300));
    // A resize alone lays out again: 50% of 800 is 400, stretched to the new height of 100.
    root.setSize (800, 100);
    EXPECT_EQ (view (id).getBounds(), juce::Rectangle<int> (0, 0, 400, 100));
}

TEST_F (RootTest, SizeReportsReachTheScriptAfterLayout)
{
    // The script replaces dispatchViewEvent, so onMeasure reports reach it, and records each
    // view's size by id.
    run (R"(
        var sizes = {};
        B.dispatchViewEvent = function (id, type, e) { if (type === 'onMeasure') sizes[id] = e.width + 'x' + e.height; };
        var v = B.createViewInstance('View'); B.setViewProperty(v, 'width', 120);
        B.insertChild(ROOT, v, -1); B.resetAfterCommit();)");
    // The width set (120) and the stretched height (300) are reported after the commit's layout.
    EXPECT_EQ (run ("sizes[v]").toString(), "120x300");
}

TEST_F (RootTest, DispatchEventReachesScriptListener)
{
    run ("var got = []; B.dispatchEvent = function () { got.push(Array.prototype.slice.call(arguments)); };");
    // dispatchEventWith passes its arguments separately, while dispatchEvent takes them as one
    // array; both reach the script as the same flat argument list.
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isDark", true);
    root.dispatchEvent ("SET_VERSION", {"1.10.0"});
    EXPECT_EQ (juce::JSON::toString (run ("got"), true),
               R"([["CONFIG_STATE_CHANGE", "isDark", true], ["SET_VERSION", "1.10.0"]])");
}

TEST_F (RootTest, TimersFireOnTheMessageThreadAndCanBeCleared)
{
    // The extra argument 'once' is handed to its callback; the cleared timeout must never fire;
    // the interval clears itself on its third tick.
    run (R"(
        var fired = [], ticks = 0;
        setTimeout(function (what) { fired.push(what); }, 5, 'once');
        var never = setTimeout(function () { fired.push('cleared'); }, 5);
        clearTimeout(never);
        var interval = setInterval(function () { if (++ticks === 3) clearInterval(interval); }, 1);)");
    EXPECT_TRUE (pumpUntil (
        [this] { return static_cast<int> (run ("ticks")) >= 3 && static_cast<int> (run ("fired.length")) >= 1; }));
    // A further 30 ms of dispatching gives any timer that wrongly survived a chance to fire before
    // the checks.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (30);
    EXPECT_EQ (juce::JSON::toString (run ("fired"), true), R"(["once"])");
    EXPECT_EQ (static_cast<int> (run ("ticks")), 3);
    // One-shot, cleared and finished timers all leave the root's pending list.
    EXPECT_EQ (root.getTimers().getNumPending(), 0);
}

TEST_F (RootTest, ThrowingScriptTimerAndListenerAreReportedAndRootSurvives)
{
    // The first error: a script that throws at top level.
    run ("throw new Error('bad bundle');");
    run ("B.dispatchEvent = function (name) { throw new Error('bad listener ' + name); };");
    root.dispatchEventWith ("PING");
    run ("setTimeout(function () { throw new Error('bad timer'); }, 1); var after = 0; setTimeout(function () { after "
         "= 1; }, 20);");
    // The later timer still firing shows that the throwing timer did not stop the timer queue.
    EXPECT_TRUE (pumpUntil ([this] { return static_cast<int> (run ("after")) == 1; }));

    // Exactly one report each for the bundle, the listener and the timer, in that order.
    ASSERT_EQ (errors.size(), 3) << errors.joinIntoString ("\n");
    EXPECT_NE (errors[0].indexOf ("bad bundle"), -1);
    EXPECT_NE (errors[1].indexOf ("bad listener PING"), -1);
    EXPECT_NE (errors[2].indexOf ("bad timer"), -1);

    // After all three errors the engine still evaluates, and views can still be created and
    // inserted.
    EXPECT_EQ (static_cast<int> (run ("1 + 1")), 2);
    EXPECT_EQ (static_cast<int> (run ("var v = B.createViewInstance('View'); B.insertChild(ROOT, v, -1); 7")), 7);
}

TEST_F (RootTest, EvaluatingAFileRunsTheCallbacksAroundTheScript)
{
    juce::TemporaryFile file (".js");
    // order survives between evaluations: it is created only when not yet defined, so a second run
    // appends to the first.
    ASSERT_TRUE (file.getFile().replaceWithText (
        "var order = (typeof order === 'undefined' ? [] : order); order.push('script');"));
    // Registering here makes registeredBefore callable by the bundle and by the after callback,
    // whose result "script1" shows the order of steps.
    root.beforeBundleEvaluated = [this] (const juce::File&)
    {
        root.registerNativeMethod ("registeredBefore",
                                   [] (const juce::var::NativeFunctionArgs&) { return juce::var (1); });
    };
    juce::String seenAfter;
    root.afterBundleEvaluated = [&] (const juce::File&)
    { seenAfter = root.getEngine().evaluate ("order.join() + registeredBefore()").toString(); };
    root.evaluate (file.getFile());
    EXPECT_EQ (seenAfter, "script1");

    // A file that cannot be read is reported as one script error, not a crash.
    root.evaluate (juce::File ("/nonexistent/main.js"));
    EXPECT_EQ (errors.size(), 1);

    // Text already read from the bundle runs the same way; the file only names it.
    juce::File namedBundle;
    root.afterBundleEvaluated = [&] (const juce::File& bundle)
    {
        namedBundle = bundle;
        seenAfter = root.getEngine().evaluate ("order.join()").toString();
    };
    // The text is run as given, and the file only names the bundle for the callbacks. Its throw is
    // reported as "Error: late", and the after callback still ran, appending to the earlier order.
    root.evaluate ("order.push('text'); throw new Error('late');", juce::File ("/elsewhere/main.js"));
    EXPECT_EQ (seenAfter, "script,text");
    EXPECT_EQ (namedBundle, juce::File ("/elsewhere/main.js"));
    ASSERT_EQ (errors.size(), 2);
    EXPECT_EQ (errors[1], "Error: late");
}

} // namespace
