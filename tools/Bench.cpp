// dodarir-bench: what the hosted plug-in costs, per output configuration, sample rate and block
// size, beside a plain FFTW convolver and FFmpeg doing the same binaural convolution with the same
// responses. Run it through ./scripts/bench.
#include "BenchCell.h"
#include "BenchPeer.h"
#include "HostParameterView.h"
#include "ReferenceConvolver.h"
#include "RenderHost.h"
#include "RenderOptions.h"
#include "TestSignals.h"
#include "engine/BinauralProcessor.h"

#include <cstdio>
#include <iostream>
#include <juce_events/juce_events.h>
#include <map>
#include <time.h>

namespace
{
using zozavodi::BenchCell;
using zozavodi::BenchPeer;
using zozavodi::formatNumber;

const juce::StringArray configurations{"Mono", "Stereo", "Binaural(ZUD)"};
const double sampleRates[] = {48000.0, 96000.0, 192000.0};
const int blockSizes[] = {64, 128, 512, 1024};

struct Options
{
    double seconds = 10.0;
    int repeats = 5;
    juce::String csvPath = "out/bench.csv";
    juce::String pluginPath;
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
        else
            return fail ("unknown option \"" + option + "\"");
    }
    return options;
}

juce::String column (const juce::String& text, int width, bool right = true)
{
    return right ? text.paddedLeft (' ', width) : text.paddedRight (' ', width);
}

juce::String fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String fixed (const std::optional<double>& value, int decimals)
{
    return value ? juce::String (*value, decimals) : juce::String ("-");
}

struct ReferenceResult
{
    double cpuPercent = 0.0; // median over repeats, % of one core
    double p99Micros = 0.0;
    double worstMicros = 0.0;
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
}

/** The plain FFTW convolver on the plug-in's own responses at the rate, fed what the plug-in's
    corners carry for the benchmark's source at the listener, timed exactly as a cell times the
    plug-in: this thread's CPU clock around every block. */
ReferenceResult measureReference (double sampleRate, int blockSize, double seconds, int repeats)
{
    std::vector<std::array<std::vector<float>, 2>> responses;
    for (int corner = 0; corner < 8; ++corner)
        responses.push_back (zozavodi::BinauralProcessor::loadResponsePair (corner, sampleRate));
    zozavodi::ReferenceConvolver convolver (responses, blockSize);

    const auto noise = zozavodi::TestSignals::noise (sampleRate, seconds);
    juce::AudioBuffer<float> corners (8, blockSize), ears (2, blockSize);
    int position = 0;
    const auto processBlock = [&]
    {
        for (int i = 0; i < blockSize; ++i)
        {
            const auto sample = noise.getSample (0, position) / std::sqrt (8.0f);
            for (int c = 0; c < 8; ++c)
                corners.setSample (c, i, sample);
            position = (position + 1) % juce::jmax (1, noise.getNumSamples());
        }
        const auto before = threadCpuSeconds();
        convolver.process (corners.getArrayOfReadPointers(), ears.getWritePointer (0), ears.getWritePointer (1));
        return threadCpuSeconds() - before;
    };

    const auto blocksPerRepeat = juce::jmax (1, static_cast<int> (seconds * sampleRate / blockSize));
    for (int i = 0; i < static_cast<int> (sampleRate / blockSize) + 1; ++i)
        processBlock();

    std::vector<double> percents, times;
    for (int repeat = 0; repeat < juce::jmax (1, repeats); ++repeat)
    {
        double total = 0.0;
        for (int i = 0; i < blocksPerRepeat; ++i)
        {
            const auto spent = processBlock();
            total += spent;
            times.push_back (spent);
        }
        percents.push_back (100.0 * total / (blocksPerRepeat * blockSize / sampleRate));
    }
    std::sort (percents.begin(), percents.end());
    std::sort (times.begin(), times.end());
    ReferenceResult result;
    result.cpuPercent = percents[percents.size() / 2];
    result.p99Micros = 1.0e6 * times[static_cast<std::size_t> (0.99 * static_cast<double> (times.size() - 1))];
    result.worstMicros = 1.0e6 * times.back();
    return result;
}

