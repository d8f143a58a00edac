#include "ui/DodarirAudioProcessorEditor.h"

#include "core/ApvtsManager.h"
#include "core/ConfigStateIds.h"
#include "ui/ScriptBundleFile.h"

#include <ScriptBundle.h>
#include <array>

namespace zozavodi
{
namespace
{
    const char* const bundleFileSuffix = "com.Zozavodi.DodarirZuzaPlugin.main.js";
    const char* const versionText = "1.10.0";
    constexpr int initialWidth = 1030;
    constexpr int initialHeight = 658;
    constexpr float initialScale = 1.0f;
    constexpr float advancedWideningFactor = 1.3660194f;
} // namespace

DodarirAudioProcessorEditor::DodarirAudioProcessorEditor (IEditorProcessor& p, ApvtsManager* manager, bool isStandalone)
    : juce::AudioProcessorEditor (p.getAudioProcessor())
    , dodarirProcessor (p)
    , apvtsManager (manager)
    , viewContext{manager, p, openGLContext}
{
    juce::ignoreUnused (isStandalone);
    setOpaque (true);
    // (The 3-D scene, once it takes the context, has it draw on request instead, paced to the display.)
    openGLContext.setContinuousRepainting (true);

    if (apvtsManager != nullptr)
    {
        auto* m = apvtsManager;
        nativeFunctions =
            std::make_unique<ScriptNativeFunctions> (*m, [m] (const juce::String& id) { return m->getParameter (id); });
    }

    auto bundle = std::make_unique<ScriptBundleFile> (juce::File::getSpecialLocation (juce::File::tempDirectory),
                                                      bundleFileSuffix,
                                                      ScriptBundle::main_js,
                                                      static_cast<size_t> (ScriptBundle::main_jsSize));
    const bool ok = bundle->isReady();

    root.beforeBundleEvaluated = [this] (const juce::File&) { registerNativeBindings(); };
    root.afterBundleEvaluated = [this] (const juce::File&) { sendInitialStateToScript(); };

    bool evaluationFailed = false;
    root.onScriptError = [&evaluationFailed] (const blueprint::EcmascriptEngine::Error& error)
    {
        evaluationFailed = true;
        juce::Logger::writeToLog ("Script error: " + juce::String (error.what()));
    };

    auto& configState = dodarirProcessor.getConfigState();
    configState.addListener (this);

    if (ok)
        root.evaluate (bundle->getText(), bundle->getFile());
    bundle.reset();

    scriptLoaded = ok && ! evaluationFailed;
    // Later errors (events, timers) are logged; the editor stays usable.
    root.onScriptError = [] (const blueprint::EcmascriptEngine::Error& error)
    { juce::Logger::writeToLog ("Script error: " + juce::String (error.what())); };

    sizeManager = std::make_unique<EditorSizeManager> (this, configState, initialScale, advancedWideningFactor);
    setResizable (true, true);
    setSize (initialWidth, initialHeight);
    sizeManager->updateResizeLimits (getScreenBounds());
    configState.addListener (sizeManager.get());
    if (static_cast<bool> (configState[ConfigStateIds::isAdvanced]))
        sizeManager->resizeForAdvancedMode();

    addAndMakeVisible (root);
}

DodarirAudioProcessorEditor::~DodarirAudioProcessorEditor()
{
    forgetButtonHeldOverThis();
    if (openGLContext.isAttached())
        openGLContext.detach();
    dodarirProcessor.getConfigState().removeListener (this);
}

void DodarirAudioProcessorEditor::forgetButtonHeldOverThis()
{
    // The host closes the editor while a button is held in it: the release goes to no window of
    // ours, and the framework would take the user's next press, in the editor opened again, for
    // the same drag, so that it never reaches the views.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    auto* under = source.getComponentUnderMouse();
    if (source.isDragging() && under != nullptr && (under == this || isParentOf (under)))
        juce::ModifierKeys::currentModifiers = juce::ModifierKeys::currentModifiers.withoutMouseButtons();
}

void DodarirAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The script's top view covers this whenever the user interface runs.
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    g.setColour (juce::Colours::white);
    g.setFont (15.0f);
    g.drawFittedText ("Can't load ReactApplicationRoot", getLocalBounds(), juce::Justification::centred, 1, 0.0f);
}

void DodarirAudioProcessorEditor::resized()
{
    root.setBounds (getLocalBounds());
}

void DodarirAudioProcessorEditor::parentSizeChanged()
{
    // When we resize ourselves (the advanced layout widens us), the host resizes our window only
    // after our own repaints were asked for, and on X11 those are cut to the window's old size; the
    // server's expose event for the area gained can sit unread in the display queue until some
    // other event comes. The window has its new size once our parent follows: paint all of it.
    repaint();
}

void DodarirAudioProcessorEditor::setScaleFactor (float newScale)
{
    // 0, NaN or infinity would size the window to nothing, a huge scale to more than any display
    // or the memory holds.
    const auto scale = EditorSizeManager::usableScale (newScale);
    if (! scale)
        return;
    if (sizeManager != nullptr)
        sizeManager->setScale (*scale);
    juce::AudioProcessorEditor::setScaleFactor (*scale);
    resized();
}

void DodarirAudioProcessorEditor::registerNativeBindings()
{
    // The 3-D view attaches the context to itself once the script creates it.
    if (openGLContext.isAttached())
        openGLContext.detach();

    registerNativeViewTypes (root.getViewManager(), viewContext);

    if (nativeFunctions == nullptr)
        return;

    auto* functions = nativeFunctions.get();
    using Method = juce::var (ScriptNativeFunctions::*) (const juce::var::NativeFunctionArgs&);
    const std::array<Method, 4> methods{&ScriptNativeFunctions::beginParameterChangeGesture,
                                        &ScriptNativeFunctions::setParameterValueNotifyingHost,
                                        &ScriptNativeFunctions::endParameterChangeGesture,
                                        &ScriptNativeFunctions::getParameterValue};
    for (size_t i = 0; i < methods.size(); ++i)
        root.getEngine().registerNativeMethod (
            ScriptNativeFunctions::functionNames[i],
            [functions, method = methods[i]] (const juce::var::NativeFunctionArgs& args)
            { return (functions->*method) (args); });
}

void DodarirAudioProcessorEditor::sendInitialStateToScript()
{
    auto& state = dodarirProcessor.getConfigState();
    for (int i = 0; i < state.getNumProperties(); ++i)
    {
        const auto name = state.getPropertyName (i);
        root.dispatchEventWith ("CONFIG_STATE_CHANGE", name.toString(), static_cast<bool> (state[name]));
    }
    root.dispatchEventWith ("SET_VERSION", juce::String (versionText));
}

void DodarirAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != dodarirProcessor.getConfigState())
        return;
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", property.toString(), static_cast<bool> (tree[property]));
}

void DodarirAudioProcessorEditor::valueTreeRedirected (juce::ValueTree& tree)
{
    for (int i = 0; i < tree.getNumProperties(); ++i)
        valueTreePropertyChanged (tree, tree.getPropertyName (i));
    resized();
}
} // namespace zozavodi
