/*
 * Benchmarks one plug-in configuration. It loads the plug-in into a RenderHost at the requested
 * rate and block size, selects the output configuration with a mono source on a stereo input bus,
 * and times how long the plug-in takes to rebuild its graph. It then records memory use and
 * measures per-block CPU on this thread's clock. For the binaural output it also runs a reference
 * convolver in alternating runs and compares the two. Result turns each measurement into one
 * tab-separated key=value line and parses such a line back.
 */
#include "BenchCell.h"

#include "BenchResultFields.h"
#include "BenchTiming.h"
#include "HostParameterView.h"
#include "ReferenceConvolver.h"
#include "RenderHost.h"
#include "TestSignals.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "engine/BinauralProcessor.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace zozavodi
{
namespace
{
    // Returns a POSIX clock as seconds. It is called with both the process and the thread CPU
    // clocks, so their difference gives the CPU time spent by the process's other threads.
    double cpuSeconds (clockid_t clock)
    {
        timespec now{};
        clock_gettime (clock, &now);
        return static_cast<double> (now.tv_sec) + static_cast<double> (now.tv_nsec) * 1.0e-9;
    }

    // Wall time in seconds, taken from JUCE's high-resolution millisecond counter; used for wait
    // deadlines and the build's wall time.
    double wallSeconds()
    {
        return juce::Time::getMillisecondCounterHiRes() / 1000.0;
    }

    // The second field of /proc/self/statm is the count of resident pages, multiplied here by the
    // page size: 25600 pages of 4096 bytes give 100 MB. If the file cannot be read, resident stays
    // 0 and the result is 0.
    double residentMb()
    {
        std::ifstream statm ("/proc/self/statm");
        long pages = 0, resident = 0;
        statm >> pages >> resident;
        return static_cast<double> (resident) * static_cast<double> (sysconf (_SC_PAGESIZE)) / (1024.0 * 1024.0);
    }

    // ru_maxrss is the process's high-water mark and can only grow, so this is the peak since
    // start, not the current use.
    double peakResidentMb()
    {
        rusage usage{};
        getrusage (RUSAGE_SELF, &usage);
        return static_cast<double> (usage.ru_maxrss) / 1024.0; // kilobytes on Linux
    }

    // True only when every sample of the first `channels` channels is exactly 0.0f; any nonzero
    // sample, however small, counts as sound. `channels` must not exceed the buffer's channel
    // count.
    bool isSilent (const juce::AudioBuffer<float>& block, int channels)
    {
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto* data = block.getReadPointer (channel);
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (data[i] != 0.0f)
                    return false;
        }
        return true;
    }

    // Selects a choice parameter by its displayed name. Returns false when the host has no such
    // parameter or the name resolves to no normalised value, which lets the caller report an
    // unsupported configuration.
    bool setChoice (RenderHost& host, const juce::String& id, const juce::String& name)
    {
        auto* parameter = host.findParameter (id);
        if (parameter == nullptr)
            return false;
        const auto resolution = HostParameterView::of (id, *parameter).resolve (name);
        if (! resolution.normalised)
            return false;
        parameter->setValue (*resolution.normalised);
        return true;
    }

    // "-" marks an absent value; fromLine maps both "-" and empty text back to nullopt.
    juce::String optionalText (const std::optional<double>& value)
    {
        return value ? juce::String (*value, 5) : juce::String ("-");
    }
} // namespace

// Fields keep a fixed order and are joined by tabs, so one Result is always one line.
juce::String BenchCell::Result::toLine() const
{
    juce::StringArray fields;
    fields.add ("config=" + outputConfiguration);
    fields.add ("rate=" + juce::String (sampleRate, 0));
    fields.add ("block=" + juce::String (blockSize));
    fields.add ("responded=" + juce::String (responded ? 1 : 0));
    fields.add ("cpu=" + juce::String (cpuPercent, 5));
    fields.add ("worst_us=" + juce::String (worstBlockMicros, 3));
    fields.add ("worst_pct=" + juce::String (worstBlockPercent, 4));
    fields.add ("p99_us=" + juce::String (p99BlockMicros, 3));
    fields.add ("build_cpu_ms=" + optionalText (buildCpuMs));
    fields.add ("build_wall_ms=" + optionalText (buildWallMs));
    fields.add ("peak_mb=" + juce::String (peakMb, 2));
    fields.add ("plugin_mb=" + juce::String (pluginMb, 2));
    fields.add ("ref_cpu=" + optionalText (referenceCpuPercent));
    fields.add ("ref_p99_us=" + juce::String (referenceP99BlockMicros, 3));
    fields.add ("ref_worst_us=" + juce::String (referenceWorstBlockMicros, 3));
    fields.add ("ratio=" + optionalText (ratioToReference));
    // Tabs and newlines in the error become spaces; otherwise they would split the field or the
    // record.
    fields.add ("error=" + error.replaceCharacters ("\t\n", "  "));
    return fields.joinIntoString ("\t");
}

