#pragma once

#include "RenderOptions.h"
#include "VoiceGenerator.h"
#include "WatchedFileInputStream.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace zozavodi
{
/** The audio a render feeds the plug-in, read or made a block at a time so that a long render
    never holds it whole: an audio file, or the built-in voice-like signal. Main thread. */
class RenderInput
{
public:
    /** Opens the input the options name; null with one line in `error` when the file cannot be
        read or used (channels, rate and length are checked here, in 64 bits, and a FLAC or Ogg
        file is read through for being cut short) or when it gives no samples at all. */
    static std::unique_ptr<RenderInput> open (const RenderOptions& options, juce::String& error);

    int getNumChannels() const { return numChannels; }
    juce::int64 getLengthInSamples() const { return length; }
    double getSampleRate() const { return sampleRate; }
    const juce::String& getDescription() const { return description; }

    /** Writes the next `numSamples` samples into the first channels of `block`; false with one
        line in `error` if the file could not be read or ended before them (it may have shrunk
        since it was opened). */
    bool read (juce::AudioBuffer<float>& block, int numSamples, juce::String& error);

private:
    RenderInput() = default;

    std::unique_ptr<juce::AudioFormatReader> reader;
    WatchedFileInputStream* stream = nullptr; // owned by the reader
    juce::String quotedName;
    std::unique_ptr<VoiceGenerator> voice;
    float voiceGain = 1.0f;
    int numChannels = 1;
    juce::int64 length = 0;
    juce::int64 position = 0;
    double sampleRate = 0.0;
    juce::String description;
};
} // namespace zozavodi
