// dodarir-editor-cycles: opens and closes the hosted plug-in's editor in a loop, as a host does
// when a session loads or the user switches between tracks, and prints the process's heap (in use
// over every arena of the allocator, and by arena), what the heap holds from the system, and the
// resident size before and after, so that what every opening leaves behind shows apart from the
// caches that the first openings fill. Run it on a display (Xvfb will do) and under a heap
// profiler if something stays:
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/dodarir-editor-cycles --cycles 300 --open-ms 120
//     heaptrack build/tools/dodarir-editor-cycles --cycles 100
// With one long opening at a given size it also shows the editor for a screenshot:
//     build/tools/dodarir-editor-cycles --warm-up 0 --cycles 1 --open-ms 8000 --settle-s 0 --size 631x403
#include "HostXErrorHandler.h"
#include "OptionNumber.h"
#include "RenderHost.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>
#include <malloc.h>
#include <numeric>
#include <unistd.h>
#include <vector>

namespace
{
struct Options
{
    int cycles = 300;
    int openMs = 120;
    int warmUpCycles = 10;
    double settleSeconds = 20.0;
    juce::Point<int> size; // the editor's own when empty
    juce::String pluginPath;
};

bool parse (const juce::StringArray& arguments, Options& options, juce::String& error)
{
    if (arguments.size() % 2 != 0)
    {
        error = "every option takes a value";
        return false;
    }
    for (int i = 0; i + 1 < arguments.size(); i += 2)
    {
        const auto& option = arguments[i];
        const auto& value = arguments[i + 1];
        const auto count = [&] (int& target, int maximum)
        {
            const auto read = zozavodi::OptionNumber::readInt (option, value, 0, maximum, error);
            target = read.value_or (target);
            return read.has_value();
        };
        auto ok = true;
        if (option == "--cycles")
            ok = count (options.cycles, 1000000);
        else if (option == "--open-ms")
            ok = count (options.openMs, 3600000);
        else if (option == "--warm-up")
            ok = count (options.warmUpCycles, 1000000);
        else if (option == "--settle-s")
        {
            const auto seconds = zozavodi::OptionNumber::read (option, value, 0.0, 3600.0, false, error);
            options.settleSeconds = seconds.value_or (options.settleSeconds);
            ok = seconds.has_value();
        }
        else if (option == "--size")
        {
            const auto width = zozavodi::OptionNumber::readInt (
                option + " width", value.upToFirstOccurrenceOf ("x", false, false), 1, 32767, error);
            const auto height =
                width ? zozavodi::OptionNumber::readInt (
                            option + " height", value.fromFirstOccurrenceOf ("x", false, false), 1, 32767, error)
                      : std::nullopt;
            if (height)
                options.size = {*width, *height};
            ok = height.has_value();
        }
        else if (option == "--plugin")
            options.pluginPath = value;
        else
        {
            error = "unknown option \"" + option + "\"";
            ok = false;
        }
        if (! ok)
            return false;
    }
    return true;
}

struct Memory
{
    // In use, as the allocator counts it: arena by arena (the main one first, then one per group
    // of threads that allocated, in the order they were made), and the blocks it maps on their own.
    std::vector<double> arenaKb;
    double mappedKb = 0.0;
    double heldKb = 0.0;     // what the arenas and the mapped blocks hold from the system
    double residentKb = 0.0; // the process's resident set

