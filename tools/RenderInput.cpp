#include "RenderInput.h"

#include "FlacStreamScan.h"
#include "HostParameterView.h"
#include "OggStreamScan.h"
#include "WavHeaderScan.h"

#include <cmath>
#include <cstring>
#include <filesystem>

namespace zozavodi
{
namespace
{
    juce::File fileFromArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    juce::String rateText (double rate)
    {
        return rate == std::floor (rate) && std::abs (rate) < 1.0e15 ? juce::String (static_cast<juce::int64> (rate))
                                                                     : formatNumber (rate);
    }

    bool isWav (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "WAV file";
    }

    bool isAiff (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "AIFF file";
    }

    // Formats that store samples uncompressed, whose headers can be checked against the file size.
    bool isUncompressed (const juce::AudioFormatReader& reader)
    {
        return isWav (reader) || isAiff (reader);
    }

    bool isFlac (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "FLAC file";
    }

    bool isOggVorbis (const juce::AudioFormatReader& reader)
    {
        return reader.getFormatName() == "Ogg-Vorbis file";
    }

    // The framework's WAV reader turns down 64-bit floating-point samples; such a file is named
    // for what it is rather than called not audio.
    bool isFloat64Wav (const juce::File& file)
    {
        const auto header = WavHeaderScan::of (file);
        return header.isWave && header.formatTag == WavHeaderScan::ieeeFloatFormat && header.bitsPerSample == 64;
    }

    // A FLAC or Ogg file cut before its readers know its rate is none they take; what it
    // begins with says what it was. Empty for anything else.
    juce::String formatCutInItsHeaders (const juce::File& file)
    {
        char magic[4] = {};
        if (juce::FileInputStream in (file); in.failedToOpen() || in.read (magic, 4) != 4)
            return {};
        // "fLaC", the stream information's block header and its 34 bytes.
        constexpr juce::int64 flacHeaderBytes = 4 + 4 + 34;
        if (std::memcmp (magic, "fLaC", 4) == 0 && file.getSize() < flacHeaderBytes)
            return "FLAC";
        if (std::memcmp (magic, "OggS", 4) == 0)
            if (const auto scan = OggStreamScan::of (file); ! scan.endsWithStreamEnd || scan.endsInsidePage)
                return "Ogg";
        return {};
    }

    juce::String formatNames (const juce::AudioFormatManager& formats)
    {
        juce::StringArray names;
        for (int i = 0; i < formats.getNumKnownFormats(); ++i)
            names.add (formats.getKnownFormat (i)->getFormatName().upToLastOccurrenceOf (" file", false, false));
        return names.joinIntoString (", ");
    }

    // The framework's WAV and AIFF readers take the 16-bit channel count as signed and widen it,
    // so 65535 comes out as 4294967295; its low 16 bits are the header's number.
    juce::int64 headerChannels (const juce::AudioFormatReader& reader)
    {
        return isUncompressed (reader) ? static_cast<juce::int64> (reader.numChannels & 0xffffu)
                                       : static_cast<juce::int64> (reader.numChannels);
    }

