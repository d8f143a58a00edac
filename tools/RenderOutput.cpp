#include "RenderOutput.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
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

    // An empty file of our own beside the target, made so that nothing there is ever taken over,
    // with the permission bits the renamed file is to have.
    juce::File makeTemporaryBeside (const juce::File& target, mode_t permissions, juce::String& reason)
    {
        const auto pattern =
            target.getParentDirectory().getChildFile ("." + target.getFileName() + ".XXXXXX").getFullPathName();
        std::vector<char> path (pattern.toRawUTF8(), pattern.toRawUTF8() + pattern.getNumBytesAsUTF8() + 1);
        const auto descriptor = ::mkstemp (path.data());
        if (descriptor < 0)
        {
            reason = std::strerror (errno);
            return {};
        }
        ::fchmod (descriptor, permissions);
        ::close (descriptor);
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

RenderOutput::RenderOutput (const juce::File& targetFile, const juce::File& temporaryFile)
    : target (targetFile)
    , temporary (temporaryFile)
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
    if (status.type() != fs::file_type::not_found)
    {
        if (code || status.type() != fs::file_type::regular)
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
    const auto temporary = makeTemporaryBeside (target, permissions, reason);
    if (temporary == juce::File())
    {
        error = "cannot write " + quoted (requested) + ": cannot make a file beside it (" + reason + ")";
        return nullptr;
    }

    std::unique_ptr<RenderOutput> output (new RenderOutput (target, temporary));
    auto stream = std::make_unique<juce::FileOutputStream> (temporary);
    if (stream->openedOk())
        output->writer.reset (juce::WavAudioFormat().createWriterFor (
            stream.get(), sampleRate, static_cast<unsigned int> (numChannels), 32, {}, 0));
    if (output->writer == nullptr)
    {
        error = "cannot write " + quoted (requested);
        return nullptr;
    }
    stream.release(); // the writer owns it now
    output->numChannels = numChannels;
    return output;
}

bool RenderOutput::write (const juce::AudioBuffer<float>& block, int numSamples)
{
    if (! writer->writeFromFloatArrays (block.getArrayOfReadPointers(), numChannels, numSamples))
        return false;
    samplesWritten += numSamples;
    return true;
}

bool RenderOutput::finish (juce::String& error)
{
    const auto flushed = writer->flush();
    writer.reset(); // writes the final header and closes the file

    // The writer cannot report a failed final write; a short file shows it.
    const auto dataBytes = samplesWritten * numChannels * static_cast<juce::int64> (sizeof (float));
    if (! flushed || temporary.getSize() < dataBytes)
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
    if (std::rename (temporary.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
    {
        error = "cannot write " + quoted (target) + ": " + juce::String (std::strerror (errno));
        return false;
    }
    committed = true;
    return true;
}
} // namespace zozavodi