    double inUseKb() const { return std::accumulate (arenaKb.begin(), arenaKb.end(), mappedKb); }
};

/** The value of `attribute` in the element starting at `from`, or 0. */
double attributeOf (const juce::String& xml, int from, const char* attribute)
{
    const auto end = xml.indexOf (from, "/>");
    const auto at = xml.indexOf (from, juce::String (attribute) + "=\"");
    if (at < 0 || (end >= 0 && at > end))
        return 0.0;
    return xml.substring (at + static_cast<int> (std::strlen (attribute)) + 2).getDoubleValue();
}

/** Every arena's figures from malloc_info(), which reads them all, as mallinfo2() sums them: a
    thread's allocations go to an arena of its own kind, not to the main heap. */
Memory measure()
{
    Memory memory;
    char* text = nullptr;
    size_t size = 0;
    if (auto* stream = open_memstream (&text, &size))
    {
        malloc_info (0, stream);
        std::fclose (stream);
    }
    const auto xml = juce::String::fromUTF8 (text, static_cast<int> (size));
    std::free (text);

    // Per arena: what it holds from the system less its free chunks (fast bins, and the rest,
    // which counts the top chunk too) is what is in use there.
    auto element = [&xml] (int from, const char* opening) { return xml.indexOf (from, opening); };
    int heap = element (0, "<heap nr=");
    while (heap >= 0)
    {
        const auto next = element (heap + 1, "<heap nr=");
        const auto system = attributeOf (xml, element (heap, "<system type=\"current\""), "size");
        const auto fastFree = attributeOf (xml, element (heap, "<total type=\"fast\""), "size");
        const auto otherFree = attributeOf (xml, element (heap, "<total type=\"rest\""), "size");
        memory.arenaKb.push_back ((system - fastFree - otherFree) / 1024.0);
        memory.heldKb += system / 1024.0;
        heap = next;
    }
    const auto totals = xml.lastIndexOf ("</heap>");
    if (totals >= 0)
    {
        memory.mappedKb = attributeOf (xml, element (totals, "<total type=\"mmap\""), "size") / 1024.0;
        memory.heldKb += memory.mappedKb;
    }

    const auto statm = juce::File ("/proc/self/statm").loadFileAsString();
    const auto pages = juce::StringArray::fromTokens (statm, " ", {});
    if (pages.size() > 1)
        memory.residentKb =
            static_cast<double> (pages[1].getLargeIntValue()) * static_cast<double> (sysconf (_SC_PAGESIZE)) / 1024.0;
    return memory;
}

void print (const char* when, const Memory& memory)
{
    std::printf ("%-36s heap %9.2f MB (%zu arenas)   held %9.2f MB   resident %9.2f MB\n",
                 when,
                 memory.inUseKb() / 1024.0,
                 memory.arenaKb.size(),
                 memory.heldKb / 1024.0,
                 memory.residentKb / 1024.0);
    std::fflush (stdout);
}

/** What the cycles left, per cycle: in use over every arena, then arena by arena (arenas made
    during the cycles count from nothing) and the mapped blocks. */
void printPerCycle (const Memory& before, const Memory& after, int cycles)
{
    const auto perCycle = [cycles] (double kb) { return kb / std::max (cycles, 1); };
    std::printf ("per cycle: heap %+.1f kB, held %+.1f kB, resident %+.1f kB\n",
                 perCycle (after.inUseKb() - before.inUseKb()),
                 perCycle (after.heldKb - before.heldKb),
                 perCycle (after.residentKb - before.residentKb));
    std::printf ("  heap by arena:");
    for (size_t i = 0; i < after.arenaKb.size(); ++i)
    {
        const auto was = i < before.arenaKb.size() ? before.arenaKb[i] : 0.0;
        std::printf (" %+.2f", perCycle (after.arenaKb[i] - was));
    }
    std::printf (", mapped %+.2f kB\n", perCycle (after.mappedKb - before.mappedKb));
    std::fflush (stdout);
}

void runFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** One opening: the editor in a window of the host, at the size asked for if any (the editor keeps
    it within its limits), shown for openMs, then closed. */
void openAndClose (juce::AudioPluginInstance& instance, int openMs, juce::Point<int> size)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
        return;
    {
        juce::DocumentWindow window ("Dodarir Zuza", juce::Colours::black, juce::DocumentWindow::closeButton);
        window.setContentNonOwned (editor.get(), true);
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        // The hosted view passes a size on to the plug-in once it is on the screen.
        if (size.x > 0 && size.y > 0)
            editor->setSize (size.x, size.y);
        runFor (openMs);
        window.clearContentComponent();
        // The framework's X11 embedding posts calls to itself that must run while it exists.
        runFor (20);
    }
    editor.reset();
}

void settle (double seconds)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + seconds * 1000.0;
    while (juce::Time::getMillisecondCounterHiRes() < end)
        runFor (100);
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);
    Options options;
    juce::String optionError;
    if (! parse (arguments, options, optionError))
    {
        std::cerr << "dodarir-editor-cycles: " << optionError << "\n";
        std::cerr << "usage: dodarir-editor-cycles [--cycles N (300)] [--open-ms MS (120)] [--warm-up N (10)]\n"
                     "                             [--settle-s S (20)] [--size WIDTHxHEIGHT] [--plugin BUNDLE]\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI gui;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    zozavodi::installHostXErrorHandler();
    const auto bundle =
        options.pluginPath.isNotEmpty() ? options.pluginPath : zozavodi::RenderHost::defaultBundlePath();
    juce::String error;
    auto host = zozavodi::RenderHost::load (bundle, 48000.0, 512, error);
    if (host == nullptr)
    {
        std::cerr << error << "\n";
        return 1;
    }
    host->prepare (48000.0, 512);

    print ("loaded", measure());
    // The first openings fill caches that every later one shares (pictures, fonts, the driver's
    // state); what they cost is paid once.
    for (int i = 0; i < options.warmUpCycles; ++i)
        openAndClose (host->getInstance(), options.openMs, options.size);
    settle (options.settleSeconds);
    const auto before = measure();
    print ("after the warm-up, settled", before);

    for (int i = 0; i < options.cycles; ++i)
        openAndClose (host->getInstance(), options.openMs, options.size);
    print ("right after the cycles", measure());
    settle (options.settleSeconds);
    const auto after = measure();
    print ("settled", after);

    printPerCycle (before, after, options.cycles);
    std::printf (
        "(%d cycles open %d ms each, %.0f s to settle)\n", options.cycles, options.openMs, options.settleSeconds);

    host->release();
    host.reset();
    return 0;
}
