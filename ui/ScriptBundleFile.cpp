/*
 * Creates a new, randomly named file in a folder, writes the bundle into it, flushes it, and reads
 * it back through the same descriptor. The destructor deletes the file. The constructor tries up
 * to maximumNameAttempts names. A name clash moves on to the next number, and any other failure to
 * open leaves both file and text empty. file is set as soon as the open succeeds, so the file is
 * removed even when writing or reading failed and text stayed empty.
 */
#include "ui/ScriptBundleFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace zozavodi
{
namespace
{
    // If every attempt clashes with an existing name, the object ends up without a file, the same
    // as after a failed open.
    constexpr int maximumNameAttempts = 100;

    // Loops because write may accept fewer bytes than asked. EINTR retries, while an error or a
    // zero-byte write returns false instead of looping forever.
    bool writeAll (int fd, const char* data, size_t size)
    {
        while (size > 0)
        {
            const auto count = ::write (fd, data, size);
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return false;
            data += count;
            size -= static_cast<size_t> (count);
        }
        return true;
    }

    // Reads at explicit offsets from 0, so the descriptor's position after writing does not
    // matter. If the file ends early or an error occurs, the result is an empty string.
    juce::String readAllFromStart (int fd, size_t expectedSize)
    {
        juce::MemoryBlock bytes (expectedSize);
        size_t filled = 0;
        while (filled < expectedSize)
        {
            const auto count = ::pread (
                fd, static_cast<char*> (bytes.getData()) + filled, expectedSize - filled, static_cast<off_t> (filled));
            if (count < 0 && errno == EINTR)
                continue;
            if (count <= 0)
                return {};
            filled += static_cast<size_t> (count);
        }
        return juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (filled));
    }
} // namespace

ScriptBundleFile::ScriptBundleFile (
    const juce::File& folder, const juce::String& suffix, const char* data, size_t size, juce::Random& random)
{
    for (int attempt = 0; attempt < maximumNameAttempts; ++attempt)
    {
        // The int is reinterpreted as unsigned so the hex name never has a sign. For example, -1
        // becomes ffffffff.
        const auto number = static_cast<juce::uint32> (random.nextInt());
        const auto candidate = folder.getChildFile (
            "temp_" + juce::String::toHexString (static_cast<juce::int64> (number)) + "." + suffix);

        const int fd = ::open (candidate.getFullPathName().toRawUTF8(),
                               O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                               S_IRUSR | S_IWUSR);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            return;
        }

        file = candidate;
        if (writeAll (fd, data, size) && ::fsync (fd) == 0)
            text = readAllFromStart (fd, size);

        // A failed close can mean a lost write.
        if (::close (fd) != 0)
            text = {};
        return;
    }
}

ScriptBundleFile::~ScriptBundleFile()
{
    if (file != juce::File())
        file.deleteFile();
}
} // namespace zozavodi
