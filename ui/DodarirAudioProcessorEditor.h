#pragma once

#include "blueprint/ReactApplicationRoot.h"
#include "core/IEditorProcessor.h"
#include "ui/EditorLookAndFeel.h"
#include "ui/EditorSizeManager.h"
#include "ui/NativeViewRegistry.h"
#include "ui/ScriptNativeFunctions.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_opengl/juce_opengl.h>
#include <memory>

namespace zozavodi
{
class ApvtsManager;

/** The plug-in's window: hosts the script user interface, offers it the native view types and
    functions, and mirrors the processor's "ConfigState" tree into it as events. When the bundle
    cannot be loaded it shows a one-line message instead. Message thread only. */
class DodarirAudioProcessorEditor : public juce::AudioProcessorEditor, private juce::ValueTree::Listener
{
public:
    /** isStandalone is true only inside the framework's standalone application; the plug-in
        passes false and nothing is added for it. */
    DodarirAudioProcessorEditor (IEditorProcessor& processor, ApvtsManager* apvtsManager, bool isStandalone);
    ~DodarirAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentSizeChanged() override;
    /** The host's display scale: it also divides the display area that the size rules allow. A
        scale that is not a positive finite number is ignored, others are limited as
        EditorSizeManager::usableScale says. */
    void setScaleFactor (float newScale) override;

    /** True when the bundle was evaluated without a script error. */
    bool isScriptLoaded() const noexcept { return scriptLoaded; }
    blueprint::ReactApplicationRoot& getScriptRoot() noexcept { return root; }
    EditorSizeManager& getSizeManager() noexcept { return *sizeManager; }

private:
    void registerNativeBindings();
    void sendInitialStateToScript();
    void forgetButtonHeldOverThis();

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    IEditorProcessor& dodarirProcessor;
    ApvtsManager* apvtsManager;
    std::unique_ptr<ScriptNativeFunctions> nativeFunctions;
    // Declared before the root so that the root, and every view that may hold the context, goes first.
    juce::OpenGLContext openGLContext;
    NativeViewContext viewContext;
    blueprint::ReactApplicationRoot root;
    std::unique_ptr<EditorSizeManager> sizeManager;
    // Shared by every editor of the process; the default look-and-feel while any of them is open.
    juce::SharedResourcePointer<EditorLookAndFeel> lookAndFeel;
    bool scriptLoaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DodarirAudioProcessorEditor)
};
} // namespace zozavodi