    // The same for the AIFF frame count, 32 bits unsigned: 0xffffffff comes out as -1.
    juce::int64 headerLength (const juce::AudioFormatReader& reader)
    {
        return isAiff (reader) ? static_cast<juce::int64> (static_cast<juce::uint32> (reader.lengthInSamples))
                               : reader.lengthInSamples;
    }
} // namespace

std::unique_ptr<RenderInput> RenderInput::open (const RenderOptions& options, juce::String& error)
{
    std::unique_ptr<RenderInput> input (new RenderInput());

    if (options.inputPath.isEmpty())
    {
        input->sampleRate = options.sampleRate > 0.0 ? options.sampleRate : RenderOptions::defaultSampleRate;
        const auto seconds = options.seconds > 0.0 ? options.seconds : RenderOptions::defaultSeconds;
        input->length = std::llround (seconds * input->sampleRate);
        if (input->length < 1)
        {
            error = "--seconds " + formatNumber (seconds) + " gives no samples at " + rateText (input->sampleRate) +
                    " Hz; a render needs at least one";
            return nullptr;
        }
        input->voiceGain = VoiceGenerator::gainForPeak (input->sampleRate, input->length, 0.5f);
        input->voice = std::make_unique<VoiceGenerator> (input->sampleRate);
        input->description = "the built-in voice-like signal (mono, " + formatNumber (seconds) + " s)";
        return input;
    }

    const auto quoted = "\"" + options.inputPath + "\"";
    const auto file = fileFromArgument (options.inputPath);
    std::error_code code;
    const auto status = std::filesystem::status (file.getFullPathName().toStdString(), code);
    if (status.type() == std::filesystem::file_type::not_found)
    {
        error = "cannot read " + quoted + ": no such file";
        return nullptr;
    }
    // A pipe or a device would block or never end.
    if (code || status.type() != std::filesystem::file_type::regular)
    {
        error = "cannot read " + quoted + ": it is not a regular file";
        return nullptr;
    }
    auto stream = std::make_unique<WatchedFileInputStream> (file);
    if (stream->failedToOpen())
    {
        error = "cannot read " + quoted + ": " + stream->getStatus().getErrorMessage();
        return nullptr;
    }

    // Every format is asked in turn, so the content decides, whatever the file's name says.
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    input->stream = stream.get();
    input->reader.reset (formats.createReaderFor (std::move (stream)));
    if (input->reader == nullptr)
    {
        if (isFloat64Wav (file))
            error = "cannot read " + quoted +
                    ": it is a WAV file of 64-bit floating-point samples, which this tool does not read (it reads "
                    "32-bit floating-point and 8- to 32-bit integer WAV)";
        else if (const auto format = formatCutInItsHeaders (file); format.isNotEmpty())
            error = "cannot read " + quoted + ": it ends inside its " + format + " headers (it was cut short)";
        else
            error = "cannot read " + quoted + ": not an audio file in a format this tool reads (" +
                    formatNames (formats) + ")";
        return nullptr;
    }

    const auto& reader = *input->reader;
    const auto channels = headerChannels (reader);
    if (channels < 1 || channels > 2)
    {
        error = "cannot use " + quoted + ": it has " + juce::String (channels) +
                " channels; the plug-in takes mono or stereo";
        return nullptr;
    }
    if (! (reader.sampleRate >= RenderOptions::minSampleRate && reader.sampleRate <= RenderOptions::maxSampleRate))
    {
        error = "cannot use " + quoted + ": its rate of " + rateText (reader.sampleRate) + " Hz is not from " +
                rateText (RenderOptions::minSampleRate) + " to " + rateText (RenderOptions::maxSampleRate) + " Hz";
        return nullptr;
    }
    if (options.sampleRate > 0.0 && options.sampleRate != reader.sampleRate)
    {
        error = "--sample-rate " + formatNumber (options.sampleRate) + " differs from the " +
                formatNumber (reader.sampleRate) + " Hz of " + quoted + "; the render does not resample";
        return nullptr;
    }

    // In 64 bits: a damaged header may claim anything.
    auto length = headerLength (reader);
    juce::String lengthNote; // how the length was found where the header does not give it
    if (isWav (reader))
    {
        // Written to a pipe, the encoder could not go back to fill in the sizes: the samples run
        // to the end of the file, as other audio tools read it. RF64 keeps its sizes elsewhere.
        const auto header = WavHeaderScan::of (file);
        const auto bytesPerFrame = channels * static_cast<juce::int64> (reader.bitsPerSample) / 8;
        if (header.isWave && ! header.isRf64 && header.dataStart >= 0 &&
            header.declaredDataBytes == WavHeaderScan::unsetSize && bytesPerFrame > 0)
        {
            length = juce::jmax<juce::int64> (0, file.getSize() - header.dataStart) / bytesPerFrame;
            lengthNote = "its header leaves the length unset: read to its end";
        }
    }
    if (length < 0 || static_cast<double> (length) / reader.sampleRate > RenderOptions::maxSeconds)
    {
        error = "cannot use " + quoted + ": its header claims " + juce::String (length) + " samples, longer than the " +
                formatNumber (RenderOptions::maxSeconds) + " s a render may be";
        return nullptr;
    }

    // A compressed file cut short decodes to its last whole frame or page, and the framework's
    // readers give zeros for the rest: what the file holds is found before a render begins.
    if (isFlac (reader))
    {
        const auto scan = FlacStreamScan::of (file);
        if (! scan.opened)
        {
            error = "cannot read " + quoted + ": it does not decode as FLAC";
            return nullptr;
        }
        // With no total in the header, the framework's reader has counted the frames.
        if (scan.headerSamples == 0)
            lengthNote = "its header gives no length: read to its end";
        else if (scan.frameSamples < scan.headerSamples)
        {
            error = "cannot read " + quoted + ": it ends after " + juce::String (scan.frameSamples) + " of the " +
                    juce::String (scan.headerSamples) + " samples its header promised";
            return nullptr;
        }
    }
    if (isOggVorbis (reader))
    {
        const auto scan = OggStreamScan::of (file);
        if (scan.opened && (! scan.endsWithStreamEnd || scan.endsInsidePage))
        {
            error = "cannot read " + quoted + ": it ends after " + juce::String (length) +
                    " samples, before the end of its Ogg stream (it was cut short)";
            return nullptr;
        }
    }

    // The reader finds no samples where its walk through the chunks did not reach the audio
    // (data before the format, a chunk that runs past the end or off the even bytes) or where
    // a frame takes no bytes: nothing to render, whatever else the header says.
    if (length == 0 || reader.bitsPerSample == 0)
    {
        error = "cannot use " + quoted + ": no audio found in it" +
                (reader.bitsPerSample == 0 ? juce::String (" (its header gives 0 bits per sample)") : juce::String());
        return nullptr;
    }
    const auto bytesPerSample = static_cast<juce::int64> ((reader.bitsPerSample + 7) / 8);
    if (isUncompressed (reader) && length * channels * bytesPerSample > file.getSize())
    {
        error = "cannot use " + quoted + ": its header claims " + juce::String (length) + " samples, more than its " +
                juce::String (file.getSize()) + " bytes hold";
        return nullptr;
    }

    input->quotedName = quoted;
    input->numChannels = static_cast<int> (channels);
    input->length = length;
    input->sampleRate = reader.sampleRate;
    input->description = quoted + " (" + juce::String (input->numChannels) + " ch, " +
                         formatNumber (static_cast<double> (length) / reader.sampleRate) + " s" +
                         (lengthNote.isNotEmpty() ? "; " + lengthNote : juce::String()) + ")";
    return input;
}

bool RenderInput::read (juce::AudioBuffer<float>& block, int numSamples, juce::String& error)
{
    if (voice != nullptr)
    {
        auto* out = block.getWritePointer (0);
        voice->generate (out, numSamples);
        juce::FloatVectorOperations::multiply (out, voiceGain, numSamples);
        position += numSamples;
        return true;
    }

    // Only the input's own channels: the rest of the block is the plug-in's output only.
    juce::AudioBuffer<float> channels (block.getArrayOfWritePointers(), numChannels, numSamples);
    stream->watch();
    const auto decoded = reader->read (&channels, 0, numSamples, position, true, true);

    // Uncompressed samples are asked for exactly, so any short read lost some. A decoder reads
    // ahead past the end as a matter of course, so for it only a file that shrank counts (and
    // explains a decoding error that follows).
    const auto& shortRead = stream->firstShortRead();
    const auto uncompressed = isUncompressed (*reader);
    if (shortRead && (shortRead->shrank || uncompressed))
    {
        auto samplesRead = position;
        // The reader seeks to the block's first sample and reads on from there.
        if (uncompressed)
        {
            const auto bytesPerFrame =
                juce::jmax<juce::int64> (1, static_cast<juce::int64> (numChannels) * reader->bitsPerSample / 8);
            samplesRead +=
                juce::jlimit<juce::int64> (0, numSamples, (shortRead->endedAt - shortRead->seekedTo) / bytesPerFrame);
        }
        error = "cannot read " + quotedName + ": " +
                (shortRead->shrank ? "it shrank during the render, and ended after " : "it ends after ") +
                juce::String (samplesRead) + " of the " + juce::String (length) + " samples its header promised";
        return false;
    }
    if (! decoded)
    {
        error = "cannot read " + quotedName + ": the audio data is damaged";
        return false;
    }
    position += numSamples;
    return true;
}
} // namespace zozavodi