BenchCell::Result runCell (const Options& options,
                           const juce::String& bundle,
                           const juce::String& configuration,
                           double sampleRate,
                           int blockSize)
{
    BenchCell::Result failed;
    failed.outputConfiguration = configuration;
    failed.sampleRate = sampleRate;
    failed.blockSize = blockSize;

    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    if (! child.start (juce::StringArray{self.getFullPathName(),
                                         "--cell",
                                         configuration,
                                         juce::String (juce::roundToInt (sampleRate)),
                                         juce::String (blockSize),
                                         "--seconds",
                                         juce::String (options.seconds),
                                         "--repeats",
                                         juce::String (options.repeats),
                                         "--plugin",
                                         bundle},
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
    const auto bundle =
        options.pluginPath.isNotEmpty() ? options.pluginPath : zozavodi::RenderHost::defaultBundlePath();
    const auto bundleFile = juce::File::getCurrentWorkingDirectory().getChildFile (bundle);

    std::cout << "Plug-in: " << bundleFile.getFullPathName() << "\n"
              << "Each cell in its own process: " << formatNumber (options.seconds)
              << " s of -20 dBFS noise from a mono source"
              << " at the listener, " << options.repeats << " repeats.\n"
              << "cpu %: the host thread's CPU time in processBlock per second of audio (% of one core), median;\n"
              << "p99, worst: the 99th percentile and the slowest of the blocks' times (the slowest mostly measures\n"
              << "the machine's scheduling); x ref: binaural cpu % over that of the plain FFTW reference convolver\n"
              << "(uniform partitions of the block size, FFTW_MEASURE, the same trimmed responses, timed the same\n"
              << "way in this process); build: the plug-in's CPU time (all its threads) and wall time to build and\n"
              << "prepare a graph after a configuration change (wall includes up to 50 ms waiting for its update\n"
              << "timer); peak MB: the process's peak resident memory with one instance, plug-in MB: the part of it\n"
              << "that came with loading and running the plug-in.\n\n";

    std::map<std::pair<int, int>, ReferenceResult> references;
    for (const auto rate : sampleRates)
        for (const auto block : blockSizes)
            references[{juce::roundToInt (rate), block}] =
                measureReference (rate, block, options.seconds, options.repeats);

    const auto header = column ("output", 14, false) + column ("rate", 7) + column ("block", 6) + column ("cpu %", 9) +
                        column ("x ref", 7) + column ("p99 us", 9) + column ("worst us", 10) + column ("worst %", 9) +
                        column ("build ms", 10) + column ("wall ms", 9) + column ("peak MB", 9) +
                        column ("plug-in MB", 11);
    std::cout << header << "\n" << juce::String::repeatedString ("-", header.length()) << std::endl;

    juce::StringArray csv{"kind,output,sample_rate,block_size,cpu_percent,ratio_to_reference,p99_block_us,"
                          "worst_block_us,worst_block_percent,graph_build_cpu_ms,graph_build_wall_ms,peak_mb,"
                          "plugin_mb,note"};
    std::map<std::tuple<juce::String, int, int>, BenchCell::Result> results;
    bool anySilent = false;

    const auto ratioToReference = [&references] (const BenchCell::Result& result) -> std::optional<double>
    {
        const auto& reference = references[{juce::roundToInt (result.sampleRate), result.blockSize}];
        if (result.outputConfiguration != "Binaural(ZUD)" || ! result.responded || result.error.isNotEmpty() ||
            reference.cpuPercent <= 0.0)
            return std::nullopt;
        return result.cpuPercent / reference.cpuPercent;
    };

    for (const auto& configuration : configurations)
        for (const auto rate : sampleRates)
            for (const auto block : blockSizes)
            {
                const auto result = runCell (options, bundle, configuration, rate, block);
                results[{configuration, juce::roundToInt (rate), block}] = result;
                anySilent = anySilent || ! result.responded;
                const auto ratio = ratioToReference (result);

                auto row = column (configuration, 14, false) + column (juce::String (juce::roundToInt (rate)), 7) +
                           column (juce::String (block), 6);
                if (result.error.isNotEmpty())
                    row += "  failed: " + result.error;
                else
                    row += column (fixed (result.cpuPercent, 3), 9) + column (fixed (ratio, 2), 7) +
                           column (fixed (result.p99BlockMicros, 1), 9) +
                           column (fixed (result.worstBlockMicros, 1), 10) +
                           column (fixed (result.worstBlockPercent, 2), 9) + column (fixed (result.buildCpuMs, 1), 10) +
                           column (fixed (result.buildWallMs, 1), 9) + column (fixed (result.peakMb, 1), 9) +
                           column (fixed (result.pluginMb, 1), 11) + (result.responded ? "" : "  (silent)");
                std::cout << row << std::endl;

                csv.add (juce::StringArray{"plugin",
                                           configuration,
                                           juce::String (juce::roundToInt (rate)),
                                           juce::String (block),
                                           fixed (result.cpuPercent, 5),
                                           fixed (ratio, 4),
                                           fixed (result.p99BlockMicros, 3),
                                           fixed (result.worstBlockMicros, 3),
                                           fixed (result.worstBlockPercent, 4),
                                           fixed (result.buildCpuMs, 3),
                                           fixed (result.buildWallMs, 3),
                                           fixed (result.peakMb, 2),
                                           fixed (result.pluginMb, 2),
                                           result.error.isNotEmpty() ? result.error
                                                                     : (result.responded ? "" : "output stayed silent")}
                             .joinIntoString (","));
            }

    if (anySilent)
        std::cout
            << "(silent): the plug-in's output never answered, so no graph was running; its cost is that of silence.\n";

    std::cout << "\nReference convolver (binaural convolution alone):\n";
    for (const auto& [key, reference] : references)
    {
        std::cout << "  " << key.first << " Hz, blocks of " << key.second << ": " << fixed (reference.cpuPercent, 3)
                  << " %, p99 " << fixed (reference.p99Micros, 1) << " us, worst " << fixed (reference.worstMicros, 1)
                  << " us" << std::endl;
        csv.add (juce::StringArray{"reference",
                                   "fftw uniform partitioned",
                                   juce::String (key.first),
                                   juce::String (key.second),
                                   fixed (reference.cpuPercent, 5),
                                   "",
                                   fixed (reference.p99Micros, 3),
                                   fixed (reference.worstMicros, 3),
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   ""}
                     .joinIntoString (","));
    }

    const auto ours = [&results] (const char* configuration, double rate, int block) -> std::optional<double>
    {
        const auto found = results.find ({configuration, juce::roundToInt (rate), block});
        // A plug-in whose output never answered ran no engine: nothing to hold against a target.
        if (found == results.end() || found->second.error.isNotEmpty() || ! found->second.responded)
            return std::nullopt;
        return found->second.cpuPercent;
    };

    std::cout
        << "\nPeer: FFmpeg's headphone filter, the same cube signal and the plug-in's trimmed responses, frames of "
        << BenchPeer::frameSize << " (its smallest); its CPU less that of the same run without the convolution"
        << std::endl;
    const auto workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dodarir-bench");
    for (const auto rate : sampleRates)
    {
        const auto peer = BenchPeer::run (workFolder, rate, options.seconds, options.repeats);
        if (! peer.ran)
        {
            std::cout << "  skipped: " << peer.skipped << std::endl;
            break;
        }

        auto line = "  " + juce::String (juce::roundToInt (rate)) + " Hz (" + juce::String (peer.responseSamples) +
                    "-sample responses): " + fixed (peer.cpuPercent, 3) + " % of one core for the convolution (" +
                    fixed (peer.rawCpuPercent, 3) + " % for the whole run), peak " + fixed (peer.peakMb, 1) + " MB";
        for (const auto block : {1024, 512})
            if (const auto own = ours ("Binaural(ZUD)", rate, block); own && *own > 0.0)
                line += "; FFmpeg / ours at " + juce::String (block) + ": " + fixed (peer.cpuPercent / *own, 2) + "x";
        std::cout << line << std::endl;

        csv.add (juce::StringArray{"peer",
                                   "ffmpeg headphone",
                                   juce::String (juce::roundToInt (rate)),
                                   juce::String (peer.frameSize),
                                   fixed (peer.cpuPercent, 5),
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   fixed (peer.peakMb, 2),
                                   "",
                                   "whole run " + fixed (peer.rawCpuPercent, 5) + " %"}
                     .joinIntoString (","));
    }
    workFolder.deleteRecursively();

    std::cout << "\nTargets:" << std::endl;
    const auto verdict =
        [] (const std::optional<double>& value, double limit, const juce::String& what, const juce::String& unit)
    {
        if (! value)
            return "  " + what + ": not measured (no engine answered)";
        return "  " + what + ": " + fixed (*value, 3) + unit + " (target " + formatNumber (limit) + unit +
               "): " + (*value <= limit ? "met" : "NOT met");
    };
    const auto ratio = [&] (double rate, int block) -> std::optional<double>
    {
        const auto found = results.find ({"Binaural(ZUD)", juce::roundToInt (rate), block});
        return found == results.end() ? std::nullopt : ratioToReference (found->second);
    };
    std::cout << verdict (ratio (48000.0, 512), 1.5, "binaural, 48000 Hz, blocks of 512, x reference", "x") << "\n"
              << verdict (ratio (96000.0, 512), 2.0, "binaural, 96000 Hz, blocks of 512, x reference", "x") << "\n"
              << verdict (ratio (192000.0, 512), 2.0, "binaural, 192000 Hz, blocks of 512, x reference", "x") << "\n"
              << verdict (ours ("Binaural(ZUD)", 48000.0, 64), 1.5, "binaural, 48000 Hz, blocks of 64", " %") << "\n"
              << verdict (ours ("Mono", 48000.0, 512), 0.2, "mono, 48000 Hz, blocks of 512", " %") << "\n"
              << verdict (ours ("Stereo", 48000.0, 512), 0.2, "stereo, 48000 Hz, blocks of 512", " %") << std::endl;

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
        std::cerr << "usage: dodarir-bench [--seconds S] [--repeats N] [--csv FILE] [--plugin BUNDLE]\n";
        return error.isEmpty() ? 0 : 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    return options->cell ? runCellProcess (*options) : runAll (*options);
}