// A line without "config" or "cpu" is rejected. Any other missing key reads as empty text, so
// numbers come back as 0 and optional values come back as nullopt.
std::optional<BenchCell::Result> BenchCell::Result::fromLine (const juce::String& line)
{
    const auto values = BenchResultFields::read (line);
    if (! values.containsKey ("config") || ! values.containsKey ("cpu"))
        return std::nullopt;

    const auto optionalValue = [&values] (const char* key) -> std::optional<double>
    {
        const auto text = values[key];
        return text.isEmpty() || text == "-" ? std::nullopt : std::optional<double> (text.getDoubleValue());
    };

    Result result;
    result.outputConfiguration = values["config"];
    result.sampleRate = values["rate"].getDoubleValue();
    result.blockSize = values["block"].getIntValue();
    result.responded = values["responded"].getIntValue() != 0;
    result.cpuPercent = values["cpu"].getDoubleValue();
    result.worstBlockMicros = values["worst_us"].getDoubleValue();
    result.worstBlockPercent = values["worst_pct"].getDoubleValue();
    result.p99BlockMicros = values["p99_us"].getDoubleValue();
    result.buildCpuMs = optionalValue ("build_cpu_ms");
    result.buildWallMs = optionalValue ("build_wall_ms");
    result.peakMb = values["peak_mb"].getDoubleValue();
    result.pluginMb = values["plugin_mb"].getDoubleValue();
    result.referenceCpuPercent = optionalValue ("ref_cpu");
    result.referenceP99BlockMicros = values["ref_p99_us"].getDoubleValue();
    result.referenceWorstBlockMicros = values["ref_worst_us"].getDoubleValue();
    result.ratioToReference = optionalValue ("ratio");
    result.error = values["error"];
    return result;
}

