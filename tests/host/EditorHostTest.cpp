#include "pictures/SkinLayout.h"
#include "support/MessageLoop.h"
#include "support/PluginHost.h"
#include "support/RawViewHost.h"
#include "support/ScreenGrabber.h"
#include "support/ScreenMouse.h"
#include "support/StandardErrorCapture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <malloc.h>
#include <map>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// The editor as a DAW sees it: the built bundle's view inside a window of the host, the script's
// console on the process's standard error, its pixels on the X server.

namespace
{
// The flat colours of the skins' panels and wells, which large parts of the editor show whatever
// its views draw; nothing else on the screen has them.
constexpr juce::uint32 skinColours[] = {0xff24272c, 0xffdcdfe3, 0xffe0e3e7};
// What the host's window shows where the plug-in has not painted: its own fill, and the black
// that the framework's hosting view paints under the plug-in's window (the interface has no
// pure black).
constexpr juce::uint32 hostFill = 0xffff00ff;
constexpr juce::uint32 hostColours[] = {hostFill, 0xff000000};
const juce::String bundleFileSuffix (".com.Zozavodi.DodarirZuzaPlugin.main.js");

/** The plug-in's editor in a window of the host, placed at the screen's top left corner unless
    told otherwise. Every such window of the process gets the one run loop that the framework's
    hosting shares between all plug-in views, as Ardour does. */
class EditorWindow
{
public:
    explicit EditorWindow (juce::AudioPluginInstance& instance, juce::Point<int> topLeft = {})
        : editor (instance.createEditorIfNeeded())
        , window ("Dodarir Zuza", juce::Colour (hostFill), juce::DocumentWindow::closeButton)
    {
        if (editor == nullptr)
            return;
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (topLeft);
        window.setVisible (true);
    }

    ~EditorWindow()
    {
        // The framework's X11 embedding answers a resize by posting a call to itself that does not
        // check it is still alive: let every such call run while the embedding still exists.
        window.clearContentComponent();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
        editor.reset();
    }

    /** The editor's part of a grab of the window. */
    juce::Image editorPixels (ScreenGrabber& grabber) const
    {
        const auto image = grabber.grabWindow (window);
        if (! image.isValid() || editor == nullptr)
            return {};
        // The server's pixels per logical one (1 unless the desktop is scaled).
        const auto scale = static_cast<float> (image.getWidth()) / static_cast<float> (window.getWidth());
        const auto area = window.getLocalArea (editor.get(), editor->getLocalBounds()).toFloat() * scale;
        return image.getClippedImage (area.toNearestInt());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    juce::DocumentWindow window;
};

/** The share of the pixels that have one of the given colours. */
template <typename Colours> double colourShare (const juce::Image& image, const Colours& colours)
{
    if (! image.isValid())
        return 0.0;
    int count = 0;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            for (const auto colour : colours)
                if (pixels.getPixelColour (x, y).getARGB() == colour)
                {
                    ++count;
                    break;
                }
    return count / static_cast<double> (image.getWidth() * image.getHeight());
}

double skinShare (const juce::Image& image)
{
    return colourShare (image, skinColours);
}
double hostFillShare (const juce::Image& image)
{
    return colourShare (image, hostColours);
}

/** The plug-in's interface is on the screen there: its skin shows and the host's fill does not.
    A narrow strip may be mostly views, so less of the skin shows there. */
bool showsThePlugin (const juce::Image& image, double minimumSkinShare = 0.1)
{
    return skinShare (image) > minimumSkinShare && hostFillShare (image) < 0.001;
}

/** The plug-in covers the editor up to its right and bottom edges, not only its first size. */
bool coversTheEditor (const juce::Image& image)
{
    const auto bounds = image.getBounds();
    return showsThePlugin (image) &&
           showsThePlugin (image.getClippedImage (bounds.withTrimmedLeft (bounds.getWidth() - 200)), 0.02) &&
           showsThePlugin (image.getClippedImage (bounds.withTrimmedTop (bounds.getHeight() - 120)), 0.02);
}

/** The smallest rectangle that holds every pixel of the host's colours (empty when none shows). */
juce::Rectangle<int> hostFillBounds (const juce::Image& image)
{
    juce::Rectangle<int> bounds;
    if (! image.isValid())
        return bounds;
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (std::find (std::begin (hostColours), std::end (hostColours), pixels.getPixelColour (x, y).getARGB()) !=
                std::end (hostColours))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({x, y, 1, 1});
    return bounds;
}

juce::String percent (double share)
{
    return juce::String (100.0 * share, 1) + "%";
}

juce::String describeShares (const juce::Image& image)
{
    return "skin " + percent (skinShare (image)) + ", host's colours " + percent (hostFillShare (image));
}

/** What the screen shows of an open editor, for failure messages; a grab of the window is kept in
    the build folder under the given name. */
juce::String describeOnScreen (const EditorWindow& open, ScreenGrabber& grabber, const juce::String& grabName)
{
    juce::String text;
    text << "the host's window is " << open.window.getBounds().toString() << ", its editor "
         << open.editor->getBounds().toString() << " in it; ";

    const auto pixels = open.editorPixels (grabber);
    if (! pixels.isValid())
        return text << "the window is not on the screen (" << grabber.describe() << ")";

    const auto bounds = pixels.getBounds();
    const auto fill = hostFillBounds (pixels);
    text << "on the screen at " << grabber.screenAreaOf (open.window).toString() << ", the editor's "
         << bounds.getWidth() << " x " << bounds.getHeight() << " pixels show " << describeShares (pixels)
         << " (right 200 columns: "
         << describeShares (pixels.getClippedImage (bounds.withTrimmedLeft (bounds.getWidth() - 200)))
         << "; bottom 120 rows: "
         << describeShares (pixels.getClippedImage (bounds.withTrimmedTop (bounds.getHeight() - 120)))
         << "), the host's colours " << (fill.isEmpty() ? juce::String ("nowhere") : "within " + fill.toString())
         << " (" << grabber.describe() << ")";

    const auto file = PluginHost::buildFolder().getChildFile (grabName);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (grabber.grabWindow (open.window), stream))
        text << "; grab in " << file.getFullPathName();
    return text;
}

constexpr int paintTimeoutMs = 20000;

::testing::AssertionResult waitUntilPainted (const EditorWindow& open, ScreenGrabber& grabber)
{
    if (open.editor == nullptr)
        return ::testing::AssertionFailure() << "the plug-in gave no editor";
    if (PluginHost::waitUntil ([&] { return coversTheEditor (open.editorPixels (grabber)); }, paintTimeoutMs))
        return ::testing::AssertionSuccess();

    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto grabName = "editor-not-painted-" + juce::String (test != nullptr ? test->name() : "test") + ".png";
    return ::testing::AssertionFailure() << "not painted within " << paintTimeoutMs / 1000
                                         << " s: " << describeOnScreen (open, grabber, grabName);
}

/** Waits until a closed editor's window has left the screen area it had. */
::testing::AssertionResult waitUntilGone (ScreenGrabber& grabber, juce::Rectangle<int> screenArea)
{
    if (PluginHost::waitUntil ([&] { return ! showsThePlugin (grabber.grabArea (screenArea)); }, 10000))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after 10 s " << screenArea.toString()
                                         << ", where the window was, still shows "
                                         << describeShares (grabber.grabArea (screenArea)) << " (" << grabber.describe()
                                         << ")";
}

/** The events that the script logged, one a line, in order (the engine's console prefixes "[log] ";
    the script runtime logs other things of its own). */
juce::StringArray scriptEvents (const juce::String& output)
{
    juce::StringArray lines;
    for (const auto& line : juce::StringArray::fromLines (output))
        if (line.startsWith ("[log] CONFIG_STATE_CHANGE ") || line.startsWith ("[log] SET_VERSION "))
            lines.add (line.fromFirstOccurrenceOf ("[log] ", false, false));
    return lines;
}

int countLines (const juce::StringArray& lines, const juce::String& wanted)
{
    int count = 0;
    for (const auto& line : lines)
        count += line == wanted ? 1 : 0;
    return count;
}

/** Counts the script bundle files that appear in a folder. */
class BundleFileWatch
{
public:
    explicit BundleFileWatch (const juce::File& folderToWatch)
        : folder (folderToWatch)
        , fd (inotify_init1 (IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0)
            inotify_add_watch (fd, folder.getFullPathName().toRawUTF8(), IN_CREATE);
    }

