/*
 * Runs one benchmark scenario: two sides, each a set of plug-in hosts or reference convolvers, fed
 * the same repeating pattern of block sizes from one noise signal in this process. Contender holds
 * one side's instances, keyed by the block size each was prepared for, and times only the
 * processing calls with the thread's CPU clock. measure loads both sides, gives each one untimed
 * run, then alternates which side goes first in each repeat and reports per-instance medians and
 * the median ratio. A Result crosses to the parent process as one tab-separated line.
 */
#include "BenchScenario.h"

#include "BenchResultFields.h"
#include "BenchTiming.h"
#include "HostParameterView.h"
#include "ReferenceConvolver.h"
#include "RenderHost.h"
#include "TestSignals.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "engine/BinauralProcessor.h"

#include <cmath>
#include <map>
#include <set>

namespace zozavodi
{
namespace
{
    const juce::String referenceName ("reference");
    constexpr int numCorners = 8;

    // Finds the parameter by id and sets it to the normalised value of the choice called name;
    // false when either the parameter or the name is unknown.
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

    /** The instances of one side, and how one block goes through all of them. */
    class Contender
    {
    public:
        // blockSizes must not be empty, since its largest element is read here.
        Contender (const BenchScenario::Side& sideToRun, const std::vector<int>& blockSizes)
            : side (sideToRun)
            , maxBlockSize (*std::max_element (blockSizes.begin(), blockSizes.end()))
        {
            // A fixed prepared size gives one set of instances; otherwise one set per distinct
            // size, the set dropping repeats, e.g. {1024, 1024, 700, 324} gives 324, 700 and 1024.
            if (side.preparedBlockSize > 0)
                preparedSizes.insert (side.preparedBlockSize);
            else
                preparedSizes.insert (blockSizes.begin(), blockSizes.end());
            // The prepared size can exceed every block, e.g. prepared 1024 with blocks of 64, so
            // the scratch buffers take the larger.
            maxBlockSize = std::max (maxBlockSize, *preparedSizes.rbegin());
            // Sized once to the largest block, so that process only takes views and never
            // allocates while timing.
            block.setSize (2, maxBlockSize);
            corners.setSize (numCorners, maxBlockSize);
            ears.setSize (2, maxBlockSize);
        }

        /** Main thread. Loads, prepares and settles every instance; false with a one-line error. */
        bool load (const juce::String& bundlePath, juce::String& error)
        {
            if (side.output == referenceName)
            {
                std::vector<std::array<std::vector<float>, 2>> responses;
                for (int corner = 0; corner < numCorners; ++corner)
                    responses.push_back (BinauralProcessor::loadResponsePair (corner, BenchScenario::sampleRate));
                for (const auto size : preparedSizes)
                    for (int i = 0; i < side.instances; ++i)
                        references[size].push_back (std::make_unique<ReferenceConvolver> (responses, size));
                return true;
            }

            // Only an output configuration with exactly two channels passes the check below, which
            // rejects any other count before touching the host's layout.
            const auto outputs = getNumChannels (getChannelConfigFromName (side.output, 1));
            for (const auto size : preparedSizes)
                for (int i = 0; i < side.instances; ++i)
                {
                    auto host = RenderHost::load (bundlePath, BenchScenario::sampleRate, size, error);
                    if (host == nullptr)
                        return false;
                    if (outputs != 2 || ! host->setLayout (2, outputs) ||
                        ! setChoice (*host, ParameterIds::outputChannelConfig, side.output) ||
                        ! setChoice (*host, ParameterIds::inputChannelConfig, "Mono"))
                    {
                        error = "the plug-in does not take output \"" + side.output + "\" on two channels";
                        return false;
                    }
                    // Prepared after the layout and choices are set, then waited on for up to 10
                    // seconds until it produces sound.
                    host->prepare (BenchScenario::sampleRate, size);
                    if (! host->waitUntilReady (10.0).responded)
                    {
                        error = "the plug-in's output \"" + side.output + "\" never answered";
                        return false;
                    }
                    hosts[size].push_back (std::move (host));
                }
            return true;
        }

