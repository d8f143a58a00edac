#include "RenderOutput.h"

#include "DescriptorOutputStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zozavodi
{
namespace
{
    juce::String quoted (const juce::File& file)
    {
        return "\"" + file.getFullPathName() + "\"";
    }

    // The longest name a file may have in `folder`.
    size_t longestNameIn (const juce::File& folder)
    {
        const auto longest = ::pathconf (folder.getFullPathName().toRawUTF8(), _PC_NAME_MAX);
        return longest > 0 ? static_cast<size_t> (longest) : 255;
    }

    // An empty file of our own beside the target, made so that nothing there is ever taken over.
    // Only its owner may read and write it until it is complete. Its name adds 8 bytes to the
    // target's, which is shortened (at a character's start) where the sum would be too long.
    juce::File makeTemporaryBeside (const juce::File& target, int& descriptor, juce::String& reason)
    {
        const auto folder = target.getParentDirectory();
        constexpr size_t addedBytes = 8; // "." before, ".XXXXXX" after
        std::string name (target.getFileName().toRawUTF8());
        const auto longest = longestNameIn (folder);
        if (name.size() + addedBytes > longest)
        {
            auto keep = longest > addedBytes ? longest - addedBytes : 0;
            while (keep > 0 && (static_cast<unsigned char> (name[keep]) & 0xc0u) == 0x80u)
                --keep;
            name.resize (keep);
        }
        const auto pattern = folder.getFullPathName().toStdString() + "/." + name + ".XXXXXX";
        std::vector<char> path (pattern.begin(), pattern.end());
        path.push_back ('\0');
        descriptor = ::mkostemp (path.data(), O_CLOEXEC);
        if (descriptor < 0)
        {
            reason = std::strerror (errno);
            return {};
        }
        return juce::File (juce::String::fromUTF8 (path.data()));
    }

    // What a file created now would get.
    mode_t newFilePermissions()
    {
        const auto mask = ::umask (0);
        ::umask (mask);
        return 0666 & ~mask;
    }
} // namespace

RenderOutput::RenderOutput (const juce::File& targetFile, const juce::File& temporaryFile, mode_t targetPermissions)
    : target (targetFile)
    , temporary (temporaryFile)
    , permissions (targetPermissions)
{
}

RenderOutput::~RenderOutput()
{
    if (! committed)
    {
        writer.reset();
        temporary.deleteFile();
    }
}

std::unique_ptr<RenderOutput>
RenderOutput::create (const juce::File& requested, double sampleRate, int numChannels, juce::String& error)
{
    namespace fs = std::filesystem;
    const fs::path path (requested.getFullPathName().toStdString());

    // A link is followed: the file it names is the one replaced, and keeps its permission bits.
    auto target = requested;
    auto permissions = newFilePermissions();
    std::error_code code;
    const auto status = fs::status (path, code);
    if (status.type() == fs::file_type::not_found && fs::is_symlink (fs::symlink_status (path, code)))
    {
        // Renaming over it would put a file where the link was and lose the link; writing
        // through it would create a file wherever it points. Neither is asked for.
        error = "cannot write " + quoted (requested) + ": it is a symbolic link to \"" +
                juce::String (fs::read_symlink (path, code).string()) + "\", which does not exist";
        return nullptr;
    }
    // Whatever keeps the path from being looked at (a name too long, a folder that may not be
    // searched) is the reason, not what might be there.
    if (code && status.type() != fs::file_type::not_found)
    {
        error = "cannot write " + quoted (requested) + ": " + juce::String (code.message());
        return nullptr;
    }
    if (status.type() != fs::file_type::not_found)
    {
        if (status.type() != fs::file_type::regular)
        {
            error = "cannot write " + quoted (requested) + ": it is there and is not a regular file";
            return nullptr;
        }
        // Replacing it would make it writable. The superuser may write anything, so a file that
        // no one may write counts as read-only too.
        constexpr auto anyWrite = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
        if ((status.permissions() & anyWrite) == fs::perms::none || ::access (path.c_str(), W_OK) != 0)
        {
            error = "cannot write " + quoted (requested) + ": it is there and is read-only";
            return nullptr;
        }
        if (fs::is_symlink (fs::symlink_status (path, code)))
        {
            const auto resolved = fs::canonical (path, code);
            if (code)
            {
                error = "cannot write " + quoted (requested) + ": " + juce::String (code.message());
                return nullptr;
            }
            target = juce::File (juce::String (resolved.string()));
        }
        permissions = static_cast<mode_t> (status.permissions() & fs::perms::all);
    }

    if (! target.getParentDirectory().createDirectory())
    {
        error = "cannot write " + quoted (requested) + ": cannot create its folder";
        return nullptr;
    }

    juce::String reason;
    int descriptor = -1;
    const auto temporary = makeTemporaryBeside (target, descriptor, reason);
    if (temporary == juce::File())
    {
        error = "cannot write " + quoted (requested) + ": cannot make a file beside it (" + reason + ")";
        return nullptr;
    }

    // Written through the descriptor it was made with: nothing else is opened by its name.
    std::unique_ptr<RenderOutput> output (new RenderOutput (target, temporary, permissions));
    auto stream = std::make_unique<DescriptorOutputStream> (descriptor);
    output->writer.reset (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 32, {}, 0));
    if (output->writer == nullptr)
    {
        error = "cannot write " + quoted (requested) + ": the WAV writer refused it";
        return nullptr;
    }
    output->stream = stream.release(); // the writer owns it now
    output->numChannels = numChannels;
    return output;
}

juce::String RenderOutput::failure() const
{
    return "cannot write " + quoted (target) + ": writing failed" +
           (stream->getFailure().isNotEmpty() ? " (" + stream->getFailure() + ")" : juce::String());
}

bool RenderOutput::write (const juce::AudioBuffer<float>& block, int numSamples, juce::String& error)
{
    if (! writer->writeFromFloatArrays (block.getArrayOfReadPointers(), numChannels, numSamples))
    {
        error = failure();
        return false;
    }
    samplesWritten += numSamples;
    return true;
}

bool RenderOutput::finish (juce::String& error)
{
    // Writing the header puts out every sample still held, so a system's refusal shows here.
    const auto flushed = writer->flush() && stream->getFailure().isEmpty();
    if (! flushed)
        error = failure();
    writer.reset(); // writes the final header again and closes the file
    stream = nullptr;
    if (! flushed)
        return false;

    // The writer cannot report a failed final write; a short file shows it.
    const auto dataBytes = samplesWritten * numChannels * static_cast<juce::int64> (sizeof (float));
    if (temporary.getSize() < dataBytes)
    {
        error = "cannot write " + quoted (target) + ": writing failed";
        return false;
    }
    finished = true;
    return true;
}

bool RenderOutput::commit (juce::String& error)
{
    if (! finished && ! finish (error))
        return false;
    if (::chmod (temporary.getFullPathName().toRawUTF8(), permissions) != 0 ||
        std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot write " + quoted (target) + ": " + juce::String (std::strerror (errno));
        return false;
    }
    committed = true;
    return true;
}
} // namespace zozavodi