    ~BundleFileWatch()
    {
        if (fd >= 0)
            ::close (fd);
    }

    int created()
    {
        alignas (inotify_event) char buffer[8192];
        for (;;)
        {
            const auto length = ::read (fd, buffer, sizeof (buffer));
            if (length <= 0)
                return numCreated;
            for (ssize_t offset = 0; offset < length;)
            {
                const auto* event = reinterpret_cast<const inotify_event*> (buffer + offset);
                if (event->len > 0 && isBundleFile (event->name))
                    ++numCreated;
                offset += static_cast<ssize_t> (sizeof (inotify_event) + event->len);
            }
        }
    }

    int remaining() const
    {
        int count = 0;
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
            count += isBundleFile (entry.getFile().getFileName()) ? 1 : 0;
        return count;
    }

private:
    static bool isBundleFile (const juce::String& name)
    {
        return name.startsWith ("temp_") && name.endsWith (bundleFileSuffix);
    }

    juce::File folder;
    int fd = -1;
    int numCreated = 0;
};

/** A host's audio thread: processes blocks of a quiet sine at about real-time pace until stopped. */
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& instanceToRun)
        : instance (instanceToRun)
        , thread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        keepRunning = false;
        thread.join();
    }

    int blocks() const noexcept { return numBlocks.load(); }
    bool allOutputFinite() const noexcept { return outputFinite.load(); }

private:
    void run()
    {
        const auto blockSize = 512;
        juce::AudioBuffer<float> buffer (
            juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (keepRunning)
        {
            for (int i = 0; i < blockSize; ++i, phase += 0.05)
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, 0.25f * static_cast<float> (std::sin (phase)));
            instance.processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        outputFinite = false;
            ++numBlocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> keepRunning{true}, outputFinite{true};
    std::atomic<int> numBlocks{0};
    std::thread thread;
};

/** A new folder of the test's own in the temporary folder. Made in one step, so that test runs in
    parallel on one machine never share one (they would count and delete each other's files). */
juce::File makeOwnTemporaryFolder()
{
    auto path = juce::File::getSpecialLocation (juce::File::tempDirectory)
                    .getChildFile ("dodarir-editor-host-XXXXXX")
                    .getFullPathName()
                    .toStdString();
    return mkdtemp (path.data()) != nullptr ? juce::File (path) : juce::File();
}

int countEntries (const char* folder)
{
    return juce::File (folder).getNumberOfChildFiles (juce::File::findFilesAndDirectories);
}

int openFileDescriptors()
{
    return countEntries ("/proc/self/fd");
}
int threads()
{
    return countEntries ("/proc/self/task");
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();

// The sanitizers keep freed memory resident (in quarantine, or for their shadow), so there the
// live heap is what a leaking editor would grow.
juce::int64 residentBytes()
{
    return static_cast<juce::int64> (__sanitizer_get_current_allocated_bytes());
}
juce::int64 heapInUseBytes()
{
    return static_cast<juce::int64> (__sanitizer_get_current_allocated_bytes());
}
#else
juce::int64 residentBytes()
{
    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/statm").loadFileAsString(), false);
    return fields[1].getLargeIntValue() * sysconf (_SC_PAGESIZE);
}
/** What the process's allocator has handed out and not had back, over all its arenas. */
juce::int64 heapInUseBytes()
{
    const auto info = mallinfo2();
    return static_cast<juce::int64> (info.uordblks + info.hblkhd);
}
#endif

/** A saved state of the instance with other "ConfigState" values, as a project saved elsewhere has. */
juce::MemoryBlock stateWithConfig (juce::AudioPluginInstance& instance, const juce::NamedValueSet& changes)
{
    const auto component = PluginHost::getComponentState (instance);
    auto saved = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
    if (saved == nullptr)
        return {};
    auto config = juce::parseXML (saved->getStringAttribute ("ConfigState"));
    if (config == nullptr)
        return {};
    for (const auto& change : changes)
        config->setAttribute (change.name, change.value.toString());
    saved->setAttribute ("ConfigState", config->toString());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*saved, block);
    return block;
}

/** A saved state with some parameters at other values (in their own units), as a project saved
    elsewhere has. */
juce::MemoryBlock stateWithParameters (const juce::MemoryBlock& component, const std::map<juce::String, float>& values)
{
    auto saved = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
    if (saved == nullptr)
        return {};
    auto parameters = juce::parseXML (saved->getStringAttribute ("ProcessorState"));
    if (parameters == nullptr)
        return {};
    for (auto* entry : parameters->getChildWithTagNameIterator ("PARAM"))
        if (const auto found = values.find (entry->getStringAttribute ("id")); found != values.end())
            entry->setAttribute ("value", found->second);
    saved->setAttribute ("ProcessorState", parameters->toString());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*saved, block);
    return block;
}

