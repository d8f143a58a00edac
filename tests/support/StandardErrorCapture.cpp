/*
 * Swaps file descriptor 2 for a temporary file and back again, flushing stdio each time so
 * buffered text lands on the right side.
 */
#include "support/StandardErrorCapture.h"

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

StandardErrorCapture::StandardErrorCapture()
{
    std::fflush (stderr);
    const auto fd =
        ::open (file.getFile().getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    saved = ::dup (STDERR_FILENO);
    ::dup2 (fd, STDERR_FILENO);
    ::close (fd);
}

StandardErrorCapture::~StandardErrorCapture()
{
    finish();
}

juce::String StandardErrorCapture::text() const
{
    return file.getFile().loadFileAsString();
}

juce::String StandardErrorCapture::finish()
{
    if (saved >= 0)
    {
        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        // Marks the capture as ended, so a later finish() or the destructor only rereads the file.
        saved = -1;
    }
    return text();
}
