// dodarir-bench: what the hosted plug-in costs, per output configuration, sample rate and block
// size, beside FFmpeg doing the same binaural convolution. Run it through ./scripts/bench.
#include "BenchCell.h"
#include "BenchPeer.h"
#include "HostParameterView.h"
#include "RenderHost.h"
#include "RenderOptions.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <iostream>
#include <map>

namespace
{
using zozavodi::BenchCell;
using zozavodi::BenchPeer;
using zozavodi::formatNumber;

const juce::StringArray configurations { "Mono", "Stereo", "Binaural(ZUD)" };
const double sampleRates[] = { 48000.0, 96000.0 };
const int blockSizes[] = { 64, 128, 512, 1024 };

struct Options
{
    double seconds = 10.0;
    int repeats = 5;
    juce::String csvPath = "out/bench.csv";
    juce::String pluginPath;
    juce::String assetsPath = DODARIR_SOURCE_DIR "/assets";
    std::optional<BenchCell::Setup> cell; // set in a cell's own process
};

std::optional<Options> parse (const juce::StringArray& arguments, juce::String& error)
{
    Options options;
    const auto fail = [&error] (const juce::String& message) -> std::optional<Options>
    {
        error = message;
        return std::nullopt;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        const auto remaining = arguments.size() - i - 1;
        if (option == "--help" || option == "-h")
            return fail ({});
        if (option == "--cell" && remaining >= 3)
        {
            BenchCell::Setup setup;
            setup.outputConfiguration = arguments[i + 1];
            setup.sampleRate = arguments[i + 2].getDoubleValue();
            setup.blockSize = arguments[i + 3].getIntValue();
            options.cell = setup;
            i += 3;
        }
        else if (remaining < 1)
            return fail ("unknown option or missing value: \"" + option + "\"");
        else if (option == "--seconds")
        {
            const auto value = zozavodi::parseNumber (arguments[++i]);
            if (! value || *value < 0.1 || *value > 600.0)
                return fail ("--seconds is a length from 0.1 to 600");
            options.seconds = *value;
        }
        else if (option == "--repeats")
        {
            const auto value = zozavodi::parseNumber (arguments[++i]);
            if (! value || *value < 1.0 || *value > 100.0)
                return fail ("--repeats is a count from 1 to 100");
            options.repeats = static_cast<int> (*value);
        }
        else if (option == "--csv")
            options.csvPath = arguments[++i];
        else if (option == "--plugin")
            options.pluginPath = arguments[++i];
        else if (option == "--assets")
            options.assetsPath = arguments[++i];
        else
            return fail ("unknown option \"" + option + "\"");
    }
    return options;
}

juce::String column (const juce::String& text, int width, bool right = true)
{
    return right ? text.paddedLeft (' ', width) : text.paddedRight (' ', width);
}

juce::String fixed (double value, int decimals) { return juce::String (value, decimals); }

juce::String fixed (const std::optional<double>& value, int decimals)
{
    return value ? juce::String (*value, decimals) : juce::String ("-");
}

BenchCell::Result runCell (const Options& options, const juce::String& bundle, const juce::String& configuration,
                           double sampleRate, int blockSize)
{
    BenchCell::Result failed;
    failed.outputConfiguration = configuration;
    failed.sampleRate = sampleRate;
    failed.blockSize = blockSize;

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { self.getFullPathName(), "--cell", configuration,
                                           juce::String (juce::roundToInt (sampleRate)), juce::String (blockSize),
                                           "--seconds", juce::String (options.seconds), "--repeats",
                                           juce::String (options.repeats), "--plugin", bundle },
                       juce::ChildProcess::wantStdOut))
    {
        failed.error = "cannot start " + self.getFullPathName();
        return failed;
    }

    const auto timeoutMs = static_cast<int> (60000.0 + 20000.0 * options.seconds * options.repeats);
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        child.kill();
        failed.error = "timed out";
        return failed;
    }
    for (const auto& line : juce::StringArray::fromLines (child.readAllProcessOutput()))
        if (line.startsWith ("config="))
            if (auto result = BenchCell::Result::fromLine (line))
                return *result;

    failed.error = "the cell's process ended without a result (exit code " + juce::String (child.getExitCode()) + ")";
    return failed;
}