/** What a host sees of the plug-in's own edits: change gestures and parameter changes, by name. */
struct HostEditLog : juce::AudioProcessorListener
{
    explicit HostEditLog (juce::AudioPluginInstance& instanceToWatch)
        : instance (instanceToWatch)
    {
        instance.addListener (this);
    }
    ~HostEditLog() override { instance.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { add ("set", index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        add ("begin", index);
        ++begun;
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        add ("end", index);
        ++ended;
    }

    juce::String describe() const
    {
        const juce::ScopedLock lock (mutex);
        return events.joinIntoString (", ");
    }

    juce::AudioPluginInstance& instance;
    std::atomic<int> begun{0}, ended{0};

private:
    // The plug-in may report from any thread.
    void add (const char* kind, int index)
    {
        const auto* parameter = instance.getParameters()[index];
        const juce::ScopedLock lock (mutex);
        events.add (juce::String (kind) + " " +
                    (parameter != nullptr ? parameter->getName (64) : juce::String (index)));
    }

    juce::CriticalSection mutex;
    juce::StringArray events;
};

/** Where the script puts a view of the editor, in the server's screen pixels. */
juce::Rectangle<int> screenAreaOfView (const EditorWindow& open, bool advanced, const juce::String& view)
{
    const zozavodi::pictures::SkinLayout layout (
        advanced, false, static_cast<float> (open.editor->getWidth()), static_cast<float> (open.editor->getHeight()));
    return layout[view].toNearestInt() + open.editor->getScreenPosition();
}

/** The TranscodingOrder the host sees: 1 to 7. */
int transcodingOrder (juce::AudioPluginInstance& instance)
{
    const auto* parameter = PluginHost::findParameter (instance, "TranscodingOrder");
    return parameter != nullptr ? 1 + juce::roundToInt (parameter->getValue() * 6.0f) : 0;
}

class EditorOnScreen : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (grabber.isConnected()) << grabber.describe() << " (run under xvfb-run)";
        installHostXErrorHandler();

        // The editor writes its bundle file into the temporary folder: one of this test's own,
        // so that only its files are counted.
        folder = makeOwnTemporaryFolder();
        ASSERT_TRUE (folder.isDirectory())
            << "no folder of our own in "
            << juce::File::getSpecialLocation (juce::File::tempDirectory).getFullPathName() << ": "
            << std::strerror (errno);
        if (const char* old = getenv ("TMPDIR"))
            previousTemporaryFolder = old;
        setenv ("TMPDIR", folder.getFullPathName().toRawUTF8(), 1);
        // The script's events are read from its console, which reaches the log only on request.
        setenv ("DODARIR_SCRIPT_CONSOLE", "1", 1);

        juce::String error;
        instance = PluginHost::createInstance (48000.0, 512, &error);
        ASSERT_NE (instance, nullptr) << "the bundle " << PluginHost::bundlePath() << " gave no instance: " << error;
        instance->prepareToPlay (48000.0, 512);
    }

    void TearDown() override
    {
        if (instance != nullptr)
            instance->releaseResources();
        instance.reset();
        unsetenv ("DODARIR_SCRIPT_CONSOLE");
        if (previousTemporaryFolder.isEmpty())
            unsetenv ("TMPDIR");
        else
            setenv ("TMPDIR", previousTemporaryFolder.toRawUTF8(), 1);
        if (folder.isDirectory())
            folder.deleteRecursively();
    }

    /** Waits until the script has logged at least `count` events. */
    static ::testing::AssertionResult waitForScriptEvents (const StandardErrorCapture& capture, int count)
    {
        if (PluginHost::waitUntil ([&] { return scriptEvents (capture.text()).size() >= count; }, 20000))
            return ::testing::AssertionSuccess();
        const auto output = capture.text();
        return ::testing::AssertionFailure()
               << "after 20 s the script logged " << scriptEvents (output).size() << " of " << count << " events: ["
               << scriptEvents (output).joinIntoString (", ") << "]"
               << (output.contains ("Script error") ? "; " + output.fromFirstOccurrenceOf ("Script error", true, false)
                                                    : juce::String());
    }

