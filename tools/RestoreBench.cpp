// dodarir-restore-bench [--plugin BUNDLE] [--repeats N]: how long the built bundle's VST3
// setState takes, and how much memory at its peak, for hostile saved states, handed over as raw
// streams as a DAW hands a project's state back. Every state, whatever it holds, must be restored
// or refused well within the target; the real state is the yardstick. Run it through ./scripts/bench.
#include "HostedVst3Component.h"
#include "OptionNumber.h"
#include "RenderHost.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <juce_events/juce_events.h>
#include <malloc.h>
#include <string>
#include <vector>

// The SDK's headers, as the framework includes them, without our warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>
#pragma GCC diagnostic pop

namespace
{
constexpr double targetMs = 100.0;

/** Our block around any text: magic, length, the text, a zero byte. */
std::string ourBlock (const std::string& text)
{
    std::string block;
    const auto length = static_cast<juce::uint32> (text.size() + 1);
    block.append ("VC2!");
    for (int shift = 0; shift < 32; shift += 8)
        block += static_cast<char> ((length >> shift) & 0xff);
    return block + text + '\0';
}

/** The wrapper's trailer after our block: a zero, its private data, that data's size, its name. */
std::string withTrailer (const std::string& block, const std::string& privateData)
{
    std::string state = block + std::string (8, '\0') + privateData;
    const auto size = static_cast<juce::uint64> (privateData.size());
    for (int shift = 0; shift < 64; shift += 8)
        state += static_cast<char> ((size >> shift) & 0xff);
    return state + "JUCEPrivateData";
}

/** A count or size as the framework's binary trees hold it: its byte count (here always 4), then
    its bytes, lowest first. */
std::string compressedInt (juce::uint32 number)
{
    std::string bytes (1, '\x04');
    for (int shift = 0; shift < 32; shift += 8)
        bytes += static_cast<char> ((number >> shift) & 0xff);
    return bytes;
}

/** A private tree that claims `count` properties and holds none. */
std::string privateTreeClaiming (juce::uint32 count)
{
    std::string tree ("JUCEPrivateData");
    tree += '\0';
    tree += compressedInt (count);
    return tree + std::string (29 - tree.size() - 1, 'x') + '\0';
}

/** `count` attributes with short distinct names and empty values, quoted with `quote`. */
std::string attributes (int count, char quote)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " a" + juce::String::toHexString (i).toStdString() + "=" + quote + quote;
    return text;
}

std::string parametersWith (const std::string& inside)
{
    return "<Parameters>" + inside + "<PARAM id='Width' value='2'/></Parameters>";
}

/** A document nested in an attribute, as the framework escapes it (the documents here quote
    with apostrophes). */
std::string escaped (const std::string& document)
{
    std::string text;
    for (const auto c : document)
        text += c == '<' ? std::string ("&lt;") : c == '>' ? std::string ("&gt;") : std::string (1, c);
    return text;
}

std::string
pluginState (const std::string& config, const std::string& parameters, const std::string& moreAttributes = {})
{
    return ourBlock ("<PluginState Zozavodi_Dodarir_Version=\"1.10.0\" ConfigState=\"" + escaped (config) +
                     "\" ProcessorState=\"" + escaped (parameters) + "\"" + moreAttributes + "/>");
}

/** A private tree holding the given properties (each a name, then a value as the framework
    streams one) and no children. */
std::string privateTreeWith (int count, const std::string& properties)
{
    std::string tree ("JUCEPrivateData");
    tree += '\0';
    tree += '\x01';
    tree += static_cast<char> (count);
    return tree + properties + '\0';
}

/** A private tree whose one property is an array of `count` empty elements, a byte each. */
std::string privateTreeWithArray (juce::uint32 count)
{
    return privateTreeWith (1,
                            std::string ("Bypass", 7) + compressedInt (1 + 5 + count) + '\x07' + compressedInt (count) +
                                std::string (count, '\0'));
}

struct Case
{
    std::string name;
    std::string state;
};

