#include "ui/DodarirAudioProcessorEditor.h"

#include "blueprint/EcmascriptEngine.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ScreenGrabber.h"
#include "ui/DistanceAttPlotView.h"
#include "ui/EditorLookAndFeel.h"
#include "ui/scene/RightPanAreaView.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <malloc.h>
#include <memory>
#include <thread>

using namespace zozavodi;

namespace
{
std::unique_ptr<DodarirAudioProcessorEditor> openEditor (DodarirAudioProcessor& processor)
{
    return std::unique_ptr<DodarirAudioProcessorEditor> (
        dynamic_cast<DodarirAudioProcessorEditor*> (processor.createEditorIfNeeded()));
}

/** How many views of the attenuation plots the script shows: there are two in the advanced
    layout and none in the normal one. */
int shownAttenuationPlots (juce::Component& root)
{
    int count = 0;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& component)
    {
        count += dynamic_cast<DistanceAttPlotView*> (&component) != nullptr ? 1 : 0;
        for (auto* child : component.getChildren())
            walk (*child);
    };
    walk (root);
    return count;
}

/** The first view of the given type in a component tree, or null. */
template <typename ViewType> ViewType* findView (juce::Component& root)
{
    if (auto* view = dynamic_cast<ViewType*> (&root))
        return view;
    for (auto* child : root.getChildren())
        if (auto* view = findView<ViewType> (*child))
            return view;
    return nullptr;
}

/** The bytes the allocator has handed out and not had back, over all its arenas. */
double heapInUseBytes()
{
    const auto info = mallinfo2();
    return static_cast<double> (info.uordblks + info.hblkhd);
}

/** Keeps what is written to the framework's log while it lives. */
struct ScopedLogCapture : juce::Logger
{
    // The script's console reaches the log only on request.
    ScopedLogCapture()
    {
        setenv (blueprint::EcmascriptEngine::consoleSwitch, "1", 1);
        juce::Logger::setCurrentLogger (this);
    }
    ~ScopedLogCapture() override
    {
        juce::Logger::setCurrentLogger (nullptr);
        unsetenv (blueprint::EcmascriptEngine::consoleSwitch);
    }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::StringArray scriptEvents() const
    {
        juce::StringArray events;
        for (const auto& line : lines)
            if (line.startsWith ("[log] CONFIG_STATE_CHANGE") || line.startsWith ("[log] SET_VERSION"))
                events.add (line.fromFirstOccurrenceOf ("[log] ", false, false));
        return events;
    }

    juce::StringArray lines;
};