    ScreenGrabber grabber;
    juce::File folder;
    juce::String previousTemporaryFolder;
    std::unique_ptr<juce::AudioPluginInstance> instance;
};
} // namespace

TEST_F (EditorOnScreen, OpensAtItsSizeAndTellsTheScriptTheState)
{
    BundleFileWatch files (folder);
    StandardErrorCapture capture;

    EditorWindow open (*instance);
    ASSERT_TRUE (waitUntilPainted (open, grabber));
    ASSERT_TRUE (waitForScriptEvents (capture, 3));
    const auto output = capture.finish();

    EXPECT_EQ (open.editor->getWidth(), 1030);
    EXPECT_EQ (open.editor->getHeight(), 658);

    // Every "ConfigState" property after the bundle ran, then the version once.
    EXPECT_EQ (scriptEvents (output).joinIntoString ("\n"),
               "CONFIG_STATE_CHANGE isAdvanced false\n"
               "CONFIG_STATE_CHANGE isDark false\n"
               "SET_VERSION 1.10.0");
    EXPECT_FALSE (output.contains ("Script error")) << output.fromFirstOccurrenceOf ("Script error", true, false);

    // The bundle ran from a file of its own, which is gone again.
    EXPECT_EQ (files.created(), 1);
    EXPECT_EQ (files.remaining(), 0);
}

TEST_F (EditorOnScreen, PaintsItsPanelIntoTheHostsWindow)
{
    EditorWindow open (*instance);
    ASSERT_TRUE (waitUntilPainted (open, grabber));

    const auto screenshot = grabber.grabWindow (open.window);
    const auto target = PluginHost::buildFolder().getChildFile ("editor-screenshot.png");
    target.deleteFile();
    {
        juce::FileOutputStream stream (target);
        ASSERT_TRUE (stream.openedOk()) << target.getFullPathName();
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (screenshot, stream));
    }

    // The plug-in's view covers the host's editor area to its edges: none of the host's fill shows...
    const auto pixels = open.editorPixels (grabber);
    ASSERT_EQ (pixels.getBounds(), juce::Rectangle<int> (1030, 658));
    EXPECT_EQ (hostFillShare (pixels), 0.0) << "the host's colours show within " << hostFillBounds (pixels).toString();
    EXPECT_GT (skinShare (pixels), 0.1);

    // ...and the views that the script laid out drew their values on it, in the pink of the
    // labels and selectors.
    int pink = 0;
    const juce::Image::BitmapData data (pixels, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < pixels.getHeight(); ++y)
        for (int x = 0; x < pixels.getWidth(); ++x)
        {
            const auto c = data.getPixelColour (x, y);
            pink +=
                (c.getRed() > 200 && c.getGreen() < 190 && c.getBlue() < 190 && c.getRed() - c.getGreen() > 40) ? 1 : 0;
        }
    EXPECT_GT (pink, 200);
}

TEST_F (EditorOnScreen, StateRestoreSendsEveryConfigPropertyAndTheWindowFollows)
{
    EditorWindow open (*instance);
    ASSERT_TRUE (waitUntilPainted (open, grabber));

    // A project saved in advanced mode; "isDark" is the same there and is sent all the same.
    juce::NamedValueSet changes;
    changes.set ("isAdvanced", 1);
    const auto saved = stateWithConfig (*instance, changes);
    ASSERT_FALSE (saved.isEmpty());

    StandardErrorCapture capture;
    PluginHost::setComponentState (*instance, saved);
    ASSERT_TRUE (waitForScriptEvents (capture, 2));
    // The plug-in widens its view for the advanced layout; the host's window follows, and the
    // view covers it again.
    EXPECT_TRUE (PluginHost::waitUntil (
        [&] { return open.editor->getLocalBounds() == juce::Rectangle<int> (1407, 853); }, 20000))
        << "the host's editor is " << open.editor->getLocalBounds().toString();
    EXPECT_TRUE (waitUntilPainted (open, grabber));
    const auto output = capture.finish();

    EXPECT_EQ (scriptEvents (output).joinIntoString ("\n"),
               "CONFIG_STATE_CHANGE isAdvanced true\n"
               "CONFIG_STATE_CHANGE isDark false");
}

TEST_F (EditorOnScreen, OpensAndClosesRepeatedlyWhileAudioRunsWithoutLeaking)
{
    constexpr int openings = 20;
    juce::Rectangle<int> screenArea;
    {
        EditorWindow open (*instance);
        ASSERT_TRUE (waitUntilPainted (open, grabber));
        screenArea = grabber.screenAreaOf (open.window);
        ASSERT_FALSE (screenArea.isEmpty()) << grabber.describe();
    }
    // The first opening set up what lives on for the process (display connections, fonts, caches).
    ASSERT_TRUE (waitUntilGone (grabber, screenArea));

    AudioThread audio (*instance);
    ASSERT_TRUE (PluginHost::waitUntil ([&] { return audio.blocks() > 10; }, 20000))
        << audio.blocks() << " blocks processed";

    BundleFileWatch files (folder);
    StandardErrorCapture capture;
    const auto fdsBefore = openFileDescriptors();
    const auto threadsBefore = threads();
    const auto memoryBefore = residentBytes();
    const auto blocksBefore = audio.blocks();

    for (int i = 0; i < openings; ++i)
    {
        {
            EditorWindow open (*instance);
            ASSERT_TRUE (waitUntilPainted (open, grabber)) << "opening " << i;
            EXPECT_EQ (open.editor->getLocalBounds(), juce::Rectangle<int> (1030, 658)) << "opening " << i;
        }
        // Gone from the screen before the next one comes, so that no old pixels pass for new ones.
        ASSERT_TRUE (waitUntilGone (grabber, screenArea)) << "closing " << i;
    }

    // Everything the editors took is given back; a leaked thread or descriptor stays.
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return openFileDescriptors() <= fdsBefore; }, 10000))
        << openFileDescriptors() << " descriptors open, " << fdsBefore << " before";
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return threads() <= threadsBefore; }, 10000))
        << threads() << " threads, " << threadsBefore << " before";
    EXPECT_EQ (files.created(), openings);
    EXPECT_EQ (files.remaining(), 0);
    // An open editor holds about 6 MiB; one kept for each opening would pass this bound threefold.
    const auto growth = residentBytes() - memoryBefore;
    EXPECT_LT (growth, 32 * 1024 * 1024) << growth / 1024 << " KiB more resident";

    const auto output = capture.finish();
    EXPECT_EQ (countLines (scriptEvents (output), "SET_VERSION 1.10.0"), openings);

    EXPECT_GT (audio.blocks(), blocksBefore + openings);
    EXPECT_TRUE (audio.allOutputFinite());
}

