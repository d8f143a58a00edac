#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace zozavodi
{
/** One cell of the benchmark: the hosted plug-in in one output configuration, at one sample rate
    and block size, measured in a process of its own so that its peak memory is its own. For the
    binaural output the reference convolver runs in the same process, in runs that alternate
    with the plug-in's, so that both meet the same state of the machine. */
class BenchCell
{
public:
    struct Setup
    {
        juce::String bundlePath;
        juce::String outputConfiguration;
        double sampleRate = 48000.0;
        int blockSize = 512;
        double seconds = 10.0; // audio per repeat
        int repeats = 5;
    };

    struct Result
    {
        juce::String outputConfiguration;
        double sampleRate = 0.0;
        int blockSize = 0;
        bool responded = false;            // the plug-in produced sound at all
        double cpuPercent = 0.0;           // CPU time per second of audio, median over repeats, % of one core
        double worstBlockMicros = 0.0;     // slowest block over all repeats (thread CPU time)
        double worstBlockPercent = 0.0;    // ... as a share of the block's duration
        double p99BlockMicros = 0.0;       // the 99th percentile of the blocks' times: the slowest
                                           // block mostly measures the machine's scheduling
        std::optional<double> buildCpuMs;  // CPU the plug-in spent building and preparing a graph
        std::optional<double> buildWallMs; // from detaching the old graph to sound from the new one
        double peakMb = 0.0;               // the process's peak resident memory
        double pluginMb = 0.0;             // ... less what it held before loading the plug-in
        // Binaural output only: the reference convolver on the same blocks, timed the same way.
        std::optional<double> referenceCpuPercent;
        double referenceP99BlockMicros = 0.0;
        double referenceWorstBlockMicros = 0.0;
        std::optional<double> ratioToReference; // median over repeats of plug-in / reference in the same repeat
        juce::String error;

        /** One line of tab-separated key=value pairs, and back; how a cell's process reports. */
        juce::String toLine() const;
        static std::optional<Result> fromLine (const juce::String& line);
    };

    /** Main thread, which must be the message thread. */
    static Result measure (const Setup& setup);
};
} // namespace zozavodi
