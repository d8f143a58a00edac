#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The same binaural job done by a tool a user could pick instead: FFmpeg's "headphone" filter
    convolving the 8-channel cube signal with the same eight impulse-response pairs, as the
    plug-in uses them at the rate (trimmed of their silent ends). */
class BenchPeer
{
public:
    struct Result
    {
        bool ran = false;
        juce::String skipped; // why it did not run
        double sampleRate = 0.0;
        int frameSize = 0;
        double cpuPercent = 0.0;    // CPU per second of audio for the convolution alone, % of one core
        double rawCpuPercent = 0.0; // the whole FFmpeg run, decoding and all
        int responseSamples = 0;    // length of the responses handed over
        double peakMb = 0.0;
    };

    /** Main thread. Times FFmpeg on `seconds` of the cube signal at `sampleRate`, median over
        `repeats`, less an identical run without the convolution: the CPU time of the convolution
        alone, as the plug-in's figure is its audio thread's time in processBlock. Works in
        `workFolder`. */
    static Result run (const juce::File& workFolder, double sampleRate, double seconds, int repeats);

    /** FFmpeg's smallest frame, the block size it convolves in. */
    static constexpr int frameSize = 1024;
};
} // namespace zozavodi