// A host restores, with the editor open, two saved states that differ in the editor's settings,
// as a user browsing presets or a host's A/B compare does. Each such restore used to keep about
// 130 kB for good, most of it the script runtime's record of every view that a layout switch
// had removed.
TEST_F (EditorOnScreen, RestoresThatSwitchTheLayoutKeepNothing)
{
    EditorWindow open (*instance);
    ASSERT_TRUE (waitUntilPainted (open, grabber));

    juce::NamedValueSet normalLight, advancedDark;
    normalLight.set ("isAdvanced", 0);
    normalLight.set ("isDark", 0);
    advancedDark.set ("isAdvanced", 1);
    advancedDark.set ("isDark", 1);
    const juce::MemoryBlock states[]{stateWithConfig (*instance, normalLight),
                                     stateWithConfig (*instance, advancedDark)};
    ASSERT_FALSE (states[0].isEmpty() || states[1].isEmpty());

    // The script engine collects its garbage every few dozen restores, so the heap saw-tooths; the
    // lowest it falls to over a stretch of restores is what the restores have kept.
    int restores = 0;
    const auto lowestHeapOver = [&] (int count)
    {
        auto lowest = std::numeric_limits<juce::int64>::max();
        for (int i = 0; i < count; ++i, ++restores)
        {
            PluginHost::setComponentState (*instance, states[(restores + 1) % 2]);
            PluginHost::waitUntil ([] { return false; }, 10);
            lowest = std::min (lowest, heapInUseBytes());
        }
        return lowest;
    };
    // The first switches build what every later one shares.
    lowestHeapOver (20);
    const auto before = lowestHeapOver (80);
    lowestHeapOver (100);
    const auto after = lowestHeapOver (80);
    EXPECT_LT (after - before, 3 * 1024 * 1024)
        << (after - before) / 1024 << " KiB more after " << restores << " restores";

    // The window follows the last state, the normal light layout, and shows it whole.
    ASSERT_EQ (restores % 2, 0);
    EXPECT_TRUE (PluginHost::waitUntil (
        [&] { return open.editor->getLocalBounds() == juce::Rectangle<int> (1030, 658); }, 20000))
        << "the host's editor is " << open.editor->getLocalBounds().toString();
    EXPECT_TRUE (waitUntilPainted (open, grabber));
}

namespace
{
/** A click as a user makes it: the server's mouse moves there, presses and lets go. */
void clickAt (ScreenMouse& mouse, juce::Point<int> screenPosition)
{
    mouse.moveTo (screenPosition);
    PluginHost::waitUntil ([] { return false; }, 100);
    mouse.press();
    PluginHost::waitUntil ([] { return false; }, 100);
    mouse.release();
    PluginHost::waitUntil ([] { return false; }, 200);
}

const juce::Rectangle<int> normalSize (1030, 658), advancedSize (1407, 853);
} // namespace

TEST_F (EditorOnScreen, OpeningSwitchingLayoutAndThemeAndClosingTouchesNoParameter)
{
    ScreenMouse mouse;
    ASSERT_TRUE (mouse.isConnected()) << "the display has no test extension";

    // A restored project whose linked curves differ: looking at them must not make them equal.
    const auto restored = stateWithParameters (
        PluginHost::getComponentState (*instance),
        {{"DistanceAttLink", 1.0f}, {"DistanceGainAttCurve", 0.0f}, {"DistanceEqGainAttCurve", 1.0f}});
    ASSERT_FALSE (restored.isEmpty());
    PluginHost::setComponentState (*instance, restored);
    auto* eqCurve = PluginHost::findParameter (*instance, "DistanceEqGainAttCurve");
    ASSERT_TRUE (PluginHost::waitUntil ([&] { return eqCurve->getCurrentValueAsText() == "Linear"; }))
        << eqCurve->getCurrentValueAsText();
    const auto before = PluginHost::getComponentState (*instance);

    HostEditLog edits (*instance);
    {
        EditorWindow open (*instance);
        ASSERT_TRUE (waitUntilPainted (open, grabber));

        clickAt (mouse, screenAreaOfView (open, false, "AdvancedModeSwitch").getCentre());
        ASSERT_TRUE (PluginHost::waitUntil ([&] { return open.editor->getLocalBounds() == advancedSize; }, 20000))
            << "advanced: the editor is " << open.editor->getLocalBounds().toString();
        ASSERT_TRUE (waitUntilPainted (open, grabber));

        // Dark and back, then the normal layout again.
        clickAt (mouse, screenAreaOfView (open, true, "DarkModeSwitch").getCentre());
        ASSERT_TRUE (PluginHost::waitUntil ([&] { return PluginHost::getComponentState (*instance) != before; }, 5000))
            << "the dark switch did nothing";
        clickAt (mouse, screenAreaOfView (open, true, "DarkModeSwitch").getCentre());
        clickAt (mouse, screenAreaOfView (open, true, "AdvancedModeSwitch").getCentre());
        ASSERT_TRUE (PluginHost::waitUntil ([&] { return open.editor->getLocalBounds() == normalSize; }, 20000))
            << "normal: the editor is " << open.editor->getLocalBounds().toString();
        ASSERT_TRUE (waitUntilPainted (open, grabber));
    }
    PluginHost::waitUntil ([] { return false; }, 500);

    EXPECT_EQ (edits.describe(), "");
    EXPECT_EQ (eqCurve->getCurrentValueAsText(), "Linear");
    EXPECT_TRUE (PluginHost::getComponentState (*instance) == before) << "the saved state changed";
}

