#pragma once

#include <juce_core/juce_core.h>
#include <optional>

namespace zozavodi
{
/** A file read as juce::FileInputStream reads it, watched for a read that comes back short: the
    file ended before the bytes asked for, because it is shorter than its header says or because
    it shrank while it was read (truncated, or overwritten in place). The framework's readers
    take such a read for silence. Main thread. */
class WatchedFileInputStream : public juce::InputStream
{
public:
    explicit WatchedFileInputStream (const juce::File& file);

    bool failedToOpen() const { return stream.failedToOpen(); }
    const juce::Result& getStatus() const { return stream.getStatus(); }

    struct ShortRead
    {
        juce::int64 seekedTo = 0; // where the last seek before it went
        juce::int64 endedAt = 0;  // where the file ended
        bool shrank = false;      // the file was longer when opened
    };

    /** Forgets what was read so far: from now on the first short read is kept. */
    void watch();

    /** The first short read since the last watch() (since opening before any), if any. */
    const std::optional<ShortRead>& firstShortRead() const { return shortRead; }

    juce::int64 getTotalLength() override { return stream.getTotalLength(); }
    bool isExhausted() override { return stream.isExhausted(); }
    int read (void* destination, int maxBytes) override;
    juce::int64 getPosition() override { return stream.getPosition(); }
    bool setPosition (juce::int64 position) override;

private:
    juce::FileInputStream stream;
    juce::int64 sizeWhenOpened = 0;
    juce::int64 seekedTo = 0;
    std::optional<ShortRead> shortRead;
};
} // namespace zozavodi