// On a load or layout failure this returns early with only the error, the setup fields and
// responded=false filled in; every measurement keeps its default.
BenchCell::Result BenchCell::measure (const Setup& setup)
{
    Result result;
    result.outputConfiguration = setup.outputConfiguration;
    result.sampleRate = setup.sampleRate;
    result.blockSize = setup.blockSize;

    // Taken before loading, so pluginMb counts what loading and running the plug-in added.
    const auto residentBefore = residentMb();
    auto host = RenderHost::load (setup.bundlePath, setup.sampleRate, setup.blockSize, result.error);
    if (host == nullptr)
        return result;

    // A stereo input bus carrying a mono source ("Mono" input), so that switching the input
    // configuration can make the plug-in build the graph again without a change of buses.
    const auto outputs = getNumChannels (getChannelConfigFromName (setup.outputConfiguration, 1));
    // The input is always two channels, and the output count comes from the configuration name.
    // The checks short-circuit, so a failed step leaves the later choices unset.
    if (outputs <= 0 || ! host->setLayout (2, outputs) ||
        ! setChoice (*host, ParameterIds::outputChannelConfig, setup.outputConfiguration) ||
        ! setChoice (*host, ParameterIds::inputChannelConfig, "Mono"))
    {
        result.error = "the plug-in does not take output \"" + setup.outputConfiguration + "\"";
        return result;
    }

    host->prepare (setup.sampleRate, setup.blockSize);
    // If the plug-in does not report ready within 5 s, build timing is skipped and no ratio is
    // reported later, but CPU is still measured.
    result.responded = host->waitUntilReady (5.0).responded;

    const auto blockSize = setup.blockSize;
    juce::AudioBuffer<float> block (2, blockSize);
    // Only channel 0 carries noise; channel 1 stays cleared, giving the mono source on a stereo
    // bus.
    const auto noise = TestSignals::noise (setup.sampleRate, setup.seconds);
    const auto noiseLength = noise.getNumSamples();
    int noisePosition = 0;

    const auto processNoise = [&]
    {
        block.clear();
        for (int i = 0; i < blockSize; ++i)
        {
            block.setSample (0, i, noise.getSample (0, noisePosition));
            // Wraps to loop the noise; jmax stops a modulo by zero when the noise is empty.
            noisePosition = (noisePosition + 1) % juce::jmax (1, noiseLength);
        }
        host->process (block);
    };

    // The cost of a graph: switch the input configuration away and back, and time the second
    // build, from the old graph's detachment (exact silence) to the new one's first sound. The
    // plug-in builds on its own threads, so its CPU is the process's less this thread's.
    if (result.responded)
    {
        const auto waitFor = [&] (bool silent)
        {
            // Processes blocks until the output's silence matches `silent`, and gives up after 5 s
            // of wall time. The short sleep leaves time for the plug-in's own threads to build.
            for (const auto deadline = wallSeconds() + 5.0; wallSeconds() < deadline;)
            {
                processNoise();
                if (isSilent (block, outputs) == silent)
                    return true;
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
            return false;
        };

        // The first switch to Stereo and back only brings the plug-in to a built state. The timed
        // build starts at exact silence after switching back to Mono and ends at the first nonzero
        // output.
        setChoice (*host, ParameterIds::inputChannelConfig, "Stereo");
        const auto awayBuilt = waitFor (true) && waitFor (false);
        setChoice (*host, ParameterIds::inputChannelConfig, "Mono");
        if (awayBuilt && waitFor (true))
        {
            const auto wall0 = wallSeconds();
            const auto process0 = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
            const auto thread0 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
            if (waitFor (false))
            {
                const auto wall1 = wallSeconds();
                const auto process1 = cpuSeconds (CLOCK_PROCESS_CPUTIME_ID);
                const auto thread1 = cpuSeconds (CLOCK_THREAD_CPUTIME_ID);
                result.buildWallMs = (wall1 - wall0) * 1000.0;
                // Other threads' CPU: for example, 30 ms of process CPU minus 4 ms on this thread
                // gives 26 ms. The value is clamped at zero.
                result.buildCpuMs = std::max (0.0, ((process1 - process0) - (thread1 - thread0)) * 1000.0);
            }
        }
        // Waits for the plug-in to settle again before the timed runs.
        host->waitUntilReady (5.0);
    }

    // Processing allocates nothing, so the peak is reached by now: the plug-in's own.
    result.peakMb = peakResidentMb();
    // For example, a peak of 180 MB with 120 MB resident before loading gives 60 MB.
    result.pluginMb = result.peakMb - residentBefore;

    // The reference convolver on the plug-in's responses at the rate, fed what the plug-in's
    // corners carry for the benchmark's source at the listener.
    std::unique_ptr<ReferenceConvolver> reference;
    juce::AudioBuffer<float> corners (8, blockSize), ears (2, blockSize);
    // A reference exists only for "Binaural(ZUD)", built from eight corner response pairs at the
    // run's rate. In every other configuration the ref_ fields stay at their defaults.
    if (setup.outputConfiguration == "Binaural(ZUD)")
    {
        std::vector<std::array<std::vector<float>, 2>> responses;
        for (int corner = 0; corner < 8; ++corner)
            responses.push_back (BinauralProcessor::loadResponsePair (corner, setup.sampleRate));
        reference = std::make_unique<ReferenceConvolver> (responses, blockSize);
    }

    int referencePosition = 0;
    const auto processReference = [&]
    {
        for (int i = 0; i < blockSize; ++i)
        {
            // Each corner gets the source scaled by 1/√8, so the eight copies together carry the
            // source's power: 8·(x/√8)² = x².
            const auto sample = noise.getSample (0, referencePosition) / std::sqrt (8.0f);
            for (int c = 0; c < 8; ++c)
                corners.setSample (c, i, sample);
            // The reference keeps its own position, separate from noisePosition.
            referencePosition = (referencePosition + 1) % juce::jmax (1, noiseLength);
        }
        // Only the convolver call is timed, not the filling of the corners.
        const auto before = BenchTiming::threadCpuSeconds();
        reference->process (corners.getArrayOfReadPointers(), ears.getWritePointer (0), ears.getWritePointer (1));
        return BenchTiming::threadCpuSeconds() - before;
    };
    const auto processPlugin = [&]
    {
        block.clear();
        for (int s = 0; s < blockSize; ++s)
        {
            block.setSample (0, s, noise.getSample (0, noisePosition));
            noisePosition = (noisePosition + 1) % juce::jmax (1, noiseLength);
        }
        // Only host->process is timed; copying the noise in is left out.
        const auto before = BenchTiming::threadCpuSeconds();
        host->process (block);
        return BenchTiming::threadCpuSeconds() - before;
    };

    // Warm caches and clocks, then time every block on this thread's CPU clock: what the host's
    // audio thread would spend, unaffected by other load on the machine. The plug-in and the
    // reference take turns by runs, in the order ABBA..., so that a drift of the machine's speed
    // weighs on both alike.
    const auto blocksPerRepeat = juce::jmax (1, static_cast<int> (setup.seconds * setup.sampleRate / blockSize));
    // Warm-up of about one second of audio: at 48000 Hz with 512-sample blocks that is 93 + 1 = 94
    // blocks.
    for (int i = 0; i < static_cast<int> (setup.sampleRate / blockSize) + 1; ++i)
    {
        processPlugin();
        if (reference != nullptr)
            processReference();
    }

    // blocksPerRepeat truncates to whole blocks. With 2 s at 48000 Hz and 512-sample blocks, 187
    // blocks cover 187·512/48000 ≈ 1.995 s, and CPU percent is measured against that duration.
    const auto audioSeconds = blocksPerRepeat * blockSize / setup.sampleRate;
    std::vector<double> percents, blockTimes, referencePercents, referenceTimes, ratios;
    blockTimes.reserve (static_cast<std::size_t> (blocksPerRepeat * juce::jmax (1, setup.repeats)));
    // One run processes blocksPerRepeat blocks, appends each block's time, and adds a single CPU
    // percent for the run.
    const auto run = [&] (const auto& processOne, std::vector<double>& times, std::vector<double>& runPercents)
    {
        double total = 0.0;
        for (int i = 0; i < blocksPerRepeat; ++i)
        {
            const auto spent = processOne();
            total += spent;
            times.push_back (spent);
        }
        runPercents.push_back (100.0 * total / audioSeconds);
    };
    for (int repeat = 0; repeat < juce::jmax (1, setup.repeats); ++repeat)
    {
        // The plug-in runs first on even repeats and the reference first on odd ones, giving the
        // order A B B A A B …
        const bool referenceFirst = reference != nullptr && repeat % 2 == 1;
        if (referenceFirst)
            run (processReference, referenceTimes, referencePercents);
        run (processPlugin, blockTimes, percents);
        if (reference != nullptr && ! referenceFirst)
            run (processReference, referenceTimes, referencePercents);
        // Each ratio pairs the two runs of the same repeat. It is skipped when the reference took
        // no measurable time, to avoid dividing by zero.
        if (reference != nullptr && referencePercents.back() > 0.0)
            ratios.push_back (percents.back() / referencePercents.back());
    }

    // CPU percent is the median over repeats, while worst and p99 are taken over every block of
    // every repeat.
    result.cpuPercent = BenchTiming::median (percents);
    const auto worst = blockTimes.empty() ? 0.0 : *std::max_element (blockTimes.begin(), blockTimes.end());
    result.worstBlockMicros = worst * 1.0e6;
    // Worst block as a share of one block's duration: 2 ms against 512/48000 ≈ 10.67 ms is 18.75%.
    result.worstBlockPercent = 100.0 * worst / (blockSize / setup.sampleRate);
    result.p99BlockMicros = 1.0e6 * BenchTiming::percentile (blockTimes, 0.99);
    if (reference != nullptr)
    {
        result.referenceCpuPercent = BenchTiming::median (referencePercents);
        result.referenceP99BlockMicros = 1.0e6 * BenchTiming::percentile (referenceTimes, 0.99);
        result.referenceWorstBlockMicros = 1.0e6 * *std::max_element (referenceTimes.begin(), referenceTimes.end());
        // A ratio is reported only when the plug-in had responded; if it had not, its timings may
        // not reflect a built graph.
        if (! ratios.empty() && result.responded)
            result.ratioToReference = BenchTiming::median (ratios);
    }
    return result;
}
} // namespace zozavodi