TEST_F (EditorOnScreen, ClosingTheEditorMidDragLeavesNoGestureOpen)
{
    struct Case
    {
        const char* name;
        bool advanced;
        const char* view;
        // Where to press, in the view's own pixels from its top left corner; negative counts from
        // the centre.
        juce::Point<int> offset;
    };
    const Case cases[]{
        {"2-D view", false, "LeftPanAreaView", {-1, -1}},
        {"3-D view", false, "RightPanAreaView", {-1, -1}},
        // The start handle at distance 0 sits on the plot's top left corner.
        {"attenuation start handle", true, "DistanceGainAttPlotView", {2, 2}},
    };

    ScreenMouse mouse;
    ASSERT_TRUE (mouse.isConnected()) << "the display has no test extension";
    for (const auto& c : cases)
    {
        juce::NamedValueSet config;
        config.set ("isAdvanced", c.advanced ? 1 : 0);
        PluginHost::setComponentState (
            *instance,
            stateWithParameters (stateWithConfig (*instance, config),
                                 {{"DistanceGainAttCurve", 1.0f}, {"DistanceGainAttStart", 0.0f}}));
        auto* start = PluginHost::findParameter (*instance, "DistanceGainAttStart");
        ASSERT_TRUE (PluginHost::waitUntil ([&] { return start->getValue() == 0.0f; })) << c.name;

        HostEditLog edits (*instance);
        {
            EditorWindow open (*instance);
            ASSERT_TRUE (waitUntilPainted (open, grabber)) << c.name;
            ASSERT_TRUE (PluginHost::waitUntil (
                [&] { return open.editor->getLocalBounds() == (c.advanced ? advancedSize : normalSize); }, 20000))
                << c.name;
            const auto area = screenAreaOfView (open, c.advanced, c.view);
            const auto press = c.offset.x < 0 ? area.getCentre() : area.getPosition() + c.offset;
            mouse.moveTo (press);
            PluginHost::waitUntil ([] { return false; }, 100);
            mouse.press();
            PluginHost::waitUntil ([] { return false; }, 100);
            mouse.moveTo (press + juce::Point<int> (10, 10));
            ASSERT_TRUE (PluginHost::waitUntil ([&] { return edits.begun > 0; }, 5000))
                << c.name << ": the press opened no gesture";
        }
        // The host closed the editor with the button still down.
        PluginHost::waitUntil ([] { return false; }, 300);
        mouse.release();
        PluginHost::waitUntil ([] { return false; }, 300);
        EXPECT_EQ (edits.ended.load(), edits.begun.load()) << c.name << ": " << edits.describe();
    }
}

TEST_F (EditorOnScreen, OneWheelNotchOverTheTranscodingSliderMovesTheOrderByOne)
{
    juce::NamedValueSet config;
    config.set ("isAdvanced", 1);
    PluginHost::setComponentState (
        *instance, stateWithParameters (stateWithConfig (*instance, config), {{"TranscodingOrder", 4.0f}}));
    ASSERT_TRUE (PluginHost::waitUntil ([&] { return transcodingOrder (*instance) == 4; }))
        << transcodingOrder (*instance);

    ScreenMouse mouse;
    ASSERT_TRUE (mouse.isConnected()) << "the display has no test extension";
    EditorWindow open (*instance);
    ASSERT_TRUE (waitUntilPainted (open, grabber));
    ASSERT_TRUE (PluginHost::waitUntil ([&] { return open.editor->getLocalBounds() == advancedSize; }, 20000));
    mouse.moveTo (screenAreaOfView (open, true, "TranscodingQualitySlider").getCentre());
    PluginHost::waitUntil ([] { return false; }, 200);

    // The wheel away from the user lowers the order, towards the user raises it.
    mouse.wheelNotch (true);
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return transcodingOrder (*instance) == 3; }, 5000))
        << transcodingOrder (*instance);
    mouse.wheelNotch (false);
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return transcodingOrder (*instance) == 4; }, 5000))
        << transcodingOrder (*instance);
    mouse.wheelNotch (false);
    EXPECT_TRUE (PluginHost::waitUntil ([&] { return transcodingOrder (*instance) == 5; }, 5000))
        << transcodingOrder (*instance);
}

