#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

namespace zozavodi
{
/** Two ways of running the same blocks, measured side by side in one process, in runs that take
    turns: the plug-in prepared for one size and sent blocks of changing or smaller sizes against
    instances prepared for each size the blocks have (or against the Stereo output), and many
    instances on one thread against one. A host's audio thread meets all of these: hosts split
    blocks at automation points, loop ends and tempo changes, some prepare large and send small,
    and a session runs many instances. */
class BenchScenario
{
public:
    struct Side
    {
        juce::String output;       // the plug-in's output configuration, or "reference" for the
                                   // reference convolver on the binaural responses
        int preparedBlockSize = 0; // 0: one instance prepared for each block size, sent those blocks
        int instances = 1;         // instances that each process every block, one after another

        juce::String describe() const;
    };

    struct Definition
    {
        juce::String name;
        std::vector<int> blockSizes; // sent in turn, over and over
        Side measured, baseline;
        double limit = 0.0;         // the largest acceptable ratio of measured to baseline
        double secondsPerRun = 1.0; // audio per run of each side, at the default length
    };

    struct Result
    {
        int index = -1;
        double measuredCpuPercent = 0.0; // per second of audio and per instance, median over runs
        double baselineCpuPercent = 0.0;
        std::optional<double> ratio; // median over repeats of measured / baseline in the same repeat
        juce::String error;

        /** One line of tab-separated key=value pairs, and back; how a scenario's process reports. */
        juce::String toLine() const;
        static std::optional<Result> fromLine (const juce::String& line);
    };

    static constexpr double sampleRate = 48000.0;

    /** The scenarios the benchmark runs, in the order it prints them. */
    static std::vector<Definition> all();

    /** Main thread, which must be the message thread. Loads, prepares and settles every instance
        first, then runs the two sides `repeats` times each, alternating which goes first, each
        run `lengthScale` times the scenario's length. */
    static Result measure (int index, const juce::String& bundlePath, int repeats, double lengthScale);
};
} // namespace zozavodi
