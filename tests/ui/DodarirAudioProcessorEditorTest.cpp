#include "core/DodarirAudioProcessor.h"
#include "ui/DodarirAudioProcessorEditor.h"

#include <blueprint/RawTextView.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace zozavodi;

namespace
{
std::unique_ptr<DodarirAudioProcessorEditor> openEditor (DodarirAudioProcessor& processor)
{
    return std::unique_ptr<DodarirAudioProcessorEditor> (
        dynamic_cast<DodarirAudioProcessorEditor*> (processor.createEditorIfNeeded()));
}

juce::String renderedText (juce::Component& root)
{
    juce::String text;
    std::function<void (juce::Component&)> walk = [&] (juce::Component& component) {
        if (auto* run = dynamic_cast<blueprint::RawTextView*> (&component))
            text << run->getText() << "|";
        for (auto* child : component.getChildren())
            walk (*child);
    };
    walk (root);
    return text;
}

// Points this process's temporary folder somewhere of its own, so that editors opened by tests
// running in parallel leave no files in it.
struct ScopedTemporaryFolder
{
    explicit ScopedTemporaryFolder (const juce::File& folderToUse) : folder (folderToUse)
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
} // namespace

TEST (DodarirAudioProcessorEditor, OpensWithTheBundleRunningAndTheInitialStateSent)
{
    DodarirAudioProcessor processor;
    processor.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const ScopedTemporaryFolder temporaryFolder (folder.getFile());

    auto editor = openEditor (processor);
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 1030);
    EXPECT_EQ (editor->getHeight(), 658);
    EXPECT_TRUE (editor->isScriptLoaded());
    EXPECT_EQ (editor->getScriptRoot().getBounds(), editor->getLocalBounds());

    // "isAdvanced" and "SET_VERSION" arrived right after evaluation.
    const auto text = renderedText (editor->getScriptRoot());
    EXPECT_NE (text.indexOf ("advanced layout"), -1) << text;
    EXPECT_NE (text.indexOf ("Dodarir Zuza 1.10.0"), -1) << text;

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
    const auto text = renderedText (root);
    EXPECT_NE (text.indexOf ("advanced layout"), -1) << text;
}

TEST (DodarirAudioProcessorEditor, OpensAndClosesRepeatedly)
{
    DodarirAudioProcessor processor;
    for (int i = 0; i < 5; ++i)
    {
        auto editor = openEditor (processor);
        ASSERT_NE (editor, nullptr);
        EXPECT_TRUE (editor->isScriptLoaded()) << "opening " << i;
        EXPECT_EQ (editor->getBounds().getWidth(), 1030);
        processor.getConfigState().setProperty (ConfigStateIds::isDark, i % 2 == 0, nullptr);
    }
    // The last editor stopped listening when it closed.
    processor.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    EXPECT_EQ (processor.getActiveEditor(), nullptr);
}