int runCellProcess (const Options& options)
{
    auto setup = *options.cell;
    setup.bundlePath = options.pluginPath.isNotEmpty() ? options.pluginPath : zozavodi::RenderHost::defaultBundlePath();
    setup.seconds = options.seconds;
    setup.repeats = options.repeats;
    std::cout << BenchCell::measure (setup).toLine() << std::endl;
    return 0;
}

int runAll (const Options& options)
{
    const auto bundle = options.pluginPath.isNotEmpty() ? options.pluginPath : zozavodi::RenderHost::defaultBundlePath();
    const auto bundleFile = juce::File::getCurrentWorkingDirectory().getChildFile (bundle);

    std::cout << "Plug-in: " << bundleFile.getFullPathName() << "\n"
              << "Each cell in its own process: " << formatNumber (options.seconds) << " s of -20 dBFS noise from a mono source"
              << " at the listener, " << options.repeats << " repeats.\n"
              << "cpu %: the host thread's CPU time in processBlock per second of audio (% of one core), median;\n"
              << "worst: the slowest block; build: the plug-in's CPU time (all its threads) and wall time to build\n"
              << "and prepare a graph after a configuration change (wall includes up to 50 ms waiting for its\n"
              << "update timer); peak MB: the process's peak resident memory with one instance, plug-in MB: the\n"
              << "part of it that came with loading and running the plug-in.\n\n";

    const auto header = column ("output", 14, false) + column ("rate", 7) + column ("block", 6) + column ("cpu %", 9)
                        + column ("worst us", 10) + column ("worst %", 9) + column ("build ms", 10)
                        + column ("wall ms", 9) + column ("peak MB", 9) + column ("plug-in MB", 11);
    std::cout << header << "\n" << juce::String::repeatedString ("-", header.length()) << std::endl;

    juce::StringArray csv { "kind,output,sample_rate,block_size,cpu_percent,worst_block_us,worst_block_percent,"
                            "graph_build_cpu_ms,graph_build_wall_ms,peak_mb,plugin_mb,note" };
    std::map<std::tuple<juce::String, int, int>, BenchCell::Result> results;
    bool anySilent = false;

    for (const auto& configuration : configurations)
        for (const auto rate : sampleRates)
            for (const auto block : blockSizes)
            {
                const auto result = runCell (options, bundle, configuration, rate, block);
                results[{ configuration, juce::roundToInt (rate), block }] = result;
                anySilent = anySilent || ! result.responded;

                auto row = column (configuration, 14, false) + column (juce::String (juce::roundToInt (rate)), 7)
                           + column (juce::String (block), 6);
                if (result.error.isNotEmpty())
                    row += "  failed: " + result.error;
                else
                    row += column (fixed (result.cpuPercent, 3), 9) + column (fixed (result.worstBlockMicros, 1), 10)
                           + column (fixed (result.worstBlockPercent, 2), 9) + column (fixed (result.buildCpuMs, 1), 10)
                           + column (fixed (result.buildWallMs, 1), 9) + column (fixed (result.peakMb, 1), 9)
                           + column (fixed (result.pluginMb, 1), 11) + (result.responded ? "" : "  (silent)");
                std::cout << row << std::endl;

                csv.add (juce::StringArray { "plugin", configuration, juce::String (juce::roundToInt (rate)),
                                             juce::String (block), fixed (result.cpuPercent, 5),
                                             fixed (result.worstBlockMicros, 3), fixed (result.worstBlockPercent, 4),
                                             fixed (result.buildCpuMs, 3), fixed (result.buildWallMs, 3),
                                             fixed (result.peakMb, 2), fixed (result.pluginMb, 2),
                                             result.error.isNotEmpty() ? result.error
                                                                       : (result.responded ? "" : "output stayed silent") }
                             .joinIntoString (","));
            }

    if (anySilent)
        std::cout << "(silent): the plug-in's output never answered, so no graph was running; its cost is that of silence.\n";

    const auto ours = [&results] (const char* configuration, double rate, int block) -> std::optional<double>
    {
        const auto found = results.find ({ configuration, juce::roundToInt (rate), block });
        // A plug-in whose output never answered ran no engine: nothing to hold against a target.
        if (found == results.end() || found->second.error.isNotEmpty() || ! found->second.responded)
            return std::nullopt;
        return found->second.cpuPercent;
    };

    std::cout << "\nPeer: FFmpeg's headphone filter, the same cube signal and impulse responses, frames of "
              << BenchPeer::frameSize << " (its smallest)" << std::endl;
    const auto workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dodarir-bench");
    std::vector<BenchPeer::Result> peers;
    for (const auto rate : sampleRates)
    {
        const auto peer = BenchPeer::run (juce::File::getCurrentWorkingDirectory().getChildFile (options.assetsPath),
                                          workFolder, rate, options.seconds, options.repeats);
        if (! peer.ran)
        {
            std::cout << "  skipped: " << peer.skipped << std::endl;
            break;
        }
        peers.push_back (peer);

        auto line = "  " + juce::String (juce::roundToInt (rate)) + " Hz: " + fixed (peer.cpuPercent, 3)
                    + " % of one core for the convolution (" + fixed (peer.rawCpuPercent, 3) + " % for the whole run), peak "
                    + fixed (peer.peakMb, 1) + " MB";
        for (const auto block : { 1024, 512 })
            if (const auto own = ours ("Binaural(ZUD)", rate, block); own && *own > 0.0)
                line += "; FFmpeg / ours at " + juce::String (block) + ": " + fixed (peer.cpuPercent / *own, 2) + "x";
        std::cout << line << std::endl;

        csv.add (juce::StringArray { "peer", "ffmpeg headphone", juce::String (juce::roundToInt (rate)),
                                     juce::String (peer.frameSize), fixed (peer.cpuPercent, 5), "", "", "", "",
                                     fixed (peer.peakMb, 2), "", "whole run " + fixed (peer.rawCpuPercent, 5) + " %" }
                     .joinIntoString (","));
    }
    workFolder.deleteRecursively();

    std::cout << "\nTargets at 48000 Hz, blocks of 512:" << std::endl;
    const auto verdict = [] (const std::optional<double>& value, double limit, const char* what)
    {
        if (! value)
            return juce::String ("  ") + what + ": not measured (no engine answered)";
        return juce::String ("  ") + what + ": " + fixed (*value, 3) + " % (target " + formatNumber (limit) + " %): "
               + (*value <= limit ? "met" : "NOT met");
    };
    std::cout << verdict (ours ("Binaural(ZUD)", 48000.0, 512), 2.0, "binaural") << "\n"
              << verdict (ours ("Mono", 48000.0, 512), 0.3, "mono") << "\n"
              << verdict (ours ("Stereo", 48000.0, 512), 0.3, "stereo") << std::endl;
    if (! peers.empty())
    {
        const auto own = ours ("Binaural(ZUD)", 48000.0, 512);
        const auto& peer = peers.front();
        std::cout << "  cheaper than FFmpeg: "
                  << (own ? (*own < peer.cpuPercent ? "yes" : "NO") + juce::String (" (") + fixed (*own, 3) + " % vs "
                                + fixed (peer.cpuPercent, 3) + " %)"
                          : juce::String ("not measured"))
                  << std::endl;
    }

    const auto csvFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.csvPath);
    csvFile.getParentDirectory().createDirectory();
    if (! csvFile.replaceWithText (csv.joinIntoString ("\n") + "\n"))
    {
        std::cerr << "dodarir-bench: cannot write " << csvFile.getFullPathName() << "\n";
        return 1;
    }
    std::cout << "\nCSV: " << csvFile.getFullPathName() << std::endl;
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = parse (arguments, error);
    if (! options)
    {
        if (error.isNotEmpty())
            std::cerr << "dodarir-bench: " << error << "\n";
        std::cerr << "usage: dodarir-bench [--seconds S] [--repeats N] [--csv FILE] [--plugin BUNDLE] [--assets DIR]\n";
        return error.isEmpty() ? 0 : 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return options->cell ? runCellProcess (*options) : runAll (*options);
}