TEST_F (EditorOnScreen, TheClosedOutputSelectorShowsTheBinauralNameWhole)
{
    auto* output = PluginHost::findParameter (*instance, "OutputChannelConfig");
    ASSERT_NE (output, nullptr);
    const auto steps = std::max (2, output->getNumSteps());
    for (int k = 0; k < steps; ++k)
    {
        const auto value = static_cast<float> (k) / static_cast<float> (steps - 1);
        if (output->getText (value, 64) == "Binaural(ZUD)")
        {
            output->setValueNotifyingHost (value);
            break;
        }
    }
    ASSERT_EQ (output->getCurrentValueAsText(), "Binaural(ZUD)");

    EditorWindow open (*instance);
    ASSERT_TRUE (waitUntilPainted (open, grabber));
    PluginHost::waitUntil ([] { return false; }, 500);
    const auto area = screenAreaOfView (open, false, "OutputChannelConfigSelect");
    const auto pixels = grabber.grabArea (area);
    ASSERT_TRUE (pixels.isValid());

    const auto file = PluginHost::buildFolder().getChildFile ("output-selector-binaural.png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (pixels, stream);

    // The pink text spans most of the box; cut to "Binaural(..." it kept to half of it, left of
    // where the arrow would be.
    int first = pixels.getWidth(), last = -1;
    for (int x = 0; x < pixels.getWidth(); ++x)
        for (int y = 0; y < pixels.getHeight(); ++y)
        {
            const auto c = pixels.getPixelAt (x, y);
            if (c.getRed() > 150 && c.getRed() - c.getGreen() > 40 && c.getRed() - c.getBlue() > 40)
            {
                first = std::min (first, x);
                last = std::max (last, x);
            }
        }
    ASSERT_GE (last, first) << "no text in " << file.getFullPathName();
    EXPECT_GT (last - first + 1, pixels.getWidth() * 2 / 3)
        << "the text spans " << first << " to " << last << " of " << pixels.getWidth() << " pixels; see "
        << file.getFullPathName();
}

namespace
{
/** A host's audio thread at real-time pace: blocks of a sine, the peak of each block's output kept
    for the test to read once the thread has stopped. */
class PacedAudioThread
{
public:
    static constexpr double rate = 48000.0;
    static constexpr int blockSize = 512;

    explicit PacedAudioThread (juce::AudioPluginInstance& instanceToRun)
        : instance (instanceToRun)
        , thread ([this] { run(); })
    {
    }

    ~PacedAudioThread() { stop(); }

    void stop()
    {
        keepRunning = false;
        if (thread.joinable())
            thread.join();
    }

    int blocks() const noexcept { return numBlocks.load(); }

    /** Read after stop(). */
    const std::vector<float>& peaks() const noexcept { return blockPeaks; }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (
            juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        const auto start = std::chrono::steady_clock::now();
        while (keepRunning && blockPeaks.size() < blockPeaks.capacity())
        {
            for (int i = 0; i < blockSize; ++i, phase += 0.05)
                for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                    buffer.setSample (channel, i, 0.25f * static_cast<float> (std::sin (phase)));
            instance.processBlock (buffer, midi);
            blockPeaks.push_back (buffer.getMagnitude (0, blockSize));
            ++numBlocks;
            std::this_thread::sleep_until (
                start + std::chrono::microseconds (static_cast<long long> (1.0e6 * numBlocks * blockSize / rate)));
        }
    }

    juce::AudioPluginInstance& instance;
    std::atomic<bool> keepRunning{true};
    std::atomic<int> numBlocks{0};
    std::vector<float> blockPeaks = []
    {
        std::vector<float> reserved;
        reserved.reserve (6000);
        return reserved;
    }();
    std::thread thread;
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (first.getPixelColour (x, y) != second.getPixelColour (x, y))
                return false;
    return true;
}
} // namespace

TEST_F (EditorOnScreen, ClosingEitherOfTwoEditorsLeavesTheOtherDrawingAndRunning)
{
    ScreenMouse mouse;
    ASSERT_TRUE (mouse.isConnected()) << "the display has no test extension";

    for (const auto closeFirst : {false, true})
    {
        SCOPED_TRACE (closeFirst ? "the first editor closed" : "the second editor closed");
        std::unique_ptr<juce::AudioPluginInstance> instances[2];
        for (auto& each : instances)
        {
            each = PluginHost::createInstance (PacedAudioThread::rate, PacedAudioThread::blockSize);
            ASSERT_NE (each, nullptr);
            each->prepareToPlay (PacedAudioThread::rate, PacedAudioThread::blockSize);
        }

        // The second overlaps the first, in the screen's bottom right corner, so that each shows
        // whole once the other has gone.
        std::unique_ptr<EditorWindow> windows[2];
        windows[0] = std::make_unique<EditorWindow> (*instances[0]);
        ASSERT_TRUE (waitUntilPainted (*windows[0], grabber));
        const auto screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        windows[1] =
            std::make_unique<EditorWindow> (*instances[1],
                                            juce::Point<int> (screen.getRight() - windows[0]->window.getWidth(),
                                                              screen.getBottom() - windows[0]->window.getHeight()));
        ASSERT_TRUE (waitUntilPainted (*windows[1], grabber));

        const auto closed = closeFirst ? 0 : 1, kept = 1 - closed;
        windows[closed].reset();
        auto& open = *windows[kept];
        auto& instance = *instances[kept];
        ASSERT_TRUE (waitUntilPainted (open, grabber));

        // Draws what the host automates.
        const auto still = open.editorPixels (grabber);
        auto* x = PluginHost::findParameter (instance, "Panner3D_X");
        ASSERT_NE (x, nullptr);
        x->setValueNotifyingHost (0.9f);
        EXPECT_TRUE (PluginHost::waitUntil ([&] { return ! samePixels (open.editorPixels (grabber), still); }, 5000))
            << "the editor did not repaint after X changed";

        // Answers a click.
        clickAt (mouse, screenAreaOfView (open, false, "AdvancedModeSwitch").getCentre());
        EXPECT_TRUE (PluginHost::waitUntil ([&] { return open.editor->getLocalBounds() == advancedSize; }, 5000))
            << "the advanced switch did nothing: the editor is " << open.editor->getLocalBounds().toString();

        // A new output configuration sounds within the updater's tick and the fades: every block from
        // 200 ms after the change on.
        PacedAudioThread audio (instance);
        ASSERT_TRUE (PluginHost::waitUntil ([&] { return audio.blocks() > 20; }, 5000));
        const auto changedAt = static_cast<size_t> (audio.blocks());
        PluginHost::findParameter (instance, "OutputChannelConfig")->setValueNotifyingHost (0.5f); // "Stereo"
        ASSERT_EQ (PluginHost::findParameter (instance, "OutputChannelConfig")->getCurrentValueAsText(), "Stereo");
        PluginHost::waitUntil ([] { return false; }, 1000);
        audio.stop();

        const auto& peaks = audio.peaks();
        const auto soundingFrom =
            changedAt + static_cast<size_t> (std::ceil (0.2 * PacedAudioThread::rate / PacedAudioThread::blockSize));
        ASSERT_GT (peaks.size(), soundingFrom + 20);
        EXPECT_GT (peaks[changedAt - 1], 1.0e-3f) << "silent before the change";
        const auto silentBlocks =
            std::count (peaks.begin() + static_cast<std::ptrdiff_t> (soundingFrom), peaks.end(), 0.0f);
        EXPECT_EQ (silentBlocks, 0) << "of " << peaks.size() - soundingFrom << " blocks from 200 ms after the change";

        windows[kept].reset();
        for (auto& each : instances)
            each->releaseResources();
    }
}

// A host that speaks the raw view interfaces may send any content scale. One that is not a
// positive finite number is refused and changes nothing, in this view or in the views the
// instance opens later (the client applies its last scale to each new view); one beyond what a
// display can use is limited.
TEST_F (EditorOnScreen, ARawHostsUnusableContentScalesLeaveTheEditorAndItsNextViewsUsable)
{
    RawViewHost host (*instance);
    ASSERT_TRUE (host.isReady());
    const auto window = host.createWindow (1030, 658);
    ASSERT_NE (window, 0u);
    const auto sizeIs = [] (Steinberg::IPlugView& view, int width, int height)
    {
        const auto size = RawViewHost::sizeOf (view);
        return size.getWidth() == width && size.getHeight() == height;
    };
    const auto shownInTheHostsWindow = [&]
    {
        return PluginHost::waitUntil (
            [&] {
                return showsThePlugin (grabber.grabArea ({0, 0, 1030, 658}));
            },
            paintTimeoutMs);
    };

    auto* view = host.createView();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (host.attach (*view, window), Steinberg::kResultTrue);
    auto* scaling = RawViewHost::contentScaleOf (*view);
    ASSERT_NE (scaling, nullptr);
    ASSERT_TRUE (shownInTheHostsWindow());
    EXPECT_TRUE (sizeIs (*view, 1030, 658));

    constexpr auto infinity = std::numeric_limits<float>::infinity();
    for (const auto factor : {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(), infinity, -infinity, -1.0f})
    {
        EXPECT_EQ (scaling->setContentScaleFactor (factor), Steinberg::kResultFalse) << factor;
        pumpFor (20);
        EXPECT_TRUE (sizeIs (*view, 1030, 658)) << "after " << factor;
    }

    // Hosts send 1 to 4: 30 is taken as the largest scale the editor uses, 8.
    EXPECT_EQ (scaling->setContentScaleFactor (30.0f), Steinberg::kResultTrue);
    EXPECT_TRUE (sizeIs (*view, 8 * 1030, 8 * 658));
    EXPECT_EQ (scaling->setContentScaleFactor (1.0f), Steinberg::kResultTrue);
    EXPECT_TRUE (sizeIs (*view, 1030, 658));
    EXPECT_TRUE (shownInTheHostsWindow());

    // The screen as the user would see it after the probe, to look at.
    const auto target = PluginHost::buildFolder().getChildFile ("raw-view-after-content-scales.png");
    target.deleteFile();
    if (juce::FileOutputStream stream (target); stream.openedOk())
        juce::PNGImageFormat().writeImageToStream (grabber.grabArea ({0, 0, 1030, 658}), stream);
    host.close (view);

    // The next view opens as the last usable scale left it, here and after a scale of 2 that an
    // unusable one followed.
    view = host.createView();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (host.attach (*view, window), Steinberg::kResultTrue);
    EXPECT_TRUE (sizeIs (*view, 1030, 658));
    EXPECT_TRUE (shownInTheHostsWindow());
    scaling = RawViewHost::contentScaleOf (*view);
    ASSERT_NE (scaling, nullptr);
    EXPECT_EQ (scaling->setContentScaleFactor (2.0f), Steinberg::kResultTrue);
    EXPECT_EQ (scaling->setContentScaleFactor (0.0f), Steinberg::kResultFalse);
    EXPECT_TRUE (sizeIs (*view, 2060, 1316));
    host.close (view);

    view = host.createView();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (host.attach (*view, window), Steinberg::kResultTrue);
    EXPECT_TRUE (sizeIs (*view, 2060, 1316));
    host.close (view);
}

// A view is in one window at a time: attached again to another window, it answers an error and
// stays, drawing, where it is.
TEST_F (EditorOnScreen, ARawHostsSecondAttachToAnotherWindowIsRefusedAndTheViewStays)
{
    RawViewHost host (*instance);
    ASSERT_TRUE (host.isReady());
    const auto first = host.createWindow (1030, 658);
    const auto second = host.createWindow (1030, 658);
    ASSERT_NE (first, 0u);
    ASSERT_NE (second, 0u);

    auto* view = host.createView();
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (host.attach (*view, first), Steinberg::kResultTrue);
    pumpFor (100);
    const auto inFirst = host.childrenOf (first);
    ASSERT_EQ (inFirst.size(), 1u);

    EXPECT_EQ (host.attach (*view, second), Steinberg::kResultFalse);
    EXPECT_EQ (host.attach (*view, first), Steinberg::kResultTrue);
    pumpFor (100);
    EXPECT_EQ (host.childrenOf (first), inFirst);
    EXPECT_TRUE (host.childrenOf (second).empty());
    const auto size = RawViewHost::sizeOf (*view);
    EXPECT_EQ (size.getWidth(), 1030);
    EXPECT_EQ (size.getHeight(), 658);
    host.close (view);
}