// Points this process's temporary folder somewhere of its own, so that editors opened by tests
// running in parallel leave no files in it.
struct ScopedTemporaryFolder
{
    explicit ScopedTemporaryFolder (const juce::File& folderToUse)
        : folder (folderToUse)
    {
        if (const char* old = getenv ("TMPDIR"))
            previous = old;
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTemporaryFolder()
    {
        if (previous.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", previous.toRawUTF8(), 1);
    }

    juce::File folder;
    juce::String previous;
};

// Records every event the script receives, then lets the script handle it as before.
void spyOnScriptEvents (blueprint::ReactApplicationRoot& root)
{
    root.evaluateScript ("var seenEvents = [];"
                         "var handleEvent = __BlueprintNative__.dispatchEvent;"
                         "__BlueprintNative__.dispatchEvent = function() {"
                         "  seenEvents.push (Array.prototype.slice.call (arguments).join (','));"
                         "  return handleEvent.apply (this, arguments); };");
}

juce::String takeScriptEvents (blueprint::ReactApplicationRoot& root)
{
    return root.evaluateScript ("var e = seenEvents.join ('|'); seenEvents = []; e;").toString();
}

// Counts the script's commits: each one hands the native side its changes and lays every view
// out again.
void countScriptCommits (blueprint::ReactApplicationRoot& root)
{
    root.evaluateScript ("var commits = 0;"
                         "var commit = __BlueprintNative__.resetAfterCommit;"
                         "__BlueprintNative__.resetAfterCommit = function() {"
                         "  ++commits; return commit.apply (this, arguments); };");
}

int takeScriptCommits (blueprint::ReactApplicationRoot& root)
{
    return static_cast<int> (root.evaluateScript ("var c = commits; commits = 0; c;"));
}

/** A saved state whose "ConfigState" has these modes, as another project holds it. */
juce::MemoryBlock savedStateWith (bool isAdvanced, bool isDark)
{
    DodarirAudioProcessor source;
    source.getConfigState().setProperty (ConfigStateIds::isAdvanced, isAdvanced, nullptr);
    source.getConfigState().setProperty (ConfigStateIds::isDark, isDark, nullptr);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    return state;
}

/** Hands the processor a saved state as a host does, and waits until the editor has forwarded it
    to the script (events that spyOnScriptEvents records); returns what the script received. */
juce::String restoreWithEditorOpen (DodarirAudioProcessor& processor,
                                    blueprint::ReactApplicationRoot& root,
                                    const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    juce::String events;
    pumpUntil (
        [&]
        {
            events += takeScriptEvents (root);
            return events.isNotEmpty();
        },
        5000);
    // What the restore left for later runs, as a host's message loop runs it.
    pumpFor (10);
    return events;
}
} // namespace

TEST (DodarirAudioProcessorEditor, OpensWithTheBundleRunningAndTheInitialStateSent)
{
    DodarirAudioProcessor processor;
    processor.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const ScopedTemporaryFolder temporaryFolder (folder.getFile());

    ScopedLogCapture log;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    // Sized 1030 x 658, then widened at once for the advanced layout: 1407 x 853 where the display
    // has room for it, the advanced aspect ratio within the display otherwise.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds());
    if (display == nullptr || (display->userArea.getWidth() >= 1407 && display->userArea.getHeight() >= 853 + 15))
    {
        EXPECT_EQ (editor->getWidth(), 1407);
        EXPECT_EQ (editor->getHeight(), 853);
    }
    else
    {
        EXPECT_NEAR (editor->getWidth() / static_cast<double> (editor->getHeight()), 1.6494725, 0.01);
    }
    EXPECT_TRUE (editor->isResizable());
    EXPECT_TRUE (editor->isScriptLoaded());
    EXPECT_EQ (editor->getScriptRoot().getBounds(), editor->getLocalBounds());

    // Every property, then the version, right after evaluation; the script shows the advanced layout.
    EXPECT_EQ (log.scriptEvents().joinIntoString ("\n"),
               "CONFIG_STATE_CHANGE isAdvanced true\nCONFIG_STATE_CHANGE isDark false\nSET_VERSION 1.10.0");
    EXPECT_EQ (shownAttenuationPlots (editor->getScriptRoot()), 2);

    // The bundle file is gone once the script has run.
    EXPECT_EQ (folder.getFile().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    folder.getFile().deleteRecursively();
}

TEST (DodarirAudioProcessorEditor, ShowsTheFallbackWhenTheBundleCannotBeWritten)
{
    DodarirAudioProcessor processor;
    const ScopedTemporaryFolder temporaryFolder (juce::File ("/nonexistent-folder/for-bundles"));

    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isScriptLoaded());
    EXPECT_EQ (editor->getWidth(), 1030);
    EXPECT_EQ (editor->getHeight(), 658);
    EXPECT_EQ (editor->getScriptRoot().getViewManager().getNumViews(), 0);

    // Nothing to forward to, and nothing breaks.
    processor.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getWidth(), 1030);
}

TEST (DodarirAudioProcessorEditor, ForwardsConfigStateChangesAndReplacements)
{
    DodarirAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& root = editor->getScriptRoot();
    spyOnScriptEvents (root);
    EXPECT_EQ (shownAttenuationPlots (root), 0);

    processor.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    EXPECT_EQ (takeScriptEvents (root), "CONFIG_STATE_CHANGE,isDark,true");

    // Another tree with the same property names is not the editor's business.
    juce::ValueTree other (ConfigStateIds::type);
    other.setProperty (ConfigStateIds::isDark, false, nullptr);
    EXPECT_EQ (takeScriptEvents (root), "");

    // A state restore replaces the tree: every property is sent again, in order.
    juce::ValueTree restored (ConfigStateIds::type);
    restored.setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    restored.setProperty (ConfigStateIds::isDark, false, nullptr);
    processor.getConfigState() = restored;
    EXPECT_EQ (takeScriptEvents (root), "CONFIG_STATE_CHANGE,isAdvanced,true|CONFIG_STATE_CHANGE,isDark,false");
    EXPECT_EQ (shownAttenuationPlots (root), 2);
}

