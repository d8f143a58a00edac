// dodarir-binaural-blocks [--rate HZ] [--seconds S] [--repeats N] [--only TEXT]: what the binaural renderer
// costs when the host's blocks are not the size it was prepared for, and with many instances.
//
//     ./build/tools/dodarir-binaural-blocks --rate 48000
//
// Every row is a share of one core (thread CPU time per second of audio, median over the
// repeats). The cases are measured round-robin in one process, so that a busy machine slows all
// of them alike. Rows "a -> b" prepare for a samples and send blocks of b; "each size" sends the
// same blocks, each to an instance prepared for exactly its size; "N instances" runs N renderers
// one after the other on every block (as a host runs N tracks) and gives the cost per instance.
// All eight cube channels carry noise.
#include "OptionNumber.h"
#include "engine/BinauralProcessor.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <juce_core/juce_core.h>
#include <map>
#include <memory>
#include <optional>
#include <time.h>

namespace
{
using zozavodi::BinauralProcessor;

double threadSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1e-9 * static_cast<double> (now.tv_nsec);
}

/** One renderer with its own eight-channel buffer, filled with fresh noise before each block. */
struct Instance
{
    Instance (double sampleRate, int preparedBlockSize, int leadInSamples = 0)
        : buffer (8, std::max (1, preparedBlockSize))
        , noise (8, 8192)
    {
        processor.prepareToPlay (sampleRate, preparedBlockSize);
        juce::Random random (preparedBlockSize);
        for (int c = 0; c < 8; ++c)
            for (int i = 0; i < noise.getNumSamples(); ++i)
                noise.setSample (c, i, random.nextFloat() - 0.5f);
        // A block of another size first moves every later block off the grid of the prepared size.
        if (leadInSamples > 0)
            process (leadInSamples);
    }

    // Returns the thread CPU seconds the renderer took.
    double process (int numSamples)
    {
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 8, numSamples);
        if (noisePosition + numSamples > noise.getNumSamples())
            noisePosition = 0;
        for (int c = 0; c < 8; ++c)
            view.copyFrom (c, 0, noise, c, noisePosition, numSamples);
        noisePosition += numSamples;
        const auto start = threadSeconds();
        processor.processBlock (view, midi);
        return threadSeconds() - start;
    }

    BinauralProcessor processor;
    juce::AudioBuffer<float> buffer, noise;
    juce::MidiBuffer midi;
    int noisePosition = 0;
};

struct Case
{
    juce::String name;
    std::function<double (int numSamplesOfAudio)> run; // CPU seconds for that much audio
    std::vector<double> shares;
};

/** Sends blocks cycling through `pattern` to `instances`, each block to every instance in turn. */
std::function<double (int)> blocks (std::vector<std::unique_ptr<Instance>> instances, std::vector<int> pattern)
{
    auto shared = std::make_shared<std::vector<std::unique_ptr<Instance>>> (std::move (instances));
    return [shared, pattern] (int numSamples)
    {
        // Whole patterns only: a host sending one size keeps its blocks on the same grid.
        double seconds = 0.0;
        size_t next = 0;
        int done = 0;
        while (done < numSamples || next % pattern.size() != 0)
        {
            const int n = pattern[next++ % pattern.size()];
            for (auto& instance : *shared)
                seconds += instance->process (n);
            done += n;
        }
        return seconds * numSamples / done / static_cast<double> (shared->size());
    };
}

std::vector<std::unique_ptr<Instance>> make (double sampleRate, int prepared, int count = 1, int leadIn = 0)
{
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < count; ++i)
        instances.push_back (std::make_unique<Instance> (sampleRate, prepared, leadIn));
    return instances;
}

/** The same block sizes, each sent to an instance prepared for exactly it. */
std::function<double (int)> eachSize (double sampleRate, std::vector<int> pattern)
{
    auto byBlock = std::make_shared<std::map<int, std::unique_ptr<Instance>>>();
    for (const int n : pattern)
        if (byBlock->count (n) == 0)
            (*byBlock)[n] = std::make_unique<Instance> (sampleRate, n);
    return [byBlock, pattern] (int numSamples)
    {
        double seconds = 0.0;
        size_t next = 0;
        int done = 0;
        while (done < numSamples)
        {
            const int n = pattern[next++ % pattern.size()];
            seconds += (*byBlock)[n]->process (n);
            done += n;
        }
        return seconds * numSamples / done;
    };
}
} // namespace

