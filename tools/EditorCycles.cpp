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
// With --restores N it keeps one editor open instead and has the host restore two saved states in
// turn, as preset browsing or a host's A/B compare does; it prints the resident size after the
// 100th restore and after the last, and the restores' times:
//     xvfb-run -a -s "-screen 0 1920x1080x24" build/tools/dodarir-editor-cycles --restores 1000 --pair layout
#include "HostXErrorHandler.h"
#include "OptionNumber.h"
#include "RenderHost.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>
#include <limits>
#include <malloc.h>
#include <numeric>
#include <time.h>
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
    int restores = 0; // restores with the editor open, instead of the cycles
    int gapMs = 10;   // the host's message loop runs this long after each restore
    juce::String pair = "layout";
};

/** Two states that a host restores in turn: what each sets of "ConfigState", and MasterGain and
    the output configuration as the state stores them (decibels; the choice's index: 0 Mono,
    1 Stereo, 2 Binaural(ZUD)). NaN leaves the saved value. */
struct StateChanges
{
    bool isAdvanced = false, isDark = false;
    float masterGainDb = std::numeric_limits<float>::quiet_NaN();
    float outputConfig = std::numeric_limits<float>::quiet_NaN();
};

struct StatePair
{
    const char* name;
    const char* description;
    StateChanges first, second;
};

const StatePair statePairs[] = {
    {"layout", "normal light <-> advanced dark", {false, false}, {true, true}},
    {"advanced", "normal <-> advanced, both light", {false, false}, {true, false}},
    {"dark", "light <-> dark, both advanced", {true, false}, {true, true}},
    {"preset",
     "Stereo normal light <-> Binaural advanced dark at -12 dB",
     {false, false, 0.0f, 1.0f},
     {true, true, -12.0f, 2.0f}},
    {"same", "advanced dark, the same state each time", {true, true}, {true, true}},
};

const StatePair* findPair (const juce::String& name)
{
    for (const auto& pair : statePairs)
        if (name == pair.name)
            return &pair;
    return nullptr;
}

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
        else if (option == "--restores")
            ok = count (options.restores, 1000000);
        else if (option == "--gap-ms")
            ok = count (options.gapMs, 3600000);
        else if (option == "--pair")
            options.pair = value;
        else
        {
            error = "unknown option \"" + option + "\"";
            ok = false;
        }
        if (! ok)
            return false;
    }
    if (findPair (options.pair) == nullptr)
    {
        error = "unknown --pair \"" + options.pair + "\"";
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

/** The plug-in's own state stream, as a VST3 host keeps it: the framework's hosting wraps it as
    base64 in an XML block of its own. */
juce::MemoryBlock componentState (juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock hostBlock;
    instance.getStateInformation (hostBlock);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
    juce::MemoryBlock component;
    if (xml != nullptr)
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

/** The block that the framework's hosting hands on to the plug-in as its component state. */
juce::MemoryBlock hostBlockFor (const juce::MemoryBlock& component)
{
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (xml, hostBlock);
    return hostBlock;
}

/** A saved state as another project holds it: the component state with the changes made. */
juce::MemoryBlock hostBlockWith (const juce::MemoryBlock& component, const StateChanges& changes)
{
    auto saved = juce::AudioProcessor::getXmlFromBinary (component.getData(), static_cast<int> (component.getSize()));
    if (saved == nullptr)
        return {};
    auto config = juce::parseXML (saved->getStringAttribute ("ConfigState"));
    auto parameters = juce::parseXML (saved->getStringAttribute ("ProcessorState"));
    if (config == nullptr || parameters == nullptr)
        return {};
    config->setAttribute ("isAdvanced", changes.isAdvanced ? 1 : 0);
    config->setAttribute ("isDark", changes.isDark ? 1 : 0);
    for (auto* entry : parameters->getChildWithTagNameIterator ("PARAM"))
    {
        const auto id = entry->getStringAttribute ("id");
        if (id == "MasterGain" && ! std::isnan (changes.masterGainDb))
            entry->setAttribute ("value", changes.masterGainDb);
        if (id == "OutputChannelConfig" && ! std::isnan (changes.outputConfig))
            entry->setAttribute ("value", changes.outputConfig);
    }
    saved->setAttribute ("ConfigState", config->toString());
    saved->setAttribute ("ProcessorState", parameters->toString());

    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*saved, block);
    return hostBlockFor (block);
}

/** The CPU time that the calling thread has used, which a busy machine's other work does not add to. */
double threadCpuMs()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) * 1000.0 + static_cast<double> (now.tv_nsec) / 1.0e6;
}

double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort (values.begin(), values.end());
    const auto index = static_cast<size_t> (fraction * static_cast<double> (values.size() - 1) + 0.5);
    return values[std::min (index, values.size() - 1)];
}

