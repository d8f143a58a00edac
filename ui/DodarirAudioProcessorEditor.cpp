#include "ui/DodarirAudioProcessorEditor.h"

#include "core/ApvtsManager.h"
#include "core/DodarirAudioProcessor.h"

#include <ScriptBundle.h>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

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

struct WrittenBundle
{
    juce::File file;  // does not exist when it could not be created
    juce::String text; // what the file holds, read back; empty when writing or reading failed
};

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        const auto count = ::write (fd, data, size);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        data += count;
        size -= static_cast<size_t> (count);
    }
    return true;
}

juce::String readAllFromStart (int fd, size_t expectedSize)
{
    juce::MemoryBlock bytes (expectedSize);
    size_t filled = 0;
    while (filled < expectedSize)
    {
        const auto count = ::pread (fd, static_cast<char*> (bytes.getData()) + filled, expectedSize - filled,
                                    static_cast<off_t> (filled));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return {};
        filled += static_cast<size_t> (count);
    }
    return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (filled));
}

/** Writes the embedded bundle to a new file in the temporary folder and reads it back through the
    same descriptor. The file is created exclusively (never an existing one, and never through a
    link, so nobody can plant it in our place) and is readable by its owner only; what is read back
    is what gets evaluated, so the file cannot be swapped between the check and the use. */
WrittenBundle writeBundleToNewTemporaryFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto number = static_cast<juce::uint32> (juce::Random::getSystemRandom().nextInt());
        const auto file = folder.getChildFile ("temp_" + juce::String::toHexString (static_cast<juce::int64> (number))
                                               + "." + bundleFileSuffix);

        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }

        const auto size = static_cast<size_t> (ScriptBundle::main_jsSize);
        WrittenBundle written { file, {} };
        if (writeAll (fd, ScriptBundle::main_js, size) && ::fsync (fd) == 0)
            written.text = readAllFromStart (fd, size);

        // A failed close can mean a lost write.
        if (::close (fd) != 0)
            written.text = {};
        return written;
    }
    return {};
}
} // namespace

DodarirAudioProcessorEditor::DodarirAudioProcessorEditor (DodarirAudioProcessor& p, ApvtsManager* manager, bool isStandalone)
    : juce::AudioProcessorEditor (p),
      dodarirProcessor (p),
      apvtsManager (manager),
      viewContext { manager, p, openGLContext }
{
    juce::ignoreUnused (isStandalone);
    setOpaque (true);
    openGLContext.setContinuousRepainting (true);

    if (apvtsManager != nullptr)
    {
        auto* m = apvtsManager;
        nativeFunctions = std::make_unique<ScriptNativeFunctions> (*m, [m] (const juce::String& id) { return m->getParameter (id); });
    }

    const auto bundle = writeBundleToNewTemporaryFile();
    const bool ok = bundle.file.existsAsFile() && bundle.text.isNotEmpty();

    root.beforeBundleEvaluated = [this] (const juce::File&) { registerNativeBindings(); };
    root.afterBundleEvaluated = [this] (const juce::File&) { sendInitialStateToScript(); };

    bool evaluationFailed = false;
    root.onScriptError = [&evaluationFailed] (const blueprint::EcmascriptEngine::Error& error) {
        evaluationFailed = true;
        juce::Logger::writeToLog ("Script error: " + juce::String (error.what()));
    };

    auto& configState = dodarirProcessor.getConfigState();
    configState.addListener (this);

    if (ok)
        root.evaluate (bundle.text, bundle.file);
    bundle.file.deleteFile();

    scriptLoaded = ok && ! evaluationFailed;
    // Later errors (events, timers) are logged; the editor stays usable.
    root.onScriptError = [] (const blueprint::EcmascriptEngine::Error& error) {
        juce::Logger::writeToLog ("Script error: " + juce::String (error.what()));
    };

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
    if (sizeManager != nullptr)
        sizeManager->setScale (newScale);
    juce::AudioProcessorEditor::setScaleFactor (newScale);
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
    const std::array<Method, 4> methods { &ScriptNativeFunctions::beginParameterChangeGesture,
                                          &ScriptNativeFunctions::setParameterValueNotifyingHost,
                                          &ScriptNativeFunctions::endParameterChangeGesture,
                                          &ScriptNativeFunctions::getParameterValue };
    for (size_t i = 0; i < methods.size(); ++i)
        root.getEngine().registerNativeMethod (ScriptNativeFunctions::functionNames[i],
                                               [functions, method = methods[i]] (const juce::var::NativeFunctionArgs& args) {
                                                   return (functions->*method) (args);
                                               });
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