int main (int argc, char** argv)
{
    double sampleRate = 48000.0, seconds = 1.0;
    int repeats = 7;
    juce::String only; // measure only the cases whose names contain this
    for (int i = 1; i < argc; i += 2)
    {
        const juce::String option (argv[i]), value (i + 1 < argc ? argv[i + 1] : "");
        juce::String error;
        std::optional<double> number;
        if (i + 1 >= argc)
            error = option + " needs a value";
        else if (option == "--rate" &&
                 (number = zozavodi::OptionNumber::read (option, value, 8000.0, 768000.0, false, error)))
            sampleRate = *number;
        else if (option == "--seconds" &&
                 (number = zozavodi::OptionNumber::read (option, value, 0.01, 600.0, false, error)))
            seconds = *number;
        else if (option == "--repeats" &&
                 (number = zozavodi::OptionNumber::read (option, value, 1.0, 1000.0, true, error)))
            repeats = static_cast<int> (*number);
        else if (option == "--only")
            only = value;
        else if (error.isEmpty())
            error = "unknown option \"" + option + "\"";
        if (error.isNotEmpty())
        {
            std::fprintf (stderr,
                          "dodarir-binaural-blocks: %s\n"
                          "usage: dodarir-binaural-blocks [--rate HZ] [--seconds S] [--repeats N] [--only TEXT]\n",
                          error.toRawUTF8());
            return 2;
        }
    }

    const std::vector<int> cycling{512, 17, 333, 1, 1024, 64};
    const std::vector<int> split{1024, 1024, 700, 324};
    std::vector<Case> cases;
    for (const int n : {32, 64, 128, 256, 512, 1024, 2048})
        cases.push_back ({"fixed " + juce::String (n), blocks (make (sampleRate, n), {n}), {}});
    cases.push_back ({"1024 -> 1024,1024,700,324", blocks (make (sampleRate, 1024), split), {}});
    cases.push_back ({"each size: 1024,1024,700,324", eachSize (sampleRate, split), {}});
    cases.push_back ({"1024 -> 512,17,333,1,1024,64", blocks (make (sampleRate, 1024), cycling), {}});
    cases.push_back ({"each size: 512,17,333,1,1024,64", eachSize (sampleRate, cycling), {}});
    cases.push_back ({"1024 -> 64", blocks (make (sampleRate, 1024), {64}), {}});
    cases.push_back ({"1024 -> 17", blocks (make (sampleRate, 1024), {17}), {}});
    cases.push_back ({"17 -> 17", blocks (make (sampleRate, 17), {17}), {}});
    cases.push_back ({"1024 -> 333", blocks (make (sampleRate, 1024), {333}), {}});
    cases.push_back ({"333 -> 333", blocks (make (sampleRate, 333), {333}), {}});
    cases.push_back ({"1024 -> 1", blocks (make (sampleRate, 1024), {1}), {}});
    cases.push_back ({"1 -> 1", blocks (make (sampleRate, 1), {1}), {}});
    cases.push_back ({"512 -> 512 after one block of 100", blocks (make (sampleRate, 512, 1, 100), {512}), {}});
    for (const int n : {64, 1024})
    {
        cases.push_back ({"1 instance, " + juce::String (n), blocks (make (sampleRate, n, 1), {n}), {}});
        cases.push_back ({"32 instances, " + juce::String (n), blocks (make (sampleRate, n, 32), {n}), {}});
    }

    if (only.isNotEmpty())
        cases.erase (
            std::remove_if (cases.begin(), cases.end(), [&only] (const Case& c) { return ! c.name.contains (only); }),
            cases.end());

    const int numSamples = static_cast<int> (sampleRate * seconds);
    for (auto& c : cases) // warm up: past the responses, caches and plans settled
        c.run (static_cast<int> (sampleRate / 4));
    for (int r = 0; r < repeats; ++r)
        for (auto& c : cases)
            c.shares.push_back (c.run (numSamples) / seconds);

    std::printf ("binaural renderer at %.0f Hz, %% of one core (median of %d)\n", sampleRate, repeats);
    for (auto& c : cases)
    {
        std::sort (c.shares.begin(), c.shares.end());
        std::printf ("  %-34s %8.3f\n", c.name.toRawUTF8(), 100.0 * c.shares[c.shares.size() / 2]);
    }
    return 0;
}
