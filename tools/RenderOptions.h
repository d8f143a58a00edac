#pragma once

#include <juce_core/juce_core.h>
#include <optional>
#include <vector>

namespace zozavodi
{
/** What dodarir-render was asked to do, as parsed from its command line. Values stay text here:
    they are resolved against the hosted plug-in's parameters once it is loaded. */
struct RenderOptions
{
    struct Setting
    {
        juce::String id;
        juce::String value;
    };

    struct Ramp
    {
        juce::String id;
        juce::String from;
        juce::String to;
    };

    juce::String inputPath; // empty: the built-in voice-like signal
    juce::String outputPath;
    juce::String pluginPath; // empty: the bundle built beside the tool, else ~/.vst3
    std::vector<Setting> settings;
    std::vector<Ramp> ramps;
    double sampleRate = 0.0; // 0: the input's rate, or 48 kHz for the built-in signal
    int blockSize = 512;
    double seconds = 0.0; // length of the built-in signal; 0: its default
    bool showHelp = false;

    static constexpr double defaultSampleRate = 48000.0;
    static constexpr double defaultSeconds = 8.0;
    // Hosts run anything from 8 kHz to 768 kHz; beyond that is a typo or a damaged file.
    static constexpr double minSampleRate = 8000.0;
    static constexpr double maxSampleRate = 768000.0;
    // The longest render, made or read; the render streams, so this bounds time, not memory.
    static constexpr double maxSeconds = 3600.0;

    /** Parses the arguments that follow the program name. Numbers are read whole by NumberText
        ("3x", "0x10", "nan" are refused; "1,5" is 1.5, as the plug-in reads a typed value). On failure
        returns nothing and sets `error` to one line naming the faulty argument. */
    static std::optional<RenderOptions> parse (const juce::StringArray& arguments, juce::String& error);

    static juce::String usage();
};
} // namespace zozavodi