// A host restores saved states with the editor open, as preset browsing or an A/B compare does.
TEST (DodarirAudioProcessorEditor, RestoresThatSwitchTheLayoutKeepNothing)
{
    const auto normal = savedStateWith (false, false), advanced = savedStateWith (true, true);
    DodarirAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& root = editor->getScriptRoot();
    spyOnScriptEvents (root);

    const auto switchThereAndBack = [&]
    {
        EXPECT_EQ (restoreWithEditorOpen (processor, root, advanced),
                   "CONFIG_STATE_CHANGE,isAdvanced,true|CONFIG_STATE_CHANGE,isDark,true");
        EXPECT_EQ (shownAttenuationPlots (root), 2);
        EXPECT_EQ (restoreWithEditorOpen (processor, root, normal),
                   "CONFIG_STATE_CHANGE,isAdvanced,false|CONFIG_STATE_CHANGE,isDark,false");
        EXPECT_EQ (shownAttenuationPlots (root), 0);
    };

    // The first switches build what every later one shares (compiled script, cached pictures).
    for (int i = 0; i < 3; ++i)
        switchThereAndBack();
    root.getEngine().collectGarbage();
    const auto views = root.getViewManager().getNumViews();
    const auto scriptHeap = blueprint::EcmascriptEngine::getHeapBytesInUse();

    constexpr int switches = 40;
    for (int i = 0; i < switches; ++i)
        switchThereAndBack();
    root.getEngine().collectGarbage();

    // The panels that come and go leave the native side and the script together: each switch
    // used to keep its views' script objects, about 30 kB, for good.
    EXPECT_EQ (root.getViewManager().getNumViews(), views);
    EXPECT_LT (blueprint::EcmascriptEngine::getHeapBytesInUse() - scriptHeap, 16 * 1024)
        << "after " << switches << " switches there and back";
}

TEST (DodarirAudioProcessorEditor, ARestoreRendersOnlyWhatItsLayoutChanges)
{
    DodarirAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    auto& root = editor->getScriptRoot();
    spyOnScriptEvents (root);
    countScriptCommits (root);

    const struct
    {
        bool isAdvanced, isDark;
        int commits;
        const char* what;
    } restores[]{
        {true, true, 1, "the advanced layout"},
        {true, true, 0, "the same state again"},
        {true, false, 0, "another theme only, which the skin follows natively"},
        {false, false, 1, "the normal layout"},
        {false, false, 0, "the same state again"},
    };
    for (const auto& r : restores)
    {
        // Every property still reaches the script, which renders only a change of layout.
        EXPECT_EQ (restoreWithEditorOpen (processor, root, savedStateWith (r.isAdvanced, r.isDark)),
                   juce::String ("CONFIG_STATE_CHANGE,isAdvanced,") + (r.isAdvanced ? "true" : "false") +
                       "|CONFIG_STATE_CHANGE,isDark," + (r.isDark ? "true" : "false"))
            << r.what;
        EXPECT_EQ (takeScriptCommits (root), r.commits) << r.what;
        EXPECT_EQ (shownAttenuationPlots (root), r.isAdvanced ? 2 : 0) << r.what;
    }
}

TEST (DodarirAudioProcessorEditor, OpensAndClosesRepeatedly)
{
    DodarirAudioProcessor processor;
    const auto scriptHeapBefore = blueprint::EcmascriptEngine::getHeapBytesInUse();
    for (int i = 0; i < 5; ++i)
    {
        {
            auto editor = openEditor (processor);
            ASSERT_NE (editor, nullptr);
            EXPECT_TRUE (editor->isScriptLoaded()) << "opening " << i;
            EXPECT_EQ (editor->getBounds().getWidth(), 1030);
            processor.getConfigState().setProperty (ConfigStateIds::isDark, i % 2 == 0, nullptr);
        }
        // The script engine of each editor goes with it, its whole heap with it.
        EXPECT_EQ (blueprint::EcmascriptEngine::getHeapBytesInUse(), scriptHeapBefore) << "closing " << i;
    }
    // The last editor stopped listening when it closed.
    processor.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}

TEST (DodarirAudioProcessorEditor, LimitsFollowTheDisplayAndTheHostScale)
{
    DodarirAudioProcessor processor;
    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (editor->getScreenBounds());
    ASSERT_NE (display, nullptr) << "the editor tests need a display";
    const auto area = display->userArea;

    auto* constrainer = editor->getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 631);
    EXPECT_EQ (constrainer->getMinimumHeight(), 403);
    EXPECT_EQ (constrainer->getMaximumWidth(), area.getWidth());
    EXPECT_EQ (constrainer->getMaximumHeight(), area.getHeight() - 15);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 1030.0 / 658.0, 1e-6);

    // The host doubles the scale: the display holds half as many of the editor's own pixels.
    editor->setScaleFactor (2.0f);
    editor->getSizeManager().updateResizeLimits (editor->getScreenBounds());
    EXPECT_EQ (constrainer->getMaximumWidth(), (area.getWidth() + 1) / 2);
    EXPECT_EQ (editor->getScriptRoot().getBounds(), editor->getLocalBounds());
}