/** One editor open while the host restores the pair's two states in turn, the first restore
    changing what the opening showed. A restore's time is the host's setState call (with the
    editor open, the plug-in restores within it) and any time by which the host's message loop
    overran the gap after it: the plug-in's work that the restore left for later. Non-zero when a
    target is missed. */
int runRestores (juce::AudioPluginInstance& instance, const Options& options)
{
    constexpr double maxResidentGrowthMb = 4.0;
    const auto& pair = *findPair (options.pair);
    const auto component = componentState (instance);
    const juce::MemoryBlock states[] = {hostBlockWith (component, pair.first), hostBlockWith (component, pair.second)};
    if (states[0].isEmpty() || states[1].isEmpty())
    {
        std::cerr << "the plug-in's saved state could not be read\n";
        return 1;
    }
    auto restore = [&instance] (const juce::MemoryBlock& block)
    { instance.setStateInformation (block.getData(), static_cast<int> (block.getSize())); };
    restore (states[0]);

    std::unique_ptr<juce::AudioProcessorEditor> editor (instance.createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "the plug-in gave no editor\n";
        return 1;
    }
    juce::DocumentWindow window ("Dodarir Zuza", juce::Colours::black, juce::DocumentWindow::closeButton);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    settle (options.settleSeconds);
    print ("editor open, settled", measure());

    std::vector<double> timesMs, cpuMs;
    timesMs.reserve (static_cast<size_t> (options.restores));
    cpuMs.reserve (static_cast<size_t> (options.restores));
    double slowestCallMs = 0.0;
    Memory after100;
    for (int i = 0; i < options.restores; ++i)
    {
        const auto cpuStart = threadCpuMs();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        restore (states[(i + 1) % 2]);
        const auto called = juce::Time::getMillisecondCounterHiRes();
        runFor (options.gapMs);
        const auto overrun = std::max (0.0, juce::Time::getMillisecondCounterHiRes() - called - options.gapMs);
        slowestCallMs = std::max (slowestCallMs, called - start);
        timesMs.push_back (called - start + overrun);
        cpuMs.push_back (threadCpuMs() - cpuStart);
        if (i + 1 == 100)
        {
            after100 = measure();
            print ("after 100 restores", after100);
        }
    }
    const auto last = measure();
    print (("after " + juce::String (options.restores) + " restores").toRawUTF8(), last);
    const auto growthMb = (last.residentKb - after100.residentKb) / 1024.0;
    if (options.restores >= 100)
        std::printf ("resident growth from the 100th to the last restore: %+.2f MB\n", growthMb);

    const auto over100 = std::count_if (timesMs.begin(), timesMs.end(), [] (double ms) { return ms > 100.0; });
    std::printf ("restore time (ms): median %.2f, 99th percentile %.2f, slowest %.2f (setState call alone %.2f); "
                 "%d over 100 ms\n",
                 percentile (timesMs, 0.5),
                 percentile (timesMs, 0.99),
                 timesMs.empty() ? 0.0 : *std::max_element (timesMs.begin(), timesMs.end()),
                 slowestCallMs,
                 static_cast<int> (over100));
    std::printf ("the host thread's CPU time per restore and its loop after it (ms; what an idle machine would "
                 "wait): median %.2f, 99th percentile %.2f, most %.2f\n",
                 percentile (cpuMs, 0.5),
                 percentile (cpuMs, 0.99),
                 cpuMs.empty() ? 0.0 : *std::max_element (cpuMs.begin(), cpuMs.end()));
    std::printf (
        "(%d restores, %s; %d ms of the host's loop after each)\n", options.restores, pair.description, options.gapMs);

    // Targets: a restore keeps nothing, and none stalls the host's message thread noticeably.
    const auto kept = options.restores >= 100 && growthMb > maxResidentGrowthMb;
    std::printf ("targets: at most %.0f MB more resident after the last restore than after the 100th: %s; "
                 "no restore over 100 ms: %s\n",
                 maxResidentGrowthMb,
                 options.restores < 100 ? "not measured" : (kept ? "MISSED" : "met"),
                 over100 > 0 ? "MISSED" : "met");
    std::fflush (stdout);

    window.clearContentComponent();
    runFor (100);
    editor.reset();
    return kept || over100 > 0 ? 1 : 0;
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
                     "                             [--settle-s S (20)] [--size WIDTHxHEIGHT] [--plugin BUNDLE]\n"
                     "       dodarir-editor-cycles --restores N [--pair layout|advanced|dark|preset|same]\n"
                     "                             [--gap-ms MS (10)] [--settle-s S (20)] [--plugin BUNDLE]\n";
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
    if (options.restores > 0)
    {
        const auto result = runRestores (host->getInstance(), options);
        host->release();
        host.reset();
        return result;
    }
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
