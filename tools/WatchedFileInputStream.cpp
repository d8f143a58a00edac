/*
 * Wraps a juce::FileInputStream and forwards each call to it. It keeps the first read that returns
 * fewer bytes than asked, with the last seek target and whether the file ended before its size at
 * opening.
 */
#include "WatchedFileInputStream.h"

namespace zozavodi
{
WatchedFileInputStream::WatchedFileInputStream (const juce::File& file)
    : stream (file)
    , sizeWhenOpened (file.getSize())
{
}

void WatchedFileInputStream::watch()
{
    shortRead.reset();
}

int WatchedFileInputStream::read (void* destination, int maxBytes)
{
    const auto from = stream.getPosition();
    const auto got = stream.read (destination, maxBytes);
    if (! shortRead && got < maxBytes)
    {
        // A negative count from a failed read counts as no bytes.
        const auto endedAt = from + juce::jmax (0, got);
        shortRead = ShortRead{seekedTo, endedAt, endedAt < sizeWhenOpened};
    }
    return got;
}

bool WatchedFileInputStream::setPosition (juce::int64 position)
{
    seekedTo = position;
    return stream.setPosition (position);
}
} // namespace zozavodi