        /** The CPU seconds this thread spends running `numSamples` of `source` through every
            instance that takes blocks of that size; only the calls themselves are timed. */
        double process (const float* source, int numSamples)
        {
            // With a fixed prepared size every block, of any length, goes to those instances;
            // otherwise to the instances prepared for this block's length.
            const auto size = side.preparedBlockSize > 0 ? side.preparedBlockSize : numSamples;
            double spent = 0.0;
            if (side.output == referenceName)
            {
                for (auto& reference : references[size])
                {
                    // The corner signal is rebuilt before each instance and before the clock is
                    // read, so only the convolver's own call is counted.
                    for (int c = 0; c < numCorners; ++c)
                        juce::FloatVectorOperations::copyWithMultiply (
                            corners.getWritePointer (c), source, 1.0f / std::sqrt (8.0f), numSamples);
                    const auto before = BenchTiming::threadCpuSeconds();
                    reference->process (
                        corners.getArrayOfReadPointers(), ears.getWritePointer (0), ears.getWritePointer (1));
                    spent += BenchTiming::threadCpuSeconds() - before;
                }
                return spent;
            }

            for (auto& host : hosts[size])
            {
                // A view on the preallocated block with this block's length; each host gets a
                // fresh copy of the input, since the previous host replaced it with its output.
                juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), 2, numSamples);
                view.copyFrom (0, 0, source, numSamples);
                view.clear (1, 0, numSamples);
                const auto before = BenchTiming::threadCpuSeconds();
                host->process (view);
                spent += BenchTiming::threadCpuSeconds() - before;
            }
            return spent;
        }

    private:
        BenchScenario::Side side;
        int maxBlockSize;
        std::set<int> preparedSizes;
        std::map<int, std::vector<std::unique_ptr<RenderHost>>> hosts;
        std::map<int, std::vector<std::unique_ptr<ReferenceConvolver>>> references;
        juce::AudioBuffer<float> block, corners, ears;
    };
} // namespace

juce::String BenchScenario::Side::describe() const
{
    // E.g. Side{"Binaural(ZUD)", 64, 32} reads "32 x Binaural(ZUD), prepared 64", and a
    // preparedBlockSize of 0 reads "prepared per size".
    const auto what = output == referenceName ? juce::String ("reference") : output;
    const auto prepared =
        preparedBlockSize > 0 ? "prepared " + juce::String (preparedBlockSize) : juce::String ("prepared per size");
    return (instances > 1 ? juce::String (instances) + " x " : juce::String()) + what + ", " + prepared;
}

std::vector<BenchScenario::Definition> BenchScenario::all()
{
    const juce::String binaural ("Binaural(ZUD)");
    const Side binaural1024{binaural, 1024, 1};
    const Side binauralPerSize{binaural, 0, 1};

    // A scenario's index is its position in this list, which measure and the result lines use.
    return {
        {"1024 -> 1024, 1024, 700, 324", {1024, 1024, 700, 324}, binaural1024, binauralPerSize, 1.5, 1.0},
        {"1024 -> 512, 17, 333, 1, 1024, 64", {512, 17, 333, 1, 1024, 64}, binaural1024, binauralPerSize, 1.5, 1.0},
        {"1024 -> 64", {64}, binaural1024, Side{binaural, 64, 1}, 1.5, 1.0},
        {"1024 -> 1", {1}, binaural1024, Side{"Stereo", 1024, 1}, 2.0, 0.25},
        {"32 instances, 64", {64}, Side{binaural, 64, 32}, Side{binaural, 64, 1}, 1.3, 1.0},
        {"32 instances, 1024", {1024}, Side{binaural, 1024, 32}, Side{binaural, 1024, 1}, 1.3, 1.0},
        {"32 references, 64", {64}, Side{referenceName, 64, 32}, Side{referenceName, 64, 1}, 0.0, 1.0},
        {"32 references, 1024", {1024}, Side{referenceName, 1024, 32}, Side{referenceName, 1024, 1}, 0.0, 1.0},
    };
}