std::vector<Case> makeCases (const std::string& realState)
{
    const std::string config ("<ConfigState isAdvanced='1' isDark='1'/>");
    const auto many = 100000;

    std::string manyElements;
    for (int i = 0; i < many; ++i)
        manyElements += "<P/>";
    // The private tree's property count said to take three bytes instead of one: the count's
    // byte and the property's first letters make it claim about eight million.
    auto flippedTrailer = realState;
    const auto privateTree = flippedTrailer.find (std::string ("JUCEPrivateData") + '\0');
    if (privateTree != std::string::npos)
        flippedTrailer[privateTree + 16] ^= 0x02;

    // Our block with other values than the real state's, so that "changed" shows it restored.
    const auto otherBlock = pluginState (config, parametersWith (""));

    // Parameter entries as short as they come, as many as fill a 1 MB state: every one is a
    // well-formed entry that a reader keeps until it knows which of them count.
    const auto fillingOneMegabyte = [&] (auto&& entry)
    {
        auto size = pluginState (config, parametersWith ("")).size();
        std::string entries;
        for (int i = 0;; ++i)
        {
            const std::string next = entry (i);
            size += escaped (next).size();
            if (size > (1u << 20))
                return pluginState (config, parametersWith (entries));
            entries += next;
        }
    };
    const auto ourEntries = fillingOneMegabyte ([] (int) { return std::string ("<PARAM id='Width' value='2'/>"); });
    const auto entriesOfTheirOwn = fillingOneMegabyte (
        [] (int i) { return "<PARAM id='" + juce::String::toHexString (i).toStdString() + "' value='2'/>"; });

    return {
        {"real state", realState},
        {"100,000 attributes on PluginState", ourBlock ("<PluginState" + attributes (many, '"') + "/>")},
        {"100,000 attributes on ConfigState", pluginState ("<ConfigState" + attributes (many, '\'') + "/>", "")},
        {"100,000 attributes on Parameters",
         pluginState (config, "<Parameters" + attributes (many, '\'') + "><PARAM id='Width' value='2'/></Parameters>")},
        {"100,000 attributes on one PARAM",
         pluginState (config, parametersWith ("<P" + attributes (many, '\'') + "/>"))},
        {"100,000 elements in Parameters", pluginState (config, parametersWith (manyElements))},
        {"1 MB of short Width entries", ourEntries},
        {"1 MB of short entries, ids their own", entriesOfTheirOwn},
        {"1,000 unknown properties before ours",
         pluginState ("<ConfigState" + attributes (1000, '\'') + " isAdvanced='1' isDark='1'/>", "")},
        {"trailer claiming 2^28 properties", withTrailer (ourBlock ("<PluginState/>"), privateTreeClaiming (1u << 28))},
        {"trailer claiming 2^31-1 properties",
         withTrailer (ourBlock ("<PluginState/>"), privateTreeClaiming (0x7fffffffu))},
        {"real state, one trailer bit flipped", flippedTrailer},
        {"trailer text of invalid UTF-8",
         withTrailer (otherBlock, privateTreeWith (1, std::string ("Bypass\0\x01\x06\x05\x8c\x89\x8a\xfb\xf0", 15)))},
        {"trailer repeating an empty binary value",
         withTrailer (otherBlock,
                      privateTreeWith (2,
                                       std::string ("Bypass\0\x01\x01\x08"
                                                    "Bypass\0\x01\x01\x08",
                                                    20)))},
        {"trailer of a 1 MB array", withTrailer (otherBlock, privateTreeWithArray (1u << 20))},
        {"trailer of a 16 MB array", withTrailer (otherBlock, privateTreeWithArray (1u << 24))},
        {"trailer of a 64 MB array", withTrailer (otherBlock, privateTreeWithArray (1u << 26))},
    };
}

std::string stateOf (Steinberg::Vst::IComponent& component)
{
    Steinberg::MemoryStream saved;
    component.getState (&saved);
    return {saved.getData(), static_cast<std::size_t> (saved.getSize())};
}

/** A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM"). */
long statusKilobytes (const char* field)
{
    const auto lines = juce::StringArray::fromLines (juce::File ("/proc/self/status").loadFileAsString());
    for (const auto& line : lines)
        if (line.startsWith (juce::String (field) + ":"))
            return line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();
    return 0;
}

struct Restore
{
    double ms = 0.0;
    /** How far the process's peak resident size rose above what it held before setState. */
    double peakMegabytes = 0.0;
};

Restore restore (Steinberg::Vst::IComponent& component, const std::string& state)
{
    std::vector<char> bytes (state.begin(), state.end());
    Steinberg::MemoryStream stream (bytes.data(), static_cast<Steinberg::TSize> (bytes.size()));
    // Hands the heap's free pages back, so that what the restore allocates shows in the resident
    // size instead of reusing pages that earlier restores left resident.
    malloc_trim (0);
    // Resets the peak resident size to the current one.
    std::ofstream ("/proc/self/clear_refs") << "5";
    const auto before = statusKilobytes ("VmRSS");
    const auto start = juce::Time::getMillisecondCounterHiRes();
    component.setState (&stream);
    Restore result;
    result.ms = juce::Time::getMillisecondCounterHiRes() - start;
    result.peakMegabytes = static_cast<double> (statusKilobytes ("VmHWM") - before) / 1024.0;
    return result;
}

/** A state of about 200 kB whose 8,000 names are its own ("s<state>n<name>"), on the block's
    element and on elements of both nested documents, 250 to an element as earlier readers
    accepted them. */
std::string stateWithNamesOfItsOwn (int state)
{
    constexpr int perElement = 250;
    const auto prefix = " s" + std::to_string (state) + "n";
    int numNames = 0;
    const auto names = [&]
    {
        std::string text;
        for (int i = 0; i < perElement; ++i)
            text += prefix + std::to_string (numNames++) + "='" + std::string (12, 'v') + "'";
        return text;
    };
    const auto elements = [&] (int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<e" + names() + "/>";
        return text;
    };

    const auto outer = names();
    const auto config = "<ConfigState" + names() + " isAdvanced='1' isDark='1'>" + elements (12) + "</ConfigState>";
    return pluginState (config, parametersWith (elements (18)), outer);
}

