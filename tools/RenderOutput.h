#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>

namespace zozavodi
{
/** The WAV file a render writes, block by block. It goes to a temporary file beside the target
    and is renamed into place only once complete, with the permission bits of the file it
    replaces. The target must be new or a regular file that may be written: a folder, a device,
    a pipe, a read-only file or a link to nothing at that path is never removed or written.
    Main thread. */
class RenderOutput
{
public:
    /** Null with one line in `error` when the target is not a regular file, is read-only, is a
        symbolic link to nothing, or the temporary file cannot be made. */
    static std::unique_ptr<RenderOutput>
    create (const juce::File& target, double sampleRate, int numChannels, juce::String& error);

    /** Appends the first `numSamples` samples of the first channels of `block`. */
    bool write (const juce::AudioBuffer<float>& block, int numSamples);

    /** Writes the final header and closes the temporary file; false with one line in `error`. */
    bool finish (juce::String& error);

    /** Finishes the file unless finish() has, and renames it over the target; false with one
        line in `error`. */
    bool commit (juce::String& error);

    /** Removes the temporary file unless it was committed. */
    ~RenderOutput();

private:
    RenderOutput (const juce::File& target, const juce::File& temporary);

    juce::File target, temporary;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    int numChannels = 0;
    juce::int64 samplesWritten = 0;
    bool finished = false, committed = false;
};
} // namespace zozavodi