BenchScenario::Result
BenchScenario::measure (int index, const juce::String& bundlePath, int repeats, double lengthScale)
{
    Result result;
    result.index = index;
    const auto definitions = all();
    // An index outside the list yields a result carrying only an error.
    if (! juce::isPositiveAndBelow (index, static_cast<int> (definitions.size())))
    {
        result.error = "no scenario " + juce::String (index);
        return result;
    }
    const auto& definition = definitions[static_cast<std::size_t> (index)];

    Contender measured (definition.measured, definition.blockSizes);
    Contender baseline (definition.baseline, definition.blockSizes);
    // The baseline is not loaded once the measured side fails, so error keeps the first failure.
    if (! measured.load (bundlePath, result.error) || ! baseline.load (bundlePath, result.error))
        return result;

    // Ten seconds of noise, 480000 samples at 48000 Hz, from which every block is cut.
    const auto noise = TestSignals::noise (sampleRate, 10.0);
    // E.g. 1.5 seconds per run at a lengthScale of 1 gives 72000 samples; never fewer than one.
    const auto runSamples =
        std::max<juce::int64> (1, static_cast<juce::int64> (definition.secondsPerRun * lengthScale * sampleRate));

    // One run: the pattern from its start until the run's audio is done, every block through
    // every instance of the side. Both sides get the same blocks and the same signal.
    const auto run = [&] (Contender& contender)
    {
        double spent = 0.0;
        juce::int64 done = 0;
        // The pattern repeats and the last block may overshoot: with {1024, 1024, 700, 324} and
        // 72000 samples, 23 cycles reach 70656, two more blocks end at 72704, and all of them
        // count.
        for (std::size_t next = 0; done < runSamples; next = (next + 1) % definition.blockSizes.size())
        {
            const auto size = definition.blockSizes[next];
            // The offset stays below the noise length less this block, so a block never reads past
            // the signal's end.
            const auto start = static_cast<int> (done % (noise.getNumSamples() - size));
            spent += contender.process (noise.getReadPointer (0, start), size);
            done += size;
        }
        // CPU seconds per second of audio, summed over the side's instances: a share of one core.
        return spent / (static_cast<double> (done) / sampleRate);
    };

    // Untimed warm-up runs; their figures are dropped.
    run (measured);
    run (baseline);

    std::vector<double> measuredPercents, baselinePercents, ratios;
    // E.g. 32 instances taking 0.64 of a core together give 2 % each.
    const auto perInstance = [] (double share, const Side& side) { return 100.0 * share / side.instances; };
    for (int repeat = 0; repeat < juce::jmax (1, repeats); ++repeat)
    {
        double measuredShare = 0.0, baselineShare = 0.0;
        // Even repeats run the measured side first and odd ones the baseline first, so neither
        // always meets the state the other leaves.
        if (repeat % 2 == 0)
        {
            measuredShare = run (measured);
            baselineShare = run (baseline);
        }
        else
        {
            baselineShare = run (baseline);
            measuredShare = run (measured);
        }
        measuredPercents.push_back (perInstance (measuredShare, definition.measured));
        baselinePercents.push_back (perInstance (baselineShare, definition.baseline));
        // A ratio is only taken against a positive baseline, so a repeat with none is left out of
        // the median.
        if (baselinePercents.back() > 0.0)
            ratios.push_back (measuredPercents.back() / baselinePercents.back());
    }

    result.measuredCpuPercent = BenchTiming::median (measuredPercents);
    result.baselineCpuPercent = BenchTiming::median (baselinePercents);
    if (! ratios.empty())
        result.ratio = BenchTiming::median (ratios);
    return result;
}

juce::String BenchScenario::Result::toLine() const
{
    juce::StringArray fields;
    fields.add ("scenario=" + juce::String (index));
    // Five decimal places; an absent ratio is written as "-".
    fields.add ("measured_cpu=" + juce::String (measuredCpuPercent, 5));
    fields.add ("baseline_cpu=" + juce::String (baselineCpuPercent, 5));
    fields.add ("ratio=" + (ratio ? juce::String (*ratio, 5) : juce::String ("-")));
    // Tabs and newlines become spaces so that the error stays one field on one line.
    fields.add ("error=" + error.replaceCharacters ("\t\n", "  "));
    return fields.joinIntoString ("\t");
}

std::optional<BenchScenario::Result> BenchScenario::Result::fromLine (const juce::String& line)
{
    const auto values = BenchResultFields::read (line);
    // A line lacking either key is not a scenario's report; other missing fields read as zero or
    // empty.
    if (! values.containsKey ("scenario") || ! values.containsKey ("measured_cpu"))
        return std::nullopt;

    Result result;
    result.index = values["scenario"].getIntValue();
    result.measuredCpuPercent = values["measured_cpu"].getDoubleValue();
    result.baselineCpuPercent = values["baseline_cpu"].getDoubleValue();
    const auto ratio = values["ratio"];
    // Both an absent field and "-" leave ratio empty.
    if (ratio.isNotEmpty() && ratio != "-")
        result.ratio = ratio.getDoubleValue();
    result.error = values["error"];
    return result;
}
} // namespace zozavodi
