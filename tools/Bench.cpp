// dodarir-bench: what the hosted plug-in costs, per output configuration, sample rate and block
// size, beside a plain FFTW convolver and FFmpeg doing the same binaural convolution with the same
// responses; then blocks of changing and smaller sizes than prepared, and many instances, each
// measured against its baseline in one process. Run it through ./scripts/bench.
#include "BenchCell.h"
#include "BenchPeer.h"
#include "BenchScenario.h"
#include "HostParameterView.h"
#include "OptionNumber.h"
#include "RenderHost.h"
#include "core/NumberText.h"

#include <cstdio>
#include <iostream>
#include <juce_events/juce_events.h>
#include <map>

namespace
{
using zozavodi::BenchCell;
using zozavodi::BenchPeer;
using zozavodi::BenchScenario;
using zozavodi::formatNumber;

// The full run measures every combination: 3 configurations × 3 rates × 4 block sizes = 36 cells,
// each in its own child process.
const juce::StringArray configurations{"Mono", "Stereo", "Binaural(ZUD)"};
const double sampleRates[] = {48000.0, 96000.0, 192000.0};
const int blockSizes[] = {64, 128, 512, 1024};

// Command-line settings. By default each cell renders 10 s with 5 repeats, and the CSV path is
// resolved against the working directory.
struct Options
{
    double seconds = 10.0;
    int repeats = 5;
    juce::String csvPath = "out/bench.csv";
    juce::String pluginPath;
    std::optional<BenchCell::Setup> cell; // set in a cell's own process
    std::optional<int> scenario;          // set in a scenario's own process
};

// Returns nullopt with error left empty for --help, which main treats as a usage request and exits
// with 0. Returns nullopt with error set for a bad option, and main exits with 2. Options are read
// left to right, and a later value overwrites an earlier one.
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
        // --cell needs three values after it. With fewer, as in "--cell Mono 48000", it falls
        // through to the final else and fails as an unknown option.
        if (option == "--cell" && remaining >= 3)
        {
            BenchCell::Setup setup;
            setup.outputConfiguration = arguments[i + 1];
            // The rate must lie in 1 to 768000 and the block in 1 to 65536. The reader receives
            // error, and nullopt is returned here without touching it.
            const auto sampleRate =
                zozavodi::OptionNumber::read ("--cell rate", arguments[i + 2], 1.0, 768000.0, false, error);
            const auto blockSize = zozavodi::OptionNumber::readInt ("--cell block", arguments[i + 3], 1, 65536, error);
            if (! sampleRate || ! blockSize)
                return std::nullopt;
            setup.sampleRate = *sampleRate;
            setup.blockSize = *blockSize;
            options.cell = setup;
            i += 3;
        }
        else if (option == "--scenario" && remaining >= 1)
        {
            // The scenario index must lie in 0 to 1000; whether it names an existing scenario is
            // not checked here.
            options.scenario = zozavodi::OptionNumber::readInt (option, arguments[++i], 0, 1000, error);
            if (! options.scenario)
                return std::nullopt;
        }
        else if (remaining < 1)
            return fail ("unknown option or missing value: \"" + option + "\"");
        else if (option == "--seconds")
        {
            // Seconds must lie in 0.1 to 600 and repeats in 1 to 100.
            const auto value = zozavodi::OptionNumber::read (option, arguments[++i], 0.1, 600.0, false, error);
            if (! value)
                return std::nullopt;
            options.seconds = *value;
        }
        else if (option == "--repeats")
        {
            const auto value = zozavodi::OptionNumber::readInt (option, arguments[++i], 1, 100, error);
            if (! value)
                return std::nullopt;
            options.repeats = *value;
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

// Right alignment pads on the left. Text longer than width is kept whole, so a long value widens
// its row instead of being cut.
juce::String column (const juce::String& text, int width, bool right = true)
{
    return right ? text.paddedLeft (' ', width) : text.paddedRight (' ', width);
}

// "-" for a figure that could not be measured.
juce::String fixed (const std::optional<double>& value, int decimals)
{
    return value ? zozavodi::NumberText::fixed (*value, decimals) : juce::String ("-");
}

/** Runs this program again with `arguments` and returns the line of its output that starts with
    `key`, or an error. */
juce::String
runChild (const Options& options, const juce::StringArray& arguments, const juce::String& key, juce::String& error)
{
    // The child is this same executable. The parent's seconds, repeats and plugin path are
    // appended after the given arguments, so every child measures with the same settings.
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::StringArray command{self.getFullPathName()};
    command.addArray (arguments);
    command.addArray (juce::StringArray{"--seconds",
                                        juce::String (options.seconds),
                                        "--repeats",
                                        juce::String (options.repeats),
                                        "--plugin",
                                        options.pluginPath});
    juce::ChildProcess child;
    if (! child.start (command, juce::ChildProcess::wantStdOut))
    {
        error = "cannot start " + self.getFullPathName();
        return {};
    }

    // The timeout grows with the work: the defaults of 10 s and 5 repeats give 120000 + 40000 × 10
    // × 5 = 2120000 ms.
    const auto timeoutMs = static_cast<int> (120000.0 + 40000.0 * options.seconds * options.repeats);
    if (! child.waitForProcessToFinish (timeoutMs))
    {
        // A child that runs past its timeout is killed and its output ignored.
        child.kill();
        error = "timed out";
        return {};
    }
    // Only standard output is captured. The first line that starts with the key is the child's
    // result, and any other output is skipped.
    for (const auto& line : juce::StringArray::fromLines (child.readAllProcessOutput()))
        if (line.startsWith (key))
            return line;

    // When no line matches, for example after a crash, the error carries the exit code instead.
    error = "its process ended without a result (exit code " + juce::String (child.getExitCode()) + ")";
    return {};
}

BenchCell::Result runCell (const Options& options, const juce::String& configuration, double sampleRate, int blockSize)
{
    // Fills a failed result with the cell's coordinates first, so a failure still prints and is
    // filed under its configuration, rate and block. The rate goes to the child rounded: 48000.0
    // becomes "48000".
    BenchCell::Result failed;
    failed.outputConfiguration = configuration;
    failed.sampleRate = sampleRate;
    failed.blockSize = blockSize;

    const auto line =
        runChild (options,
                  {"--cell", configuration, juce::String (juce::roundToInt (sampleRate)), juce::String (blockSize)},
                  "config=",
                  failed.error);
    // A line that parses is returned as is. Otherwise runChild's error is kept, and only when
    // there was none is the report itself blamed.
    if (auto result = BenchCell::Result::fromLine (line))
        return *result;
    if (failed.error.isEmpty())
        failed.error = "the cell's report does not read";
    return failed;
}

BenchScenario::Result runScenario (const Options& options, int index)
{
    // The same pattern for one scenario, whose child answers with a line starting "scenario=".
    BenchScenario::Result failed;
    failed.index = index;
    const auto line = runChild (options, {"--scenario", juce::String (index)}, "scenario=", failed.error);
    if (auto result = BenchScenario::Result::fromLine (line))
        return *result;
    if (failed.error.isEmpty())
        failed.error = "the scenario's report does not read";
    return failed;
}

// Child side of runScenario, printing the single result line the parent searches for. It runs
// twice the repeats because the case takes turns with its baseline, as the parent's header
// explains.
int runScenarioProcess (const Options& options)
{
    const auto bundle =
        options.pluginPath.isNotEmpty() ? options.pluginPath : zozavodi::RenderHost::defaultBundlePath();
    // The default length of 10 s gives each scenario its own length per run.
    std::cout
        << BenchScenario::measure (*options.scenario, bundle, 2 * options.repeats, options.seconds / 10.0).toLine()
        << std::endl;
    return 0;
}

// Child side of runCell: completes the setup from the forwarded options and prints one result line
// for the parent, which looks for a line starting "config=".
int runCellProcess (const Options& options)
{
    auto setup = *options.cell;
    setup.bundlePath = options.pluginPath.isNotEmpty() ? options.pluginPath : zozavodi::RenderHost::defaultBundlePath();
    setup.seconds = options.seconds;
    setup.repeats = options.repeats;
    std::cout << BenchCell::measure (setup).toLine() << std::endl;
    return 0;
}

// Parent side. It runs every cell, reports the reference figures gathered with the binaural cells,
// then runs every scenario and the peer comparison, printing a table for each and collecting one
// CSV row per result. Finally it checks the targets and writes the CSV.
int runAll (Options options)
{
    if (options.pluginPath.isEmpty())
        options.pluginPath = zozavodi::RenderHost::defaultBundlePath();
    // The bundle path is made absolute against the working directory before it is forwarded, so
    // every child loads the same file.
    const auto bundleFile = juce::File::getCurrentWorkingDirectory().getChildFile (options.pluginPath);
    options.pluginPath = bundleFile.getFullPathName();

    std::cout
        << "Plug-in: " << bundleFile.getFullPathName() << "\n"
        << "Each cell in its own process: " << formatNumber (options.seconds)
        << " s of -20 dBFS noise from a mono source"
        << " at the listener, " << options.repeats << " repeats.\n"
        << "cpu %: the host thread's CPU time in processBlock per second of audio (% of one core), median;\n"
        << "p99, worst: the 99th percentile and the slowest of the blocks' times (the slowest mostly measures\n"
        << "the machine's scheduling); x ref: binaural cpu % over that of the reference convolver (uniform\n"
        << "partitions of the block size on FFTW_MEASURE plans, split spectra multiply-added in AVX2 as the\n"
        << "plug-in's are, the same trimmed responses), run in the same process in runs alternating with the\n"
        << "plug-in's, median of the runs' ratios; build: the plug-in's CPU time (all its threads) and wall time\n"
        << "to build and prepare a graph after a configuration change (wall includes up to 50 ms waiting for\n"
        << "its update timer); peak MB: the process's peak resident memory with one instance, plug-in MB: the\n"
        << "part of it that came with loading and running the plug-in.\n\n";

    // These widths must match the ones each row uses below, or the columns drift apart.
    const auto header = column ("output", 14, false) + column ("rate", 7) + column ("block", 6) + column ("cpu %", 9) +
                        column ("x ref", 7) + column ("p99 us", 9) + column ("worst us", 10) + column ("worst %", 9) +
                        column ("build ms", 10) + column ("wall ms", 9) + column ("peak MB", 9) +
                        column ("plug-in MB", 11);
    std::cout << header << "\n" << juce::String::repeatedString ("-", header.length()) << std::endl;

    // Every CSV row must have these 14 fields in this order; rows of other kinds leave the fields
    // they lack empty.
    juce::StringArray csv{"kind,output,sample_rate,block_size,cpu_percent,ratio_to_reference,p99_block_us,"
                          "worst_block_us,worst_block_percent,graph_build_cpu_ms,graph_build_wall_ms,peak_mb,"
                          "plugin_mb,note"};
    // Keyed by configuration, rounded rate and block, so the reference, peer and target sections
    // can look the binaural cells up again.
    std::map<std::tuple<juce::String, int, int>, BenchCell::Result> results;
    bool anySilent = false;

    for (const auto& configuration : configurations)
        for (const auto rate : sampleRates)
            for (const auto block : blockSizes)
            {
                const auto result = runCell (options, configuration, rate, block);
                results[{configuration, juce::roundToInt (rate), block}] = result;
                // A cell whose output never answered is still reported, marked silent, and the
                // note below is printed once if any cell was silent.
                anySilent = anySilent || ! result.responded;
                // A failed cell's ratio is not shown, even if it carried one.
                const auto ratio = result.error.isEmpty() ? result.ratioToReference : std::nullopt;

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

    std::cout << "\nReference convolver (binaural convolution alone, measured beside the binaural cells):\n";
    for (const auto rate : sampleRates)
        for (const auto block : blockSizes)
        {
            // The reference convolver was measured inside the binaural cells, so its figures are
            // read back from them; cells without those figures are skipped.
            const auto found = results.find ({"Binaural(ZUD)", juce::roundToInt (rate), block});
            if (found == results.end() || ! found->second.referenceCpuPercent)
                continue;
            const auto& cell = found->second;
            std::cout << "  " << juce::roundToInt (rate) << " Hz, blocks of " << block << ": "
                      << fixed (cell.referenceCpuPercent, 3) << " %, p99 " << fixed (cell.referenceP99BlockMicros, 1)
                      << " us, worst " << fixed (cell.referenceWorstBlockMicros, 1) << " us" << std::endl;
            csv.add (juce::StringArray{"reference",
                                       "fftw uniform partitioned avx2",
                                       juce::String (juce::roundToInt (rate)),
                                       juce::String (block),
                                       fixed (cell.referenceCpuPercent, 5),
                                       "",
                                       fixed (cell.referenceP99BlockMicros, 3),
                                       fixed (cell.referenceWorstBlockMicros, 3),
                                       "",
                                       "",
                                       "",
                                       "",
                                       "",
                                       ""}
                         .joinIntoString (","));
        }

    // Changing and smaller blocks, many instances: each pair in one process of its own.
    const auto scenarios = BenchScenario::all();
    std::cout << "\nChanging and small blocks, many instances, at " << formatNumber (BenchScenario::sampleRate)
              << " Hz: each case and its baseline in one process, in " << 2 * options.repeats
              << " runs each that take turns;\ncpu % per second of audio and per instance, median; x: median of the "
                 "runs' ratios (case over baseline).\n";
    const auto scenarioHeader = column ("case", 36, false) + column ("cpu %", 9) + "  " +
                                column ("baseline", 44, false) + column ("cpu %", 9) + column ("x", 7) +
                                column ("limit", 7);
    std::cout << scenarioHeader << "\n" << juce::String::repeatedString ("-", scenarioHeader.length()) << std::endl;
    // One result is pushed per scenario in index order, so scenarioResults[i] matches scenarios[i]
    // in the targets below.
    std::vector<BenchScenario::Result> scenarioResults;
    for (int index = 0; index < static_cast<int> (scenarios.size()); ++index)
    {
        const auto& definition = scenarios[static_cast<std::size_t> (index)];
        const auto result = runScenario (options, index);
        scenarioResults.push_back (result);

        // A limit of 0 or less means the scenario has no target, and its limit column prints "-".
        auto row = column (definition.name, 36, false);
        if (result.error.isNotEmpty())
            row += "  failed: " + result.error;
        else
            row += column (fixed (result.measuredCpuPercent, 3), 9) + "  " +
                   column (definition.baseline.describe(), 44, false) +
                   column (fixed (result.baselineCpuPercent, 3), 9) + column (fixed (result.ratio, 2), 7) +
                   column (definition.limit > 0.0 ? fixed (definition.limit, 1) : juce::String ("-"), 7);
        std::cout << row << std::endl;

        // The name and the note can contain commas, so both are wrapped in double quotes to stay
        // single CSV fields.
        csv.add (juce::StringArray{"scenario",
                                   "\"" + definition.name + " (" + definition.measured.describe() + ")\"",
                                   juce::String (juce::roundToInt (BenchScenario::sampleRate)),
                                   "",
                                   fixed (result.measuredCpuPercent, 5),
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "",
                                   "\"against " + definition.baseline.describe() + ": " +
                                       fixed (result.baselineCpuPercent, 5) + " %, ratio " + fixed (result.ratio, 4) +
                                       (result.error.isNotEmpty() ? "; " + result.error : juce::String()) + "\""}
                     .joinIntoString (","));
    }

    // Gives our cpu % for one cell, or nullopt when the cell is missing, failed or stayed silent.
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
    // A scratch folder in the temp directory for the peer runs, deleted once all rates are done.
    const auto workFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("dodarir-bench");
    for (const auto rate : sampleRates)
    {
        const auto peer = BenchPeer::run (workFolder, rate, options.seconds, options.repeats);
        // The first rate that cannot run also stops the peer section for the remaining rates.
        if (! peer.ran)
        {
            std::cout << "  skipped: " << peer.skipped << std::endl;
            break;
        }

        auto line = "  " + juce::String (juce::roundToInt (rate)) + " Hz (" + juce::String (peer.responseSamples) +
                    "-sample responses): " + fixed (peer.cpuPercent, 3) + " % of one core for the convolution (" +
                    fixed (peer.rawCpuPercent, 3) + " % for the whole run), peak " + fixed (peer.peakMb, 1) + " MB";
        // The ratio is printed only when our figure is positive, which also avoids dividing by
        // zero.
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
    // Formats one target line. A value equal to the limit counts as met, so a ratio of exactly 1.5
    // passes the 1.5 target.
    const auto verdict =
        [] (const std::optional<double>& value, double limit, const juce::String& what, const juce::String& unit)
    {
        if (! value)
            return "  " + what + ": not measured (no engine answered)";
        return "  " + what + ": " + fixed (*value, 3) + unit + " (target " + formatNumber (limit) + unit +
               "): " + (*value <= limit ? "met" : "NOT met");
    };
    // The ratio targets cover blocks of 512 and 1024 at every rate; a failed cell is reported as
    // not measured.
    for (const auto rate : sampleRates)
        for (const auto block : {512, 1024})
        {
            const auto found = results.find ({"Binaural(ZUD)", juce::roundToInt (rate), block});
            const auto ratio = found == results.end() || found->second.error.isNotEmpty()
                                   ? std::nullopt
                                   : found->second.ratioToReference;
            std::cout << verdict (ratio,
                                  1.5,
                                  "binaural, " + juce::String (juce::roundToInt (rate)) + " Hz, blocks of " +
                                      juce::String (block) + ", x reference",
                                  "x")
                      << "\n";
        }
    // Absolute targets in cpu % for single cells at 48000 Hz; through ours, silent cells also
    // count as not measured.
    std::cout << verdict (ours ("Binaural(ZUD)", 48000.0, 64), 1.5, "binaural, 48000 Hz, blocks of 64", " %") << "\n"
              << verdict (ours ("Mono", 48000.0, 512), 0.2, "mono, 48000 Hz, blocks of 512", " %") << "\n"
              << verdict (ours ("Stereo", 48000.0, 512), 0.2, "stereo, 48000 Hz, blocks of 512", " %") << "\n";
    // Only scenarios with a positive limit have a target; a failed scenario is reported as not
    // measured.
    for (std::size_t i = 0; i < scenarios.size(); ++i)
        if (scenarios[i].limit > 0.0)
            std::cout << verdict (scenarioResults[i].error.isEmpty() ? scenarioResults[i].ratio : std::nullopt,
                                  scenarios[i].limit,
                                  scenarios[i].name + " (" + scenarios[i].measured.describe() + ") over " +
                                      scenarios[i].baseline.describe(),
                                  "x")
                      << "\n";
    std::cout << std::flush;

    // The CSV path is resolved against the working directory, and its folder is created first. A
    // failed write is the only case in which the full run returns 1.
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

// Arguments are parsed before JUCE is initialised, so a bad command line exits without starting
// it. Every mode, child or parent, first gets the GUI initialiser and this thread as the message
// thread. A cell request takes precedence over a scenario, which takes precedence over the full
// run.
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
        // Exits with 0 for --help, whose error is empty, and with 2 for a bad command line.
        return error.isEmpty() ? 0 : 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    if (options->cell)
        return runCellProcess (*options);
    if (options->scenario)
        return runScenarioProcess (*options);
    return runAll (*options);
}
