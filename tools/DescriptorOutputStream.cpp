/*
 * Collects written bytes in a 65536-byte buffer and passes them to the descriptor with write when
 * they would overflow it, on flush, before a seek and on destruction, which also closes the
 * descriptor. The first error's text stays in failure, and from then on writes return false.
 */
#include "DescriptorOutputStream.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zozavodi
{
DescriptorOutputStream::DescriptorOutputStream (int fileDescriptor)
    : descriptor (fileDescriptor)
    , buffer (65536)
{
}

DescriptorOutputStream::~DescriptorOutputStream()
{
    flushBuffer();
    ::close (descriptor);
}

// Loops over partial writes and retries ones interrupted by a signal; a write of zero bytes is
// recorded as a failure, so the loop cannot spin.
bool DescriptorOutputStream::writeOut (const char* data, size_t numBytes)
{
    // A write may go through in part; the next one tells why it stopped.
    while (numBytes > 0 && failure.isEmpty())
    {
        const auto written = ::write (descriptor, data, numBytes);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
        {
            failure = written < 0 ? std::strerror (errno) : "the system wrote nothing";
            return false;
        }
        data += written;
        numBytes -= static_cast<size_t> (written);
    }
    return failure.isEmpty();
}

bool DescriptorOutputStream::flushBuffer()
{
    const auto ok = writeOut (buffer.data(), buffered);
    // Cleared even when the write failed, so the lost bytes are never sent again.
    buffered = 0;
    return ok;
}

void DescriptorOutputStream::flush()
{
    flushBuffer();
}

bool DescriptorOutputStream::setPosition (juce::int64 newPosition)
{
    if (newPosition == position)
        return true;
    if (! flushBuffer())
        return false;
    if (::lseek (descriptor, static_cast<off_t> (newPosition), SEEK_SET) < 0)
    {
        if (failure.isEmpty())
            failure = std::strerror (errno);
        return false;
    }
    position = newPosition;
    return true;
}

bool DescriptorOutputStream::write (const void* data, size_t numBytes)
{
    if (failure.isNotEmpty())
        return false;
    const auto* bytes = static_cast<const char*> (data);
    // Example: with 60000 bytes buffered, a 10000-byte write flushes first and is then copied in;
    // one of 65536 bytes or more skips the buffer.
    if (buffered + numBytes > buffer.size() && ! flushBuffer())
        return false;
    if (numBytes >= buffer.size())
    {
        if (! writeOut (bytes, numBytes))
            return false;
    }
    else
    {
        std::memcpy (buffer.data() + buffered, bytes, numBytes);
        buffered += numBytes;
    }
    position += static_cast<juce::int64> (numBytes);
    return true;
}
} // namespace zozavodi
