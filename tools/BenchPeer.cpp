/*
 * Times FFmpeg's headphone filter doing the same binaural convolution as the plug-in, as a figure
 * to compare against. run writes an eight-channel noise signal and the eight response pairs as WAV
 * files in the work folder, checks that FFmpeg offers the filter, then spawns FFmpeg repeatedly
 * with two filter graphs over the same inputs: one convolving, one merely picking two channels.
 * Each child's CPU time and peak memory come from the resource usage wait4 reports. The
 * convolution's cost is the median CPU of the convolving runs less the median of the plain runs,
 * over the audio's length.
 */
#include "BenchPeer.h"

#include "TestSignals.h"
#include "engine/BinauralProcessor.h"

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

// Passed to posix_spawnp so that the child inherits this process's environment.
extern char** environ;

namespace zozavodi
{
namespace
{
    struct Run
    {
        bool ok = false;
        double cpuSeconds = 0.0;
        double peakMb = 0.0;
        juce::String errorText;
    };

    // Runs a program to its end and takes its CPU time (all its threads) and peak memory from
    // the kernel's account of the child, which no in-process timer could see.
    Run runProgram (const juce::StringArray& arguments, const juce::File& errorFile)
    {
        // The strings own the argument bytes and argv only points into them, so storage must stay
        // alive until the spawn has happened.
        std::vector<std::string> storage;
        for (const auto& argument : arguments)
            storage.push_back (argument.toStdString());
        std::vector<char*> argv;
        for (auto& argument : storage)
            argv.push_back (argument.data());
        // posix_spawn needs the argument list ended by a null pointer.
        argv.push_back (nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child reads nothing and its output is discarded; stderr goes to errorFile, truncated
        // on every run, so after a failure it holds only that run's messages.
        posix_spawn_file_actions_addopen (&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen (&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen (
            &actions, 2, errorFile.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        Run run;
        pid_t child = 0;
        // posix_spawnp looks argv[0] up on the PATH, so "ffmpeg" needs no full path; it returns an
        // error number, not -1, on failure.
        const auto spawned = posix_spawnp (&child, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        if (spawned != 0)
        {
            run.errorText = "cannot start " + arguments[0];
            return run;
        }

        int status = 0;
        rusage usage{};
        // Blocks until this child ends and fills usage with that child's account alone.
        if (wait4 (child, &status, 0, &usage) != child)
        {
            run.errorText = "lost " + arguments[0];
            return run;
        }

        // User plus system time of all the child's threads, e.g. 1.5 s user and 0.25 s system give
        // 1.75.
        run.cpuSeconds = static_cast<double> (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double> (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1.0e-6;
        // ru_maxrss is taken as kilobytes here, so dividing by 1024 gives megabytes.
        run.peakMb = static_cast<double> (usage.ru_maxrss) / 1024.0;
        // Only a normal exit with status 0 counts; a child killed by a signal is a failure.
        run.ok = WIFEXITED (status) && WEXITSTATUS (status) == 0;
        if (! run.ok)
            run.errorText = errorFile.loadFileAsString().trim().upToFirstOccurrenceOf ("\n", false, false);
        return run;
    }

    double median (std::vector<double> values)
    {
        // Sorts its own copy; an even count averages the middle two, e.g. {3, 1, 4, 2} gives 2.5.
        std::sort (values.begin(), values.end());
        const auto middle = values.size() / 2;
        return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
    }

    bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& samples, double sampleRate)
    {
        // A JUCE output stream on an existing file appends at its end, so the old file goes first.
        file.deleteFile();
        auto stream = file.createOutputStream();
        if (stream == nullptr)
            return false;
        // 32 bits per sample keeps the float samples unchanged.
        std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (samples.getNumChannels()), 32, {}, 0));
        if (writer == nullptr)
            return false;
        // On success the writer owns the stream, so the unique_ptr gives it up to avoid deleting
        // it twice.
        stream.release();
        return writer->writeFromAudioSampleBuffer (samples, 0, samples.getNumSamples());
    }

    // Both ears in one file, the shorter padded with zeros, as FFmpeg takes them.
    bool writeResponsePair (const juce::File& file, const std::array<std::vector<float>, 2>& pair, double sampleRate)
    {
        // At least one sample, so the buffer has frames even when both responses are empty.
        const auto length = std::max<std::size_t> ({1, pair[0].size(), pair[1].size()});
        juce::AudioBuffer<float> samples (2, static_cast<int> (length));
        samples.clear();
        for (std::size_t ear = 0; ear < 2; ++ear)
            for (std::size_t i = 0; i < pair[ear].size(); ++i)
                samples.setSample (static_cast<int> (ear), static_cast<int> (i), pair[ear][i]);
        return writeWav (file, samples, sampleRate);
    }

    bool writeCubeSignal (const juce::File& file, double sampleRate, double seconds)
    {
        // A source at the listener reaches all eight corners at equal power: the same mono noise
        // as the plug-in's input, at 1/sqrt 8 on each channel.
        const auto mono = TestSignals::noise (sampleRate, seconds);
        juce::AudioBuffer<float> cube (8, mono.getNumSamples());
        cube.clear();
        for (int channel = 0; channel < 8; ++channel)
            cube.addFrom (channel, 0, mono, 0, 0, mono.getNumSamples(), 1.0f / std::sqrt (8.0f));

        return writeWav (file, cube, sampleRate);
    }
} // namespace

BenchPeer::Result BenchPeer::run (const juce::File& workFolder, double sampleRate, double seconds, int repeats)
{
    Result result;
    result.sampleRate = sampleRate;
    result.frameSize = frameSize;

    // Also succeeds when the folder already exists, so repeated runs reuse it.
    if (! workFolder.createDirectory())
    {
        result.skipped = "cannot create " + workFolder.getFullPathName();
        return result;
    }
    const auto errorFile = workFolder.getChildFile ("ffmpeg-errors.txt");

    // Asking for the filter's help fails when FFmpeg lacks it, which tells an absent filter from a
    // broken run.
    const auto probe = runProgram ({"ffmpeg", "-hide_banner", "-h", "filter=headphone"}, errorFile);
    if (! probe.ok)
    {
        result.skipped = "FFmpeg with its headphone filter is not installed (./scripts/bench installs it)";
        return result;
    }

    // The rate is in the file names so that runs at different rates do not overwrite each other's
    // files, e.g. "cube-48000.wav".
    const auto rate = juce::String (juce::roundToInt (sampleRate));
    const auto cube = workFolder.getChildFile ("cube-" + rate + ".wav");
    if (! writeCubeSignal (cube, sampleRate, seconds))
    {
        result.skipped = "cannot write " + cube.getFullPathName();
        return result;
    }

    // The very responses the plug-in convolves with: adapted to the rate and without their silent
    // ends, so that both do the same work.
    juce::StringArray inputs{"-i", cube.getFullPathName()};
    for (int corner = 0; corner < 8; ++corner)
    {
        const auto pair = BinauralProcessor::loadResponsePair (corner, sampleRate);
        result.responseSamples =
            std::max ({result.responseSamples, static_cast<int> (pair[0].size()), static_cast<int> (pair[1].size())});
        // Corner 0 becomes ir1 and, since the cube is input 0, FFmpeg input 1; the order of inputs
        // is what pairs [1:a] to [8:a] with FL to TBR below.
        const auto file = workFolder.getChildFile ("ir" + juce::String (corner + 1) + "-" + rate + ".wav");
        if (! writeResponsePair (file, pair, sampleRate))
        {
            result.skipped = "cannot write " + file.getFullPathName();
            return result;
        }
        inputs.addArray ({"-i", file.getFullPathName()});
    }

    // The cube's channel order is FFmpeg's order for these eight channels.
    const juce::String layout = "[0:a]channelmap=map=0|1|2|3|4|5|6|7:channel_layout=FL+FR+BL+BR+TFL+TFR+TBL+TBR[cube];";
    const auto convolution = layout +
                             "[cube][1:a][2:a][3:a][4:a][5:a][6:a][7:a][8:a]headphone=map=FL|FR|BL|BR|TFL|TFR|TBL|TBR" +
                             ":type=freq:hrir=stereo:size=" + juce::String (frameSize) + "[out]";
    // The same inputs are decoded and remapped, then two channels kept, so subtracting this run
    // leaves the convolution's cost alone.
    const auto baseline = layout + "[cube]pan=stereo|c0=c0|c1=c1[out]";

    const auto command = [&] (const juce::String& graph)
    {
        juce::StringArray arguments{"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error"};
        arguments.addArray (inputs);
        arguments.addArray ({"-filter_complex", graph, "-map", "[out]", "-f", "null", "-"});
        return arguments;
    };

    std::vector<double> withConvolution, without;
    // At least one repeat even when repeats is zero or negative; each repeat runs the convolving
    // graph, then the plain one.
    for (int repeat = 0; repeat < juce::jmax (1, repeats); ++repeat)
    {
        for (const auto& [graph, times] : {std::pair{&convolution, &withConvolution}, std::pair{&baseline, &without}})
        {
            const auto run = runProgram (command (*graph), errorFile);
            if (! run.ok)
            {
                result.skipped = "FFmpeg failed: " + run.errorText;
                return result;
            }
            times->push_back (run.cpuSeconds);
            // Peak memory is taken from the convolving runs only.
            if (graph == &convolution)
                result.peakMb = std::max (result.peakMb, run.peakMb);
        }
    }

    result.ran = true;
    // E.g. a median of 0.5 CPU seconds over 10 s of audio gives 5 %.
    result.rawCpuPercent = 100.0 * median (withConvolution) / seconds;
    // Clamped at zero, in case noise makes the plain runs' median the larger.
    result.cpuPercent = 100.0 * std::max (0.0, median (withConvolution) - median (without)) / seconds;
    return result;
}
} // namespace zozavodi