TEST (DodarirAudioProcessorEditor, SharesOneDefaultLookAndFeelWhileAnyEditorIsOpen)
{
    auto defaultIsOurs = []
    { return dynamic_cast<EditorLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()) != nullptr; };
    auto defaultSansName = []
    { return juce::LookAndFeel::getDefaultLookAndFeel().getTypefaceForFont (juce::Font (15.0f))->getName(); };
    ASSERT_FALSE (defaultIsOurs());

    DodarirAudioProcessor first, second;
    auto firstEditor = openEditor (first);
    auto secondEditor = openEditor (second);
    ASSERT_TRUE (defaultIsOurs());
    EXPECT_EQ (defaultSansName(), "Roboto");
    EXPECT_EQ (&firstEditor->getLookAndFeel(), &secondEditor->getLookAndFeel());

    // Closing one editor leaves the other its colours and font.
    firstEditor.reset();
    ASSERT_TRUE (defaultIsOurs());
    EXPECT_EQ (defaultSansName(), "Roboto");
    EXPECT_EQ (secondEditor->findColour (juce::ResizableWindow::backgroundColourId), juce::Colour (0x00000000u));
    EXPECT_EQ (secondEditor->findColour (juce::PopupMenu::highlightedBackgroundColourId), juce::Colour (0xFFFF9898u));

    secondEditor.reset();
    EXPECT_FALSE (defaultIsOurs());
    EXPECT_NE (defaultSansName(), "Roboto");
}

TEST (DodarirAudioProcessorEditor, ColourSchemeFillsTheFrameworkSlotsInOrder)
{
    using Scheme = juce::LookAndFeel_V4::ColourScheme;
    const auto scheme = EditorLookAndFeel::getEditorColourScheme();
    const std::pair<Scheme::UIColour, juce::uint32> expected[] = {
        {Scheme::windowBackground, 0x00000000u},
        {Scheme::widgetBackground, 0xBB353A40u},
        {Scheme::menuBackground, 0x99000000u},
        {Scheme::outline, 0x00000000u},
        {Scheme::defaultText, 0xFFE0E0E0u},
        {Scheme::defaultFill, 0xFF353A40u},
        {Scheme::highlightedText, 0xFF232323u},
        {Scheme::highlightedFill, 0xFFFF9898u},
        {Scheme::menuText, 0xFFE0E0E0u},
    };
    for (const auto& [slot, argb] : expected)
        EXPECT_EQ (scheme.getUIColour (slot).getARGB(), argb) << "slot " << static_cast<int> (slot);
}

// Opening and closing the editor faster than its 3-D view can draw a first frame, as a host does
// while it loads a session or the user runs through tracks. The view's render thread makes the
// view's OpenGL context, then waits for the message thread to draw the frame; the editor closes
// while it waits. A context left bound to the render thread then could not be released by the
// closing, and the driver kept it and the window's buffers, about half a megabyte each time.
TEST (DodarirAudioProcessorEditorOnScreen, ClosingWhileTheFirstFrameWaitsLeavesTheHeapAsItWas)
{
    installHostXErrorHandler();
    DodarirAudioProcessor processor;

    // Returns whether the editor closed with its context made and no frame drawn yet.
    const auto openAndCloseMidFirstFrame = [&processor]
    {
        auto editor = openEditor (processor);
        if (editor == nullptr)
            return false;
        editor->addToDesktop (0);
        editor->setVisible (true);
        auto* view = findView<RightPanAreaView> (*editor);
        if (view == nullptr)
            return false;
        auto& scene = view->getScene();
        // Until the view has the context; from then on the message thread answers nothing, so
        // the first frame cannot be drawn.
        pumpUntil ([&] { return scene.isContextRenderer(); }, 5000);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);
        while (scene.getNumContextsCreated() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        const bool midFirstFrame = scene.getNumContextsCreated() > 0 && scene.getNumFramesRendered() == 0;
        editor.reset();
        pumpFor (20);
        return midFirstFrame;
    };

    // The first openings fill what every later one shares (pictures, fonts, the driver's state).
    for (int i = 0; i < 3; ++i)
        openAndCloseMidFirstFrame();
    pumpFor (200);
    const auto before = heapInUseBytes();

    constexpr int cycles = 12;
    int closedMidFirstFrame = 0;
    for (int i = 0; i < cycles; ++i)
        closedMidFirstFrame += openAndCloseMidFirstFrame() ? 1 : 0;
    pumpFor (200);
    const auto growthPerCycle = (heapInUseBytes() - before) / cycles;

    // (How many closings came while the first frame waited depends on how the view paces its
    // frames; the heap must stay where it was either way.)
    EXPECT_LT (growthPerCycle, 64.0 * 1024.0)
        << closedMidFirstFrame << " of " << cycles << " closings came while the first frame waited";
}