/** Restores states whose names no other state uses, one after another, as a session of many
    instances does: names that stay in a process-wide pool would make each restore slower than
    the one before. True when no 25 in turn take more than twice as long as the first 25. */
bool restoresStayFlat (Steinberg::Vst::IComponent& component, const std::string& realState)
{
    constexpr int numStates = 300, numCompared = 25;
    static_assert (numStates % numCompared == 0);
    std::vector<double> times;
    std::size_t bytes = 0;
    for (int state = 0; state < numStates; ++state)
    {
        const auto text = stateWithNamesOfItsOwn (state);
        bytes += text.size();
        times.push_back (restore (component, text).ms);
    }
    restore (component, realState);

    // Every run of 25 against the first: the framework purges its pool now and then (every 30 s
    // or so), which would hide a growth that only the last run is compared for.
    std::printf ("\n%d states of %zu kB with names of their own, one after another; milliseconds for each %d in "
                 "turn (target: at most twice the first):\n",
                 numStates,
                 bytes / numStates / 1000,
                 numCompared);
    double first = 0.0;
    bool isFlat = true;
    for (int start = 0; start < numStates; start += numCompared)
    {
        double run = 0.0;
        for (int i = start; i < start + numCompared; ++i)
            run += times[static_cast<std::size_t> (i)];
        if (start == 0)
            first = run;
        isFlat = isFlat && run <= 2.0 * first;
        std::printf (" %.1f", run);
    }
    std::printf ("%s\n", isFlat ? "" : "  (over the target)");
    return isFlat;
}
} // namespace

int main (int argc, char** argv)
{
    juce::String bundle;
    int repeats = 5;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (option == "--plugin" && i + 1 < argc)
            bundle = argv[++i];
        else if (option == "--repeats" && i + 1 < argc)
        {
            juce::String error;
            const auto value = zozavodi::OptionNumber::readInt (option, argv[++i], 1, 1000, error);
            if (! value)
            {
                std::cerr << "dodarir-restore-bench: " << error << "\n";
                return 2;
            }
            repeats = *value;
        }
        else
        {
            std::cerr << "usage: dodarir-restore-bench [--plugin BUNDLE] [--repeats N]\n";
            return 2;
        }
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    juce::String error;
    auto host = zozavodi::RenderHost::load (
        bundle.isNotEmpty() ? bundle : zozavodi::RenderHost::defaultBundlePath(), 48000.0, 512, error);
    if (host == nullptr)
    {
        std::cerr << "dodarir-restore-bench: " << error << "\n";
        return 1;
    }
    auto* component = zozavodi::hostedVst3Component (host->getInstance());
    if (component == nullptr)
    {
        std::cerr << "dodarir-restore-bench: the instance has no VST3 component\n";
        return 1;
    }

    const auto realState = stateOf (*component);

    std::printf ("setState of the built bundle, milliseconds over %d runs (target: under %.0f ms each, and a peak\n"
                 "resident size at most twice the state's plus 1 MB above what the process held before)\n\n",
                 repeats,
                 targetMs);
    std::printf (
        "%-40s %10s %10s %10s %10s  %s\n", "state", "bytes", "median", "slowest", "peak MB", "state afterwards");
    bool allWithinTarget = true;
    for (const auto& c : makeCases (realState))
    {
        std::vector<double> times;
        double peakMegabytes = 0.0;
        bool changed = false;
        for (int run = 0; run < repeats; ++run)
        {
            const auto result = restore (*component, c.state);
            times.push_back (result.ms);
            peakMegabytes = std::max (peakMegabytes, result.peakMegabytes);
            changed = changed || stateOf (*component) != realState;
            // Back to the real state, so that every run starts from the same place.
            restore (*component, realState);
        }
        std::sort (times.begin(), times.end());
        const auto slowest = times.back();
        // The stream's bytes are copied once by the framework's wrapper; twice the state's size
        // and a megabyte for the rest is the most a restore may take on top.
        const auto peakWithin = peakMegabytes <= 2.0 * static_cast<double> (c.state.size()) / (1024.0 * 1024.0) + 1.0;
        allWithinTarget = allWithinTarget && slowest < targetMs && peakWithin;
        std::printf ("%-40s %10zu %10.3f %10.3f %10.1f  %s%s%s\n",
                     c.name.c_str(),
                     c.state.size(),
                     times[times.size() / 2],
                     slowest,
                     peakMegabytes,
                     changed ? "changed" : "unchanged",
                     slowest < targetMs ? "" : "  (over the target)",
                     peakWithin ? "" : "  (over twice its size plus 1 MB in memory)");
    }
    const auto isFlat = restoresStayFlat (*component, realState);
    return allWithinTarget && isFlat ? 0 : 1;
}
