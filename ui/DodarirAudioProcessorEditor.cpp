#include "ui/DodarirAudioProcessorEditor.h"

#include "core/ApvtsManager.h"
#include "core/DodarirAudioProcessor.h"
#include "ui/ViewTypeNames.h"

#include <ScriptBundle.h>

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

/** Writes the embedded bundle to a new file in the temporary folder. The file is created
    exclusively (never an existing one, so nobody can plant it or a link in our place) and is
    readable by its owner only. Returns a non-existent file on failure. */
juce::File writeBundleToNewTemporaryFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory);

    for (int attempt = 0; attempt < 100; ++attempt)
    {
        const auto number = static_cast<juce::uint32> (juce::Random::getSystemRandom().nextInt());
        const auto file = folder.getChildFile ("temp_" + juce::String::toHexString (static_cast<juce::int64> (number))
                                               + "." + bundleFileSuffix);

        const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return {};
        }

        auto* data = ScriptBundle::main_js;
        auto remaining = static_cast<size_t> (ScriptBundle::main_jsSize);
        bool written = true;
        while (remaining > 0)
        {
            const auto count = ::write (fd, data, remaining);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
            {
                written = false;
                break;
            }
            data += count;
            remaining -= static_cast<size_t> (count);
        }

        // Closing hands the bytes to the file system; a failed close can mean a lost write.
        if (::close (fd) != 0)
            written = false;

        if (! written)
        {
            file.deleteFile();
            return {};
        }
        return file;
    }
    return {};
}
} // namespace

DodarirAudioProcessorEditor::DodarirAudioProcessorEditor (DodarirAudioProcessor& p, ApvtsManager* manager)
    : juce::AudioProcessorEditor (p),
      dodarirProcessor (p),
      apvtsManager (manager)
{
    setOpaque (true);
    openGLContext.setContinuousRepainting (true);

    if (apvtsManager != nullptr)
    {
        auto* m = apvtsManager;
        nativeFunctions = std::make_unique<ScriptNativeFunctions> (*m, [m] (const juce::String& id) { return m->getParameter (id); });
    }

    const auto bundleFile = writeBundleToNewTemporaryFile();
    const bool ok = bundleFile.existsAsFile() && bundleFile.loadFileAsString().isNotEmpty();

    root.beforeBundleEvaluated = [this] (const juce::File&) { registerNativeBindings(); };
    root.afterBundleEvaluated = [this] (const juce::File&) { sendInitialStateToScript(); };

    bool evaluationFailed = false;
    root.onScriptError = [&evaluationFailed] (const blueprint::EcmascriptEngine::Error& error) {
        evaluationFailed = true;
        juce::Logger::writeToLog ("Script error: " + juce::String (error.what()));
    };

    dodarirProcessor.getConfigState().addListener (this);

    if (ok)
        root.evaluate (bundleFile);
    bundleFile.deleteFile();

    scriptLoaded = ok && ! evaluationFailed;
    // Later errors (events, timers) are logged; the editor stays usable.
    root.onScriptError = [] (const blueprint::EcmascriptEngine::Error& error) {
        juce::Logger::writeToLog ("Script error: " + juce::String (error.what()));
    };

    setResizable (true, true);
    setSize (initialWidth, initialHeight);
    addAndMakeVisible (root);
}

DodarirAudioProcessorEditor::~DodarirAudioProcessorEditor()
{
    if (openGLContext.isAttached())
        openGLContext.detach();
    dodarirProcessor.getConfigState().removeListener (this);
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

void DodarirAudioProcessorEditor::registerNativeBindings()
{
    // Stand-ins until each native view class exists; the script only needs the type to be known.
    for (const auto* name : viewTypeNames)
        root.registerViewType (name, [] {
            auto view = std::make_unique<blueprint::View>();
            auto shadow = std::make_unique<blueprint::ShadowView> (view.get());
            return blueprint::ViewManager::ViewPair { std::move (view), std::move (shadow) };
        });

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
