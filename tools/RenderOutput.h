#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <memory>
#include <sys/types.h>

namespace zozavodi
{
class DescriptorOutputStream;

/** The WAV file a render writes, block by block. It goes to a temporary file beside the target
    that only its owner may read and write, and is renamed into place only once complete, with
    the permission bits of the file it replaces. The target must be new or a regular file that
    may be written: a folder, a device, a pipe, a read-only file or a link to nothing at that path
    is never removed or written. Main thread. */
class RenderOutput
{
public:
    /** Null with one line in `error` when the target cannot be looked at (its name is too long),
        is not a regular file, is read-only, is a symbolic link to nothing, or the temporary file
        cannot be made. */
    static std::unique_ptr<RenderOutput>
    create (const juce::File& target, double sampleRate, int numChannels, juce::String& error);

    /** Appends the first `numSamples` samples of the first channels of `block`; false with one
        line in `error`, the system's reason in it. */
    bool write (const juce::AudioBuffer<float>& block, int numSamples, juce::String& error);

    /** Writes the final header and closes the temporary file; false with one line in `error`. */
    bool finish (juce::String& error);

    /** Finishes the file unless finish() has, and renames it over the target; false with one
        line in `error`. */
    bool commit (juce::String& error);

    /** Removes the temporary file unless it was committed. */
    ~RenderOutput();

private:
    RenderOutput (const juce::File& target, const juce::File& temporary, mode_t permissions);

    juce::String failure() const;

    juce::File target, temporary;
    mode_t permissions; // the target's, given to the temporary file just before the rename
    std::unique_ptr<juce::AudioFormatWriter> writer;
    DescriptorOutputStream* stream = nullptr; // owned by the writer
    int numChannels = 0;
    juce::int64 samplesWritten = 0;
    bool finished = false, committed = false;
};
} // namespace zozavodi
