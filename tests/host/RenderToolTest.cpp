// The command-line render tool: its pure parts, its one-line errors, and a render through the
// built bundle. The tool's library is linked only when the tools are built.
#if DODARIR_HOSTING_TOOLS

#include "core/ParameterIds.h"
#include "support/PluginHost.h"
#include "tools/AutomationLane.h"
#include "tools/BenchCell.h"
#include "tools/BenchScenario.h"
#include "tools/HostParameterView.h"
#include "tools/RenderCommand.h"
#include "tools/RenderHost.h"
#include "tools/RenderInput.h"
#include "tools/RenderOptions.h"
#include "tools/RenderOutput.h"
#include "tools/StopSignals.h"
#include "tools/TestSignals.h"
#include "tools/WavHeaderScan.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <poll.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

// posix_spawn is handed this array as the child's environment, so the tool sees the same variables
// as the test process.
extern char** environ;

using namespace zozavodi;

namespace
{
// Splits a command line as a shell would, with double quotes around paths that hold spaces.
juce::StringArray split (const juce::String& commandLine)
{
    // fromTokens breaks at spaces but keeps a double-quoted run as one token, quotes included, and
    // the loop strips them. For example, `--in "a b.wav" --out x.wav` gives four arguments, the
    // second being `a b.wav`.
    auto arguments = juce::StringArray::fromTokens (commandLine, " ", "\"");
    for (auto& argument : arguments)
        argument = argument.unquoted();
    return arguments;
}

// A new folder of its own: the tests run in parallel processes, which may start in one millisecond.
juce::File scratchFolder()
{
    // mkdtemp replaces the trailing XXXXXX with characters of its own and creates the folder in
    // the same call. Two processes that start together therefore never share a folder, which a
    // name built from the time could not promise.
    const auto pattern = juce::File::getSpecialLocation (juce::File::tempDirectory)
                             .getChildFile ("dodarir-render-test-XXXXXX")
                             .getFullPathName()
                             .toStdString();
    // mkdtemp rewrites its argument in place, so the pattern is copied into a writable buffer and
    // given the terminating null that the call expects.
    std::vector<char> path (pattern.begin(), pattern.end());
    path.push_back ('\0');
    // ADD_FAILURE marks the test failed without returning, so a File is still built from the
    // buffer and returned to the caller.
    if (::mkdtemp (path.data()) == nullptr)
        ADD_FAILURE() << "cannot make a folder like " << pattern;
    return juce::File (juce::String::fromUTF8 (path.data()));
}

// The audio is written as 32-bit WAV through the framework's writer. The ASSERTs return only from
// this void function, so a failure marks the test failed and leaves the file unwritten or partial.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    // The writer is given the stream's raw pointer and owns it once it is made. If it is not made,
    // the unique_ptr still deletes the stream when the function returns.
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The stream is released only after the writer exists, so exactly one of them deletes it.
    stream.release();
    // The writer is destroyed when the function returns, and the file is complete only after that;
    // until then its header need not give the final sizes.
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// Chunked files built byte by byte, so that a header can say anything.
struct Chunk
{
    // Exactly four bytes are written from here, so the id must hold at least four characters.
    const char* id;
    // This is written into the chunk header as it stands, whatever the payload's length. That lets
    // a header claim more or fewer bytes than follow it.
    juce::uint32 declaredSize;
    // These are the bytes actually written after the chunk header.
    juce::MemoryBlock payload;
    // When false, an odd payload is followed straight by the next chunk's id, which then starts at
    // an odd offset.
    bool padded = true; // an odd payload is followed by the pad byte RIFF and AIFF expect
};

// The second argument asks for the block to be cleared, so every byte is zero.
juce::MemoryBlock zeros (size_t bytes)
{
    return juce::MemoryBlock (bytes, true);
}

// Builds the 16-byte body of a WAV fmt chunk: format tag, channels, rate, bytes per second, bytes
// per frame and bits. For example, format 1 with 2 channels, 48000 Hz and 16 bits gives 192000
// bytes per second and 4 bytes per frame.
juce::MemoryBlock
littleEndianFormat (juce::uint16 format, juce::uint16 channels, juce::uint32 sampleRate, juce::uint16 bits)
{
    juce::MemoryOutputStream out;
    // MemoryOutputStream writes shorts and ints little-endian, as RIFF requires. The casts only
    // reinterpret the unsigned values in the field widths.
    out.writeShort (static_cast<short> (format));
    out.writeShort (static_cast<short> (channels));
    out.writeInt (static_cast<int> (sampleRate));
    // The bytes per second and bytes per frame are derived from the other fields, so a header that
    // lies about channels lies about these consistently.
    out.writeInt (static_cast<int> (sampleRate * channels * bits / 8));
    out.writeShort (static_cast<short> (channels * bits / 8));
    out.writeShort (static_cast<short> (bits));
    return out.getMemoryBlock();
}

// Format tag 1 is integer PCM, at 48 kHz. With the defaults the frame is 2 bytes: mono, 16-bit.
juce::MemoryBlock pcmFormat (juce::uint16 channels = 1, juce::uint16 bits = 16)
{
    return littleEndianFormat (1, channels, 48000, bits);
}

// Assembles a RIFF WAVE file from the chunks in the order given. Tests can therefore put data
// before fmt, add empty or oversized chunks, or leave padding out.
void writeRiffWav (const juce::File& file, const std::vector<Chunk>& chunks)
{
    juce::MemoryOutputStream body;
    body.write ("WAVE", 4);
    for (const auto& chunk : chunks)
    {
        body.write (chunk.id, 4);
        // The declared size, not the payload's, goes into the header.
        body.writeInt (static_cast<int> (chunk.declaredSize));
        body << chunk.payload;
        // The pad byte follows the payload but is not counted in the chunk's declared size.
        if (chunk.padded && chunk.payload.getSize() % 2 == 1)
            body.writeByte (0);
    }
    juce::MemoryOutputStream out;
    out.write ("RIFF", 4);
    // The RIFF size is the true length of everything after it, "WAVE" included, whatever the
    // chunks declare. A lone 16-byte fmt chunk gives 4 + 8 + 16 = 28.
    out.writeInt (static_cast<int> (body.getDataSize()));
    out << body.getMemoryBlock();
    // The whole file is replaced, so an earlier case's longer file leaves no tail behind.
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

/** A mono 16-bit PCM WAV file whose data chunk claims what it likes, with `actualDataBytes` of
    silence and no pad byte. */
void writeRawWav (const juce::File& file, juce::uint32 sampleRate, juce::uint32 claimedDataBytes, int actualDataBytes)
{
    // The data chunk is never padded, and its declared size is independent of its contents. With
    // 440 claimed and 400 written, the header promises 220 mono 16-bit samples and the file holds
    // 200.
    writeRiffWav (file,
                  {{"fmt ", 16, littleEndianFormat (1, 1, sampleRate, 16)},
                   {"data", claimedDataBytes, zeros (static_cast<size_t> (actualDataBytes)), false}});
}

/** An AIFF file of big-endian 16-bit PCM at 48 kHz whose COMM chunk says what it is given, with
    `dataBytes` of silence in its SSND chunk; AIFF-C, uncompressed, when `aiffC` says so. */
void writeAiff (const juce::File& file,
                juce::uint16 channels,
                juce::uint32 frames,
                juce::uint16 bits,
                int dataBytes,
                bool aiffC = false)
{
    juce::MemoryOutputStream body;
    // The FVER chunk belongs only to AIFF-C and is written before COMM.
    body.write (aiffC ? "AIFC" : "AIFF", 4);
    if (aiffC)
    {
        body.write ("FVER", 4);
        body.writeIntBigEndian (4);
        body.writeIntBigEndian (static_cast<int> (0xa2805140u)); // the one version of AIFF-C
    }
    const char compressionName[] = "\x0eNot compressed"; // a Pascal string, padded to even
    body.write ("COMM", 4);
    // A plain COMM body is 18 bytes: 2 for channels, 4 for frames, 2 for bits and 10 for the rate.
    // AIFF-C adds a 4-byte compression type and the 16-byte name, giving 38.
    body.writeIntBigEndian (aiffC ? 18 + 4 + 16 : 18);
    body.writeShortBigEndian (static_cast<short> (channels));
    // The frame count is written as given, with nothing tying it to dataBytes. A header can
    // therefore claim 4294967295 frames over 200 bytes.
    body.writeIntBigEndian (static_cast<int> (frames));
    body.writeShortBigEndian (static_cast<short> (bits));
    // 48000 as an 80-bit extended float: exponent 16383 + 15, mantissa 48000 << 48.
    const juce::uint8 rate[10] = {0x40, 0x0e, 0xbb, 0x80, 0, 0, 0, 0, 0, 0};
    body.write (rate, sizeof (rate));
    if (aiffC)
    {
        body.write ("NONE", 4);
        // The array is 16 bytes including its terminating null, and all of them are written.
        body.write (compressionName, 16);
    }
    body.write ("SSND", 4);
    // The SSND size counts the 8 bytes of offset and block size that come before the samples.
    body.writeIntBigEndian (8 + dataBytes);
    body.writeIntBigEndian (0); // offset
    body.writeIntBigEndian (0); // block size
    // The silence is sized only by dataBytes; channels, frames and bits play no part. For 2000
    // mono 16-bit frames, callers pass 4000.
    body.writeRepeatedByte (0, static_cast<size_t> (dataBytes));
    juce::MemoryOutputStream out;
    out.write ("FORM", 4);
    // The FORM size counts every byte after this field, the form type included. It is big-endian,
    // as all AIFF integers are.
    out.writeIntBigEndian (static_cast<int> (body.getDataSize()));
    out << body.getMemoryBlock();
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

// Parses and runs a command line as the tool would, with its notes dropped. A refused command line
// gives 2 and the parser's error; otherwise the result is RenderCommand::run's, which the tests
// expect to be 0 on success and 1 on a refused or failed render.
std::pair<int, juce::String> render (const juce::String& arguments)
{
    juce::String error;
    const auto options = RenderOptions::parse (split (arguments), error);
    if (! options)
        return {2, error};
    const auto result = RenderCommand::run (*options, error, [] (const juce::String&) {});
    return {result, error};
}
} // namespace

TEST (RenderOptions, ParsesAFullCommandLine)
{
    juce::String error;
    // Every option is given once, except --set and --automate, which may repeat for different ids.
    const auto options = RenderOptions::parse (
        split ("--in voice.wav --out out/x.wav --set OutputChannelConfig=Stereo --set MasterGain=-6 "
               "--automate Panner3D_X=-2:2 --automate Panner3D_Y=-1.5:-0.5 --sample-rate 96000 --block-size 128 "
               "--plugin my.vst3"),
        error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->inputPath, "voice.wav");
    EXPECT_EQ (options->outputPath, "out/x.wav");
    EXPECT_EQ (options->pluginPath, "my.vst3");
    EXPECT_EQ (options->sampleRate, 96000.0);
    EXPECT_EQ (options->blockSize, 128);
    // Two --set options give two settings and two --automate options give two ramps, each list
    // kept in the order given and apart from the other.
    ASSERT_EQ (options->settings.size(), 2u);
    EXPECT_EQ (options->settings[0].id, "OutputChannelConfig");
    EXPECT_EQ (options->settings[0].value, "Stereo");
    EXPECT_EQ (options->settings[1].value, "-6");
    ASSERT_EQ (options->ramps.size(), 2u);
    EXPECT_EQ (options->ramps[1].id, "Panner3D_Y");
    // The FROM and TO values stay text, split at the colon. They are resolved only later, against
    // the loaded plug-in's parameters.
    EXPECT_EQ (options->ramps[1].from, "-1.5");
    EXPECT_EQ (options->ramps[1].to, "-0.5");
}

TEST (RenderOptions, RejectsFaultyCommandLinesWithOneLine)
{
    struct Case
    {
        const char* commandLine;
        const char* errorPart;
    };
    // Each case pairs a command line with a part of its error. --out is the one required option.
    // An id given twice, even once by --set and once by --automate, is refused. Numbers must be
    // finite and decimal: hexadecimal, nan and inf are refused, as is a rate with a fraction, a
    // block size of 0, 12.5 or 100000, and a negative length.
    const Case cases[] = {
        {"--in a.wav", "--out FILE is required"},
        {"--out x.wav --frobnicate", "unknown option \"--frobnicate\""},
        {"--out", "--out needs a value"},
        {"--out x.wav --set Panner3D_X", "is not ID=VALUE"},
        {"--out x.wav --set =3", "is not ID=VALUE"},
        {"--out x.wav --set Panner3D_X=", "is not ID=VALUE"},
        {"--out x.wav --automate Panner3D_X=1", "is not ID=FROM:TO"},
        {"--out x.wav --automate Panner3D_X=1:2:3", "is not ID=FROM:TO"},
        {"--out x.wav --set Panner3D_X=1 --automate Panner3D_X=0:1", "given more than once"},
        {"--out x.wav --set Width=1 --set Width=2", "given more than once"},
        {"--out x.wav --sample-rate fast", "--sample-rate \"fast\""},
        {"--out x.wav --sample-rate 0", "--sample-rate \"0\""},
        {"--out x.wav --block-size 0", "--block-size \"0\""},
        {"--out x.wav --block-size 12.5", "--block-size \"12.5\""},
        {"--out x.wav --block-size 100000", "--block-size \"100000\""},
        {"--out x.wav --seconds -1", "--seconds \"-1\""},
        // The header holds whole hertz, and numbers are decimal.
        {"--out x.wav --sample-rate 44100.5", "--sample-rate \"44100.5\" is not a whole number of hertz"},
        {"--out x.wav --sample-rate nan", "--sample-rate \"nan\""},
        {"--out x.wav --sample-rate 0xac44", "--sample-rate \"0xac44\""},
        {"--out x.wav --seconds 0x10", "--seconds \"0x10\""},
        {"--out x.wav --seconds inf", "--seconds \"inf\""},
        {"--out x.wav --block-size 0x100", "--block-size \"0x100\""},
        {"--out x.wav --in a.wav --seconds 2", "--seconds sets the length of the built-in signal"},
        // A name that can only be a folder's, whether or not the folder is there.
        {"--out renders/", "--out \"renders/\" names a folder; give the name of the file to write"},
        {"--out renders/.", "--out \"renders/.\" names a folder"},
        {"--out ..", "--out \"..\" names a folder"},
    };

    // Every case must be refused, with its fragment present and not a single newline anywhere in
    // the message.
    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (RenderOptions::parse (split (c.commandLine), error).has_value()) << c.commandLine;
        EXPECT_TRUE (error.contains (c.errorPart)) << c.commandLine << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
    }

    juce::String error;
    // --help alone parses, with no --out, although every other command line without --out is
    // refused.
    const auto help = RenderOptions::parse (split ("--help"), error);
    ASSERT_TRUE (help.has_value());
    EXPECT_TRUE (help->showHelp);
}

// Numbers are read whole, as NumberText reads them: a decimal comma, as a user of a comma locale
// types it, is the point there as in the plug-in's typed values.
TEST (RenderOptions, ReadsADecimalCommaAsThePoint)
{
    juce::String error;
    // "1,5" reads as 1.5, and "44100,0" as 44100, which is whole and so accepted as a rate.
    const auto options = RenderOptions::parse (split ("--out x.wav --seconds 1,5 --sample-rate 44100,0"), error);
    ASSERT_TRUE (options.has_value()) << error;
    EXPECT_EQ (options->seconds, 1.5);
    EXPECT_EQ (options->sampleRate, 44100.0);

    // A comma grouping thousands before a point is not read as either; the whole value is quoted
    // in the refusal.
    EXPECT_FALSE (RenderOptions::parse (split ("--out x.wav --seconds 1,000.5"), error).has_value());
    EXPECT_TRUE (error.contains ("--seconds \"1,000.5\"")) << error;
}

// The plug-in's kinds of parameter, as the framework's classes convert them: the same calls the
// VST3 wrapper makes for a host.
TEST (HostParameterView, ResolvesOwnUnitsAndChoiceNamesAndRejectsTheRest)
{
    // Normalised value = (v + 3) / 6, so -1.5 gives 0.25 and 3 gives 1.
    juce::AudioParameterFloat position ({"X", 1}, "X", -3.0f, 3.0f, 0.0f);
    // On the range -20 to 12, -4 gives (-4 + 20) / 32 = 0.5. Refusals quote the range, not the
    // "dB" display text.
    juce::AudioParameterFloat gain ({"Gain", 1},
                                    "Gain",
                                    juce::NormalisableRange<float> (-20.0f, 12.0f),
                                    0.0f,
                                    juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                        [] (float value, int) { return juce::String (value, 1) + "dB"; }));
    // Radians, shown as degrees: its display says nothing of its own range.
    constexpr auto pi = juce::MathConstants<float>::pi;
    // Text is resolved against the range in radians, not against what the display shows. So "90"
    // is refused as out of range, and -3.1415 gives (-3.1415 + pi) / (2 pi), about 0.0000147.
    juce::AudioParameterFloat angle ({"Yaw", 1},
                                     "Yaw",
                                     juce::NormalisableRange<float> (-pi, pi),
                                     0.0f,
                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                         [] (float value, int)
                                         { return juce::String (juce::roundToInt (value * 180.0f / pi)); }));
    // Integer steps over 1 to 7, so 4 gives (4 - 1) / 6 = 0.5.
    juce::AudioParameterInt order ({"Order", 1}, "Order", 1, 7, 7);
    // The three names map to 0, 0.5 and 1 by index. Matching ignores case, since "binaural(zud)"
    // resolves.
    juce::AudioParameterChoice output ({"Output", 1}, "Output", {"Mono", "Stereo", "Binaural(ZUD)"}, 2);
    // Resolved by the names Off and On, ignoring case. Anything else is refused with both names
    // listed.
    juce::AudioParameterBool link ({"Link", 1}, "Link", false);

    struct Case
    {
        // The case holds a reference to one of the parameters above, so the array must not outlive
        // them.
        juce::AudioProcessorParameter& parameter;
        const char* text;
        // The expected normalised value, or nullopt when resolution must fail with errorPart in
        // its error.
        std::optional<float> normalised;
        const char* errorPart;
    };
    const Case cases[] = {
        {position, "0", 0.5f, ""},
        {position, "-3", 0.0f, ""},
        {position, "3", 1.0f, ""},
        {position, "-1.5", 0.25f, ""},
        {position, "-1,5", 0.25f, ""},
        {position, "3.5", std::nullopt, "X: 3.5 is out of range (-3 to 3)"},
        {position, "-4", std::nullopt, "out of range (-3 to 3)"},
        {position, "left", std::nullopt, "X: \"left\" is not a number"},
        {gain, "-20", 0.0f, ""},
        {gain, "12", 1.0f, ""},
        {gain, "-4", 0.5f, ""},
        {gain, "13", std::nullopt, "out of range (-20 to 12)"},
        {angle, "0", 0.5f, ""},
        {angle, "3.14159265", 1.0f, ""},
        {angle, "-3.1415", 0.0000147f, ""},
        {angle, "90", std::nullopt, "Yaw: 90 is out of range (-3.14159 to 3.14159)"},
        {order, "1", 0.0f, ""},
        {order, "7", 1.0f, ""},
        {order, "4", 0.5f, ""},
        {order, "0", std::nullopt, "out of range (1 to 7)"},
        {order, "8", std::nullopt, "out of range (1 to 7)"},
        {output, "Stereo", 0.5f, ""},
        {output, "binaural(zud)", 1.0f, ""},
        {output, "Quad", std::nullopt, "Output: \"Quad\" is not one of Mono, Stereo, Binaural(ZUD)"},
        {link, "On", 1.0f, ""},
        {link, "off", 0.0f, ""},
        {link, "maybe", std::nullopt, "is not one of Off, On"},
    };

    for (const auto& c : cases)
    {
        // The view takes the name that errors begin with, here the parameter's own name cut to 64
        // characters, as in "X: 3.5 is out of range".
        const auto view = HostParameterView::of (c.parameter.getName (64), c.parameter);
        const auto resolution = view.resolve (c.text);
        if (c.normalised)
        {
            ASSERT_TRUE (resolution.normalised.has_value()) << c.text << ": " << resolution.error;
            // The 1e-5 tolerance covers float rounding of values such as 0.0000147.
            EXPECT_NEAR (*resolution.normalised, *c.normalised, 1.0e-5f) << c.parameter.getName (64) << " " << c.text;
        }
        else
        {
            EXPECT_FALSE (resolution.normalised.has_value()) << c.parameter.getName (64) << " " << c.text;
            EXPECT_TRUE (resolution.error.contains (c.errorPart)) << resolution.error;
        }
    }
}

// Through the VST3 wrapper a host sees less: no ranges, only the steps of the discrete parameters.
TEST (HostParameterView, ResolvesTheBundlesParametersAsAHostSeesThem)
{
    juce::String error;
    // The built bundle is loaded at 48 kHz with blocks of 512, the same way the render command
    // loads it.
    auto host = RenderHost::load (PluginHost::bundlePath(), 48000.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    struct Case
    {
        const char* id;
        const char* text;
        std::optional<float> normalised;
        const char* errorPart;
    };
    // The expected values follow (v - min) / (max - min) on the ranges that the refusals quote.
    // Yaw pi/2 on -pi to pi gives 0.75, and roll -0.5 gives 0.5 - 0.25 / pi. Choices and switches
    // are named, as with the framework's own classes above.
    const Case cases[] = {
        {ParameterIds::masterGain, "-4", 0.5f, ""},
        {ParameterIds::masterGain, "12.5", std::nullopt, "MasterGain: 12.5 is out of range (-20 to 12)"},
        {ParameterIds::y, "-3", 0.0f, ""},
        {ParameterIds::yaw, "-3.14159265", 0.0f, ""},
        // Radians, though the plug-in reads typed degrees.
        {ParameterIds::yaw, "1.57079633", 0.75f, ""},
        {ParameterIds::roll, "-0.5", 0.5f - 0.25f / juce::MathConstants<float>::pi, ""},
        {ParameterIds::yaw, "180", std::nullopt, "out of range (-3.14159 to 3.14159)"},
        {ParameterIds::transcodingOrder, "1", 0.0f, ""},
        {ParameterIds::transcodingOrder, "0", std::nullopt, "out of range (1 to 7)"},
        {ParameterIds::width, "1.5", 0.5f, ""},
        {ParameterIds::width, "1,5", 0.5f, ""},
        {ParameterIds::yaw, "-0,5", 0.5f - 0.25f / juce::MathConstants<float>::pi, ""},
        {ParameterIds::outputChannelConfig, "stereo", 0.5f, ""},
        {ParameterIds::outputChannelConfig, "5.1", std::nullopt, "is not one of Mono, Stereo, Binaural(ZUD)"},
        {ParameterIds::widthHeightLink, "On", 1.0f, ""},
        {ParameterIds::distanceGainAttCurve, "linear", 0.5f, ""},
    };

    for (const auto& c : cases)
    {
        // An id the bundle does not have gives null, as the last check shows.
        auto* parameter = host->findParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        const auto resolution = HostParameterView::of (c.id, *parameter).resolve (c.text);
        if (c.normalised)
        {
            ASSERT_TRUE (resolution.normalised.has_value()) << c.id << "=" << c.text << ": " << resolution.error;
            EXPECT_NEAR (*resolution.normalised, *c.normalised, 1.0e-5f) << c.id << "=" << c.text;
        }
        else
        {
            EXPECT_FALSE (resolution.normalised.has_value()) << c.id << "=" << c.text;
            EXPECT_TRUE (resolution.error.contains (c.errorPart)) << resolution.error;
        }
    }
    // "Panner3D_W" is not among the bundle's ids, so no parameter is found for it.
    EXPECT_EQ (host->findParameter ("Panner3D_W"), nullptr);
}

TEST (AutomationLane, MovesLinearlyFromTheFirstSampleToTheLast)
{
    struct Case
    {
        float from, to;
        juce::int64 blockStart, total;
        float expected;
    };
    // The ramp spans total - 1 steps, so the first sample gets `from` and the last gets `to`. Over
    // 48001 samples, sample 24000 gives 0.5, and 0.8 to 0.2 at sample 12000 gives 0.8 - 0.6 * 0.25
    // = 0.65. Totals of 1 and 0 give `from`, and a start past the end gives `to`.
    const Case cases[] = {
        {0.0f, 1.0f, 0, 48001, 0.0f},
        {0.0f, 1.0f, 24000, 48001, 0.5f},
        {0.0f, 1.0f, 48000, 48001, 1.0f},
        {0.8f, 0.2f, 12000, 48001, 0.65f},
        {0.3f, 0.9f, 0, 1, 0.3f},
        {0.3f, 0.9f, 0, 0, 0.3f},
        {0.0f, 1.0f, 99999, 48001, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR (AutomationLane::valueAt (c.from, c.to, c.blockStart, c.total), c.expected, 1.0e-6f)
            << c.blockStart << " of " << c.total;
}

TEST (RenderCommand, AutomatedRenderIsTheSameOnEveryRun)
{
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("in.wav");
    constexpr double rate = 48000.0;
    constexpr int length = 24000;
    juce::AudioBuffer<float> audio (1, length);
    // A sine at 0.05 radians per sample with amplitude 0.3: half a second of steady input at 48
    // kHz.
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.3f * std::sin (0.05f * static_cast<float> (i)));
    writeWav (input, audio, rate);

    // The plug-in reads each block's automation in that block: the file does not depend on how
    // fast the blocks follow one another.
    std::vector<juce::AudioBuffer<float>> renders;
    for (int run = 0; run < 2; ++run)
    {
        // Each run writes a file of its own, so the first render is still there to compare with.
        const auto output = folder.getChildFile ("out" + juce::String (run) + ".wav");
        juce::String error;
        const auto options = RenderOptions::parse (
            split ("--in \"" + input.getFullPathName() + "\" --out \"" + output.getFullPathName() + "\" --plugin \"" +
                   PluginHost::bundlePath() +
                   "\" --set OutputChannelConfig=Stereo --automate Panner3D_X=-2:2 --automate Panner3D_YAW=-1:1"),
            error);
        ASSERT_TRUE (options.has_value()) << error;
        ASSERT_EQ (RenderCommand::run (*options, error, [] (const juce::String&) {}), 0) << error;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
        ASSERT_NE (reader, nullptr);
        // The output is read as two channels, because OutputChannelConfig=Stereo is set.
        renders.emplace_back (2, length);
        // Reads `length` samples from the file's start into the buffer's start, both channels.
        ASSERT_TRUE (reader->read (&renders.back(), 0, length, 0, true, true));
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (renders[0].getSample (channel, i), renders[1].getSample (channel, i))
                << "channel " << channel << ", sample " << i;
    // The render is not silent, so the equality above cannot come from two files of zeros.
    EXPECT_GT (renders[0].getMagnitude (0, length), 0.01f);
    // Reached only when every check has passed; a failed ASSERT returns earlier and leaves the
    // folder in place.
    folder.deleteRecursively();
}

TEST (TestSignals, VoiceIsSpeechLikeAndRepeatable)
{
    const auto voice = TestSignals::voice (48000.0, 4.0);
    ASSERT_EQ (voice.getNumChannels(), 1);
    // 48000 Hz for 4 s gives 192000 samples. The peak is exactly 0.5.
    ASSERT_EQ (voice.getNumSamples(), 192000);
    EXPECT_NEAR (voice.getMagnitude (0, 0, voice.getNumSamples()), 0.5f, 1.0e-6f);
    // Phrases end in a pause, and speech has level in between.
    EXPECT_EQ (voice.getMagnitude (0, 1700 * 48, 250 * 48), 0.0f);
    EXPECT_GT (voice.getRMSLevel (0, 200 * 48, 1000 * 48), 0.02f);

    const auto again = TestSignals::voice (48000.0, 4.0);
    // Every 997th sample of two calls must be equal: the signal is generated the same way each
    // time.
    for (int i = 0; i < voice.getNumSamples(); i += 997)
        ASSERT_EQ (voice.getSample (0, i), again.getSample (0, i));

    for (const auto rate : {8000.0, 44100.0, 192000.0})
    {
        const auto other = TestSignals::voice (rate, 0.5);
        for (int i = 0; i < other.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (other.getSample (0, i))) << rate;
    }
    // Zero seconds gives an empty buffer, not an error.
    EXPECT_EQ (TestSignals::voice (48000.0, 0.0).getNumSamples(), 0);
}

TEST (BenchCell, ResultLineRoundTrips)
{
    BenchCell::Result result;
    result.outputConfiguration = "Binaural(ZUD)";
    result.sampleRate = 96000.0;
    result.blockSize = 64;
    result.responded = true;
    result.cpuPercent = 3.14159;
    result.worstBlockMicros = 123.456;
    result.worstBlockPercent = 18.5;
    result.p99BlockMicros = 61.25;
    result.buildCpuMs = 42.5;
    result.peakMb = 96.25;
    result.pluginMb = 40.5;
    result.referenceCpuPercent = 2.71828;
    result.referenceP99BlockMicros = 50.5;
    result.ratioToReference = 1.15573;
    result.error = "one\tline";

    // Numbers are compared within tolerances, strings and flags exactly. A tab in the error comes
    // back as a space.
    const auto back = BenchCell::Result::fromLine (result.toLine());
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->outputConfiguration, result.outputConfiguration);
    EXPECT_EQ (back->sampleRate, result.sampleRate);
    EXPECT_EQ (back->blockSize, result.blockSize);
    EXPECT_TRUE (back->responded);
    EXPECT_NEAR (back->cpuPercent, result.cpuPercent, 1.0e-5);
    EXPECT_NEAR (back->worstBlockMicros, result.worstBlockMicros, 1.0e-3);
    EXPECT_NEAR (back->p99BlockMicros, 61.25, 1.0e-3);
    EXPECT_NEAR (*back->buildCpuMs, 42.5, 1.0e-3);
    // buildWallMs was never set, so it stays unset through the line.
    EXPECT_FALSE (back->buildWallMs.has_value());
    EXPECT_NEAR (back->pluginMb, 40.5, 1.0e-2);
    EXPECT_NEAR (*back->referenceCpuPercent, 2.71828, 1.0e-5);
    EXPECT_NEAR (back->referenceP99BlockMicros, 50.5, 1.0e-3);
    EXPECT_NEAR (*back->ratioToReference, 1.15573, 1.0e-5);
    EXPECT_EQ (back->error, "one line");
    // A line that is not a result gives nothing rather than a result of defaults.
    EXPECT_FALSE (BenchCell::Result::fromLine ("garbage").has_value());

    // A cell of another output has no reference.
    result.referenceCpuPercent.reset();
    result.ratioToReference.reset();
    // With the reference fields reset, the line carries them as unset, and they come back unset.
    const auto plain = BenchCell::Result::fromLine (result.toLine());
    ASSERT_TRUE (plain.has_value());
    EXPECT_FALSE (plain->referenceCpuPercent.has_value());
    EXPECT_FALSE (plain->ratioToReference.has_value());
}

TEST (BenchScenario, ResultLineRoundTrips)
{
    BenchScenario::Result result;
    result.index = 3;
    result.measuredCpuPercent = 1.41421;
    result.baselineCpuPercent = 0.70711;
    result.ratio = 2.0;
    result.error = "a\nfault";
    // A newline in the error comes back as a space.
    const auto back = BenchScenario::Result::fromLine (result.toLine());
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->index, 3);
    EXPECT_NEAR (back->measuredCpuPercent, 1.41421, 1.0e-5);
    EXPECT_NEAR (back->baselineCpuPercent, 0.70711, 1.0e-5);
    EXPECT_NEAR (*back->ratio, 2.0, 1.0e-5);
    EXPECT_EQ (back->error, "a fault");

    result.ratio.reset();
    // The result is dereferenced without a check: a line from toLine is expected to parse.
    EXPECT_FALSE (BenchScenario::Result::fromLine (result.toLine())->ratio.has_value());
    EXPECT_FALSE (BenchScenario::Result::fromLine ("garbage").has_value());
}

TEST (RenderCommand, ReportsEachFaultInOneLineAndWritesNothing)
{
    const auto folder = scratchFolder();
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not audio");
    // Four silent channels: the file is valid WAV, but the plug-in takes only mono or stereo.
    juce::AudioBuffer<float> quad (4, 100);
    quad.clear();
    writeWav (folder.getChildFile ("quad.wav"), quad, 48000.0);

    struct Case
    {
        juce::String arguments;
        juce::String errorPart;
    };
    // The bundle path is quoted so that split keeps it as one argument if it holds spaces.
    const auto bundle = "\"" + PluginHost::bundlePath() + "\"";
    // Each case passes the parser and fails inside run: a folder or a missing path as the plug-in,
    // an unknown id, a value out of range, hexadecimal or nan, an automated choice, and an input
    // that is missing, not audio, or has four channels.
    const Case cases[] = {
        {"--plugin \"" + folder.getFullPathName() + "\"", "does not load as a VST3 plug-in"},
        {"--plugin \"" + folder.getChildFile ("none.vst3").getFullPathName() + "\"", "no plug-in bundle at"},
        {"--plugin " + bundle + " --set Panner3D_Q=1", "unknown parameter id \"Panner3D_Q\""},
        {"--plugin " + bundle + " --set Panner3D_X=4", "Panner3D_X: 4 is out of range (-3 to 3)"},
        {"--plugin " + bundle + " --automate Panner3D_X=0:-7", "Panner3D_X: -7 is out of range (-3 to 3)"},
        {"--plugin " + bundle + " --set Panner3D_X=0x1", "Panner3D_X: \"0x1\" is not a number"},
        {"--plugin " + bundle + " --automate Panner3D_X=nan:1", "Panner3D_X: \"nan\" is not a number"},
        {"--plugin " + bundle + " --automate OutputChannelConfig=Mono:Stereo",
         "OutputChannelConfig cannot be automated"},
        {"--plugin " + bundle + " --in \"" + folder.getChildFile ("missing.wav").getFullPathName() + "\"",
         "cannot read \"" + folder.getChildFile ("missing.wav").getFullPathName() + "\": no such file"},
        {"--plugin " + bundle + " --in \"" + notAudio.getFullPathName() + "\"", "not an audio file"},
        {"--plugin " + bundle + " --in \"" + folder.getChildFile ("quad.wav").getFullPathName() + "\"",
         "it has 4 channels; the plug-in takes mono or stereo"},
    };

    const auto output = folder.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        juce::String error;
        const auto options =
            RenderOptions::parse (split ("--out \"" + output.getFullPathName() + "\" " + c.arguments), error);
        // Each of these command lines parses. The fault shows only once the plug-in is loaded or
        // the input opened.
        ASSERT_TRUE (options.has_value()) << error;

        juce::StringArray notes;
        // Exit status 1 for each. The notes are collected but not checked.
        EXPECT_EQ (RenderCommand::run (*options, error, [&notes] (const juce::String& line) { notes.add (line); }), 1)
            << c.arguments;
        EXPECT_TRUE (error.contains (c.errorPart)) << c.arguments << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        // Nothing may appear at --out, not even an empty or partial file.
        EXPECT_FALSE (output.exists()) << c.arguments;
    }
    folder.deleteRecursively();
}

TEST (RenderCommand, HostileInputsAreRefusedInOneLine)
{
    const auto folder = scratchFolder();
    const auto claimsFourGigabytes = folder.getChildFile ("claims-4GB.wav");
    // 0xfffffff0 bytes claim 2147483640 mono 16-bit samples, about 44739 s at 48 kHz, beyond the
    // 3600 s limit. Only 400 bytes follow.
    writeRawWav (claimsFourGigabytes, 48000, 0xfffffff0u, 400);
    const auto claimsMore = folder.getChildFile ("claims-more.wav");
    // 96000 bytes claim 48000 samples. The whole file is 12 + 24 + 8 + 400 = 444 bytes, the figure
    // the error quotes.
    writeRawWav (claimsMore, 48000, 96000, 400);
    const auto oneHertz = folder.getChildFile ("1Hz.wav");
    writeRawWav (oneHertz, 1, 200, 200);
    const auto oneMegahertz = folder.getChildFile ("1MHz.wav");
    writeRawWav (oneMegahertz, 1000000, 200, 200);
    const auto pipe = folder.getChildFile ("pipe.wav");
    // A FIFO with no writer would block an open or read, so the tool must refuse it as not a
    // regular file.
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto unreadable = folder.getChildFile ("unreadable.wav");
    writeRawWav (unreadable, 48000, 200, 200);
    ::chmod (unreadable.getFullPathName().toRawUTF8(), 0);

    struct Case
    {
        juce::File input;
        juce::String errorPart;
    };
    // The folder itself is also given as an input, and like the pipe it must be refused for not
    // being a regular file.
    std::vector<Case> cases = {
        {claimsFourGigabytes, "longer than the 3600 s a render may be"},
        {claimsMore, "samples, more than its 444 bytes hold"},
        {oneHertz, "its rate of 1 Hz is not from 8000 to 768000 Hz"},
        {oneMegahertz, "its rate of 1000000 Hz is not from 8000 to 768000 Hz"},
        {pipe, "it is not a regular file"},
        {folder, "it is not a regular file"},
    };
    // Permissions do not bind the superuser.
    if (::access (unreadable.getFullPathName().toRawUTF8(), R_OK) != 0)
        cases.push_back ({unreadable, "cannot read \"" + unreadable.getFullPathName() + "\": "});

    const auto output = folder.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        // Each case uses the built bundle and an output that must never appear.
        const auto [result, error] =
            render ("--in \"" + c.input.getFullPathName() + "\" --out \"" + output.getFullPathName() +
                    "\" --plugin \"" + PluginHost::bundlePath() + "\"");
        EXPECT_EQ (result, 1) << c.input.getFileName();
        EXPECT_TRUE (error.contains (c.errorPart)) << c.input.getFileName() << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        EXPECT_FALSE (output.exists()) << c.input.getFileName();
    }
    folder.deleteRecursively();
}

TEST (RenderCommand, OutputReplacesOnlyARegularFile)
{
    const auto folder = scratchFolder();
    const auto emptyFolder = folder.getChildFile ("folder.wav");
    ASSERT_TRUE (emptyFolder.createDirectory());
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto folderLink = folder.getChildFile ("link.wav");
    // A link to a folder: following it would meet a folder, so it must be refused like the folder
    // itself.
    ASSERT_EQ (::symlink (emptyFolder.getFullPathName().toRawUTF8(), folderLink.getFullPathName().toRawUTF8()), 0);
    std::vector<juce::File> others{emptyFolder, pipe, folderLink};
    // A device node like /dev/full, where the system lets us make one.
    const auto device = folder.getChildFile ("full.wav");
    // mknod usually needs privilege. When it fails, the device case is simply left out.
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 7)) == 0)
        others.push_back (device);

    // With 0.05 s of the built-in signal at the default rate, the render is 2400 samples long, as
    // checked below.
    const auto renderTo = [] (const juce::File& output)
    {
        return render ("--seconds 0.05 --out \"" + output.getFullPathName() + "\" --plugin \"" +
                       PluginHost::bundlePath() + "\"");
    };

    for (const auto& other : others)
    {
        struct stat before
        {
        }, after{};
        // lstat does not follow links, so a link is checked as the link itself.
        ASSERT_EQ (::lstat (other.getFullPathName().toRawUTF8(), &before), 0);
        const auto [result, error] = renderTo (other);
        EXPECT_EQ (result, 1) << other.getFileName();
        EXPECT_TRUE (error.contains ("is not a regular file")) << other.getFileName() << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        // Same type and same inode afterwards: nothing was removed, replaced or written through.
        ASSERT_EQ (::lstat (other.getFullPathName().toRawUTF8(), &after), 0) << other.getFileName() << " was removed";
        EXPECT_EQ (before.st_mode, after.st_mode) << other.getFileName();
        EXPECT_EQ (before.st_ino, after.st_ino) << other.getFileName();
    }

    // An existing file is replaced whole, and nothing is left beside it.
    const auto existing = folder.getChildFile ("existing.wav");
    // "old " 100000 times is 400000 bytes, far longer than the render that replaces it.
    existing.replaceWithText (juce::String::repeatedString ("old ", 100000));
    const auto [result, error] = renderTo (existing);
    ASSERT_EQ (result, 0) << error;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (existing));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 2400);
    // 2400 frames x 2 channels x 4 bytes = 19200 bytes, plus 1024 for headers. A file of that size
    // cannot still hold the 400000 bytes of text.
    EXPECT_LT (existing.getSize(), reader->lengthInSamples * 2 * 4 + 1024); // no trace of the old text
    // The others plus existing.wav, with hidden files ignored. The next check confirms that no
    // dot-named temporary is left.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               static_cast<int> (others.size()) + 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    folder.deleteRecursively();
}

TEST (RenderInput, AnHourAtTheHighestRateIsCountedIn64BitsAndStreamed)
{
    juce::String error;
    // With no --in, the built-in signal is used, and --seconds and --sample-rate set its length.
    const auto options = RenderOptions::parse (split ("--out x.wav --sample-rate 768000 --seconds 3600"), error);
    ASSERT_TRUE (options.has_value()) << error;
    const auto input = RenderInput::open (*options, error);
    ASSERT_NE (input, nullptr) << error;
    // 768000 x 3600 = 2764800000, above INT_MAX (2147483647), so only a 64-bit count holds it.
    // Opening does not generate the hour.
    EXPECT_EQ (input->getLengthInSamples(), 768000LL * 3600);

    // The stream gives what the whole signal would hold.
    const auto whole = TestSignals::voice (768000.0, 0.01);
    const auto shortOptions = RenderOptions::parse (split ("--out x.wav --sample-rate 768000 --seconds 0.01"), error);
    const auto streamed = RenderInput::open (*shortOptions, error);
    ASSERT_NE (streamed, nullptr) << error;
    // The block has two channels although the signal is mono; only channel 0 is compared.
    juce::AudioBuffer<float> block (2, 1000);
    for (int start = 0; start < whole.getNumSamples(); start += 1000)
    {
        const auto length = std::min (1000, whole.getNumSamples() - start);
        // Each read fills the first `length` samples. The stream must continue where the last read
        // ended, so that block n matches samples n*1000 onward.
        ASSERT_TRUE (streamed->read (block, length, error)) << error;
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (block.getSample (0, i), whole.getSample (0, start + i)) << start + i;
    }
}

TEST (RenderCommand, BinauralRendersAtBlockSizesThatDivideNothingGiveTheSameBytesOnEveryRun)
{
    // The binaural convolver's partitions divide none of these blocks, so any difference in how
    // much the plug-in processed before the render would show in the bytes; the second render
    // runs beside busy threads.
    struct Case
    {
        int rate;
        int blockSize;
    };
    // Blocks of 333, 1, 100 and 1000 samples at four rates: a one-sample block is allowed.
    const Case cases[] = {{96000, 333}, {32000, 1}, {192000, 100}, {44100, 1000}};

    const auto folder = scratchFolder();
    for (const auto& c : cases)
    {
        std::vector<juce::MemoryBlock> renders;
        for (int run = 0; run < 2; ++run)
        {
            // True only on the second run, where two threads spin on it until the render returns.
            std::atomic<bool> busy{run == 1};
            std::vector<std::thread> loops;
            for (int i = 0; i < (run == 1 ? 2 : 0); ++i)
                loops.emplace_back (
                    [&busy]
                    {
                        while (busy.load())
                        {
                        }
                    });

            const auto output = folder.getChildFile ("out" + juce::String (run) + ".wav");
            juce::String error;
            const auto options =
                RenderOptions::parse (split ("--seconds 0.3 --sample-rate " + juce::String (c.rate) + " --block-size " +
                                             juce::String (c.blockSize) + " --out \"" + output.getFullPathName() +
                                             "\" --plugin \"" + PluginHost::bundlePath() + "\""),
                                      error);
            ASSERT_TRUE (options.has_value()) << error;
            const auto result = RenderCommand::run (*options, error, [] (const juce::String&) {});
            // Cleared only after the render returns, so the spinning covers all of it. The threads
            // are then joined before the next run.
            busy = false;
            for (auto& loop : loops)
                loop.join();
            ASSERT_EQ (result, 0) << error;

            renders.emplace_back();
            ASSERT_TRUE (output.loadFileAsData (renders.back()));
        }
        // Over 1000 bytes, so neither file is empty. The equality compares whole files, headers
        // included.
        EXPECT_GT (renders[0].getSize(), 1000u) << c.rate << " Hz, blocks of " << c.blockSize;
        EXPECT_TRUE (renders[0] == renders[1]) << c.rate << " Hz, blocks of " << c.blockSize;
    }
    folder.deleteRecursively();
}

TEST (RenderCommand, RendersAShortFileThroughTheBundle)
{
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("in.wav");
    constexpr double rate = 44100.0;
    // 13000 = 50 x 256 + 200, so the last block is partial and must still give exactly 13000
    // samples out.
    constexpr int length = 13000; // not a whole number of blocks
    juce::AudioBuffer<float> audio (2, length);
    for (int i = 0; i < length; ++i)
    {
        audio.setSample (0, i, 0.3f * std::sin (0.05f * static_cast<float> (i)));
        audio.setSample (1, i, 0.3f * std::sin (0.031f * static_cast<float> (i)));
    }
    writeWav (input, audio, rate);

    struct Case
    {
        const char* settings;
        int channels;
    };
    // Stereo input with X automated gives two output channels; output set to Mono gives one.
    const Case cases[] = {{"--set InputChannelConfig=Stereo --automate Panner3D_X=-2:2", 2},
                          {"--set OutputChannelConfig=Mono --set MasterGain=-6", 1}};

    for (const auto& c : cases)
    {
        const auto output = folder.getChildFile ("out.wav");
        juce::String error;
        const auto options = RenderOptions::parse (split ("--in \"" + input.getFullPathName() + "\" --out \"" +
                                                          output.getFullPathName() + "\" --block-size 256 --plugin \"" +
                                                          PluginHost::bundlePath() + "\" " + c.settings),
                                                   error);
        ASSERT_TRUE (options.has_value()) << error;

        juce::StringArray notes;
        ASSERT_EQ (RenderCommand::run (*options, error, [&notes] (const juce::String& line) { notes.add (line); }), 0)
            << error;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
        ASSERT_NE (reader, nullptr) << c.settings;
        EXPECT_EQ (reader->numChannels, static_cast<unsigned int> (c.channels)) << c.settings;
        EXPECT_EQ (reader->lengthInSamples, length) << c.settings;
        EXPECT_EQ (reader->sampleRate, rate);
        // The output keeps the input's rate and is written as floating-point samples.
        EXPECT_TRUE (reader->usesFloatingPointData);

        juce::AudioBuffer<float> rendered (c.channels, length);
        ASSERT_TRUE (reader->read (&rendered, 0, length, 0, true, true));
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (std::isfinite (rendered.getSample (channel, i)) &&
                             std::abs (rendered.getSample (channel, i)) <= 2.0f);
        // "Wrote:" is the note that a render completed.
        EXPECT_TRUE (notes.joinIntoString ("\n").contains ("Wrote:")) << notes.joinIntoString ("\n");
    }
    folder.deleteRecursively();
}

TEST (RenderCommand, InputsWithoutAudioAreRefusedAndHeadersAreQuotedAsWritten)
{
    const auto folder = scratchFolder();
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        const char* errorPart;
    };
    const Case cases[] = {
        {"data-before-fmt.wav",
         [] (const juce::File& f) {
             // The data chunk comes before any fmt, so when it is met there is no format to read
             // it by.
             writeRiffWav (f, {{"data", 200, zeros (200)}, {"fmt ", 16, pcmFormat()}});
         },
         "no audio found in it"},
        {"huge-fmt.wav",
         [] (const juce::File& f) {
             // The fmt chunk claims 0x7ffffff0 bytes, running far past the end of the file and
             // past the data chunk that follows.
             writeRiffWav (f, {{"fmt ", 0x7ffffff0u, pcmFormat()}, {"data", 200, zeros (200)}});
         },
         "no audio found in it"},
        // A chunk that says it takes no bytes sends a naive reader round the same place forever.
        {"chunk-of-no-size.wav",
         [] (const juce::File& f) {
             writeRiffWav (f, {{"fmt ", 16, pcmFormat()}, {"junk", 0, {}}, {"data", 200, zeros (200)}});
         },
         "no audio found in it"},
        // ... and one that ends 8 bytes before it begins, in 32 bits.
        {"chunk-wraps-around.wav",
         [] (const juce::File& f) {
             writeRiffWav (f, {{"fmt ", 16, pcmFormat()}, {"junk", 0xfffffff8u, {}}, {"data", 200, zeros (200)}});
         },
         "no audio found in it"},
        {"odd-chunk-unpadded.wav",
         [] (const juce::File& f) {
             // Three bytes with no pad put the data chunk's id at an odd offset. A reader that
             // skips 3 bytes plus a pad lands one byte inside it.
             writeRiffWav (f, {{"fmt ", 16, pcmFormat()}, {"junk", 3, zeros (3), false}, {"data", 200, zeros (200)}});
         },
         "no audio found in it"},
        {"empty-data.wav",
         [] (const juce::File& f) {
             // A data chunk of zero bytes: the format is valid, but there is nothing to render.
             writeRiffWav (f, {{"fmt ", 16, pcmFormat()}, {"data", 0, {}}});
         },
         "no audio found in it"},
        {"zero-bits.aiff", [] (const juce::File& f) { writeAiff (f, 1, 100, 0, 200); }, "no audio found in it"},
        {"65535-channels.wav",
         [] (const juce::File& f) {
             // Only the channel count is extreme; the data chunk still holds 200 bytes.
             writeRiffWav (f, {{"fmt ", 16, pcmFormat (65535)}, {"data", 200, zeros (200)}});
         },
         "it has 65535 channels; the plug-in takes mono or stereo"},
        {"65535-channels.aiff",
         [] (const juce::File& f) { writeAiff (f, 65535, 100, 16, 200); },
         "it has 65535 channels; the plug-in takes mono or stereo"},
        {"4294967295-frames.aiff",
         [] (const juce::File& f) { writeAiff (f, 1, 0xffffffffu, 16, 200); },
         "its header claims 4294967295 samples, longer than the 3600 s a render may be"},
    };

    const auto output = folder.getChildFile ("out.wav");
    for (const auto& c : cases)
    {
        const auto input = folder.getChildFile (c.name);
        c.write (input);
        const auto [result, error] =
            render ("--in \"" + input.getFullPathName() + "\" --out \"" + output.getFullPathName() + "\" --plugin \"" +
                    PluginHost::bundlePath() + "\"");
        EXPECT_EQ (result, 1) << c.name;
        // Every refusal quotes the input's path in double quotes.
        EXPECT_TRUE (error.contains ("\"" + input.getFullPathName() + "\"")) << c.name << " gave: " << error;
        EXPECT_TRUE (error.contains (c.errorPart)) << c.name << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        EXPECT_FALSE (output.exists()) << c.name;
    }

    // A render of no samples.
    for (const auto* arguments : {"--seconds 1e-9", "--seconds 0.00001 --sample-rate 8000"})
    {
        const auto [result, error] = render (juce::String (arguments) + " --out \"" + output.getFullPathName() +
                                             "\" --plugin \"" + PluginHost::bundlePath() + "\"");
        EXPECT_EQ (result, 1) << arguments;
        EXPECT_TRUE (error.contains ("gives no samples at")) << arguments << " gave: " << error;
        EXPECT_FALSE (output.exists()) << arguments;
    }
    // No dot-named temporary is left by any of the refusals.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    folder.deleteRecursively();
}

TEST (RenderCommand, OutputThatIsTheInputUnderAnotherNameIsRefused)
{
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("in.wav");
    juce::AudioBuffer<float> audio (1, 4800);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.25f * std::sin (0.03f * static_cast<float> (i)));
    writeWav (input, audio, 48000.0);
    juce::MemoryBlock original;
    ASSERT_TRUE (input.loadFileAsData (original));

    const auto path = [] (const juce::File& file) { return file.getFullPathName().toStdString(); };
    const auto sub = folder.getChildFile ("sub");
    ASSERT_TRUE (sub.createDirectory());
    const auto link = folder.getChildFile ("link.wav"), linkToLink = folder.getChildFile ("link2.wav"),
               relativeLink = sub.getChildFile ("up.wav"), hardLink = folder.getChildFile ("hard.wav"),
               folderLink = folder.getChildFile ("here");
    // The absolute link, then a link to that link, then a relative link from sub back up. Each
    // names the input only once resolved.
    ASSERT_EQ (::symlink (path (input).c_str(), path (link).c_str()), 0);
    ASSERT_EQ (::symlink ("link.wav", path (linkToLink).c_str()), 0);
    ASSERT_EQ (::symlink ("../in.wav", path (relativeLink).c_str()), 0);
    // A hard link is the input's own file under another name, with no link to resolve.
    ASSERT_EQ (::link (path (input).c_str(), path (hardLink).c_str()), 0);
    ASSERT_EQ (::symlink (path (folder).c_str(), path (folderLink).c_str()), 0);

    // Seven names for the input: its own path, the same path through "..", three kinds of symbolic
    // link, a hard link, and a path through a linked folder.
    const juce::String outputs[] = {
        input.getFullPathName(),
        sub.getFullPathName() + "/../in.wav",
        link.getFullPathName(),
        linkToLink.getFullPathName(),
        relativeLink.getFullPathName(),
        hardLink.getFullPathName(),
        folderLink.getFullPathName() + "/in.wav",
    };
    for (const auto& output : outputs)
    {
        const auto [result, error] = render ("--in \"" + input.getFullPathName() + "\" --out \"" + output +
                                             "\" --plugin \"" + PluginHost::bundlePath() + "\"");
        EXPECT_EQ (result, 1) << output;
        EXPECT_TRUE (error.contains ("--out would overwrite the input")) << output << " gave: " << error;
        juce::MemoryBlock now;
        ASSERT_TRUE (input.loadFileAsData (now));
        // The input must keep every byte after each refusal.
        EXPECT_TRUE (now == original) << output;
    }
    // The input given through a link, the output by its own name.
    const auto [result, error] = render ("--in \"" + link.getFullPathName() + "\" --out \"" + input.getFullPathName() +
                                         "\" --plugin \"" + PluginHost::bundlePath() + "\"");
    EXPECT_EQ (result, 1);
    EXPECT_TRUE (error.contains ("--out would overwrite the input")) << error;
    // Searched recursively, so a temporary left in sub would also be found.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, true, ".*").size(), 0);
    folder.deleteRecursively();
}

TEST (RenderCommand, ReadOnlyOutputIsRefusedAndKept)
{
    const auto folder = scratchFolder();
    const auto readOnly = folder.getChildFile ("read-only.wav");
    const auto noAccess = folder.getChildFile ("no-access.wav");
    const auto linkToReadOnly = folder.getChildFile ("link.wav");
    for (const auto& file : {readOnly, noAccess})
        ASSERT_TRUE (file.replaceWithText ("an earlier render"));
    ASSERT_EQ (::chmod (readOnly.getFullPathName().toRawUTF8(), 0444), 0);
    ASSERT_EQ (::chmod (noAccess.getFullPathName().toRawUTF8(), 0), 0);
    // A relative link to the read-only file; stat below follows it, so its target is the file
    // compared.
    ASSERT_EQ (::symlink ("read-only.wav", linkToReadOnly.getFullPathName().toRawUTF8()), 0);

    for (const auto& output : {readOnly, noAccess, linkToReadOnly})
    {
        struct stat before
        {
        }, after{};
        ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &before), 0);
        const auto [result, error] = render ("--seconds 0.05 --out \"" + output.getFullPathName() + "\" --plugin \"" +
                                             PluginHost::bundlePath() + "\"");
        EXPECT_EQ (result, 1) << output.getFileName();
        // All three give the same reason, mode 0 included: the file is there and cannot be
        // written.
        EXPECT_TRUE (error.contains ("\"" + output.getFullPathName() + "\": it is there and is read-only"))
            << output.getFileName() << " gave: " << error;
        ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &after), 0);
        // Same inode, mode and size afterwards: the file was neither replaced nor written to.
        EXPECT_EQ (before.st_ino, after.st_ino) << output.getFileName();
        EXPECT_EQ (before.st_mode, after.st_mode) << output.getFileName();
        EXPECT_EQ (before.st_size, after.st_size) << output.getFileName();
    }
    // The link itself is still a link, not a file put in its place.
    EXPECT_TRUE (linkToReadOnly.isSymbolicLink());
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    ::chmod (noAccess.getFullPathName().toRawUTF8(), 0644);
    folder.deleteRecursively();
}

// What a file is, its content says; its name may say anything.
TEST (RenderCommand, ReadsTheInputByItsContentWhateverItsName)
{
    const auto folder = scratchFolder();
    juce::AudioBuffer<float> audio (1, 4800);
    for (int i = 0; i < audio.getNumSamples(); ++i)
        audio.setSample (0, i, 0.25f * std::sin (0.03f * static_cast<float> (i)));
    // The same 4800-sample WAV is written under every name given to it.
    const auto wav = [&audio] (const juce::File& f) { writeWav (f, audio, 48000.0); };

    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> write;
        int length;
    };
    // Three names that suggest another format or none at all, an AIFF named .wav, and an
    // uncompressed AIFF-C. Each must render the length its content holds.
    const Case cases[] = {
        {"no-extension", wav, 4800},
        {"wav-named.flac", wav, 4800},
        {"wav-named.aiff", wav, 4800},
        {"aiff-named.wav", [] (const juce::File& f) { writeAiff (f, 1, 2000, 16, 4000); }, 2000},
        {"aiff-c.aifc", [] (const juce::File& f) { writeAiff (f, 1, 2000, 16, 4000, true); }, 2000},
    };

    const auto output = folder.getChildFile ("out.wav");
    const auto renderFrom = [&output] (const juce::File& input)
    {
        return render ("--in \"" + input.getFullPathName() + "\" --out \"" + output.getFullPathName() +
                       "\" --block-size 256 --plugin \"" + PluginHost::bundlePath() + "\"");
    };
    for (const auto& c : cases)
    {
        const auto input = folder.getChildFile (c.name);
        c.write (input);
        const auto [result, error] = renderFrom (input);
        ASSERT_EQ (result, 0) << c.name << " gave: " << error;
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
        ASSERT_NE (reader, nullptr) << c.name;
        EXPECT_EQ (reader->lengthInSamples, c.length) << c.name;
        // Each input is deleted after its render, so only the next case's file is there.
        input.deleteFile();
    }

    // A WAV file of samples the tool does not read is named for what it is.
    output.deleteFile();
    const auto float64 = folder.getChildFile ("float64.wav");
    // Format tag 3 with 64 bits, and 800 bytes, or 100 samples. The tool must name the kind of
    // file it cannot read.
    writeRiffWav (float64, {{"fmt ", 16, littleEndianFormat (3, 1, 48000, 64)}, {"data", 800, zeros (800)}});
    const auto [result, error] = renderFrom (float64);
    EXPECT_EQ (result, 1);
    EXPECT_TRUE (
        error.contains ("\"" + float64.getFullPathName() +
                        "\": it is a WAV file of 64-bit floating-point samples, which this tool does not read"))
        << error;
    EXPECT_FALSE (error.containsChar ('\n')) << error;
    EXPECT_FALSE (output.exists());
    folder.deleteRecursively();
}

// The input is read a block at a time while the render runs. When it ends early, because it
// shrank after it was opened (truncated, or overwritten in place by something shorter) or because
// its header promised more than it held, the render fails and the output is left as it was.
TEST (RenderCommand, AnInputThatEndsEarlyFailsAndLeavesTheOutputAsItWas)
{
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("in.wav");
    const auto output = folder.getChildFile ("out.wav");
    constexpr int length = 48000;
    juce::AudioBuffer<float> audio (1, length);
    // The seed is fixed, so the noise, and with it every byte of the files below, is the same on
    // each run.
    juce::Random random (7);
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

    // The same writer writes the same header whatever the length, so the samples start at the
    // same byte in both files.
    const auto bytesOf = [&audio, &folder] (int samples, bool flac)
    {
        const auto file = folder.getChildFile ("scratch");
        juce::AudioBuffer<float> part (audio.getArrayOfWritePointers(), 1, samples);
        if (flac)
        {
            auto stream = file.createOutputStream();
            std::unique_ptr<juce::AudioFormatWriter> writer (
                juce::FlacAudioFormat().createWriterFor (stream.get(), 48000.0, 1, 16, {}, 0));
            // When no FLAC writer is made, the stream's unique_ptr deletes it and the file stays
            // empty. The size check in the loop then fails that case.
            if (writer != nullptr)
            {
                stream.release();
                writer->writeFromAudioSampleBuffer (part, 0, samples);
            }
        }
        else
            writeWav (file, part, 48000.0);
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        file.deleteFile();
        return bytes;
    };
    const auto whole = bytesOf (length, false), first1000 = bytesOf (1000, false), wholeFlac = bytesOf (length, true);
    // The header's length, taken as the file's size less 48000 samples of 4 bytes. It is also
    // where the samples start in `first1000`.
    const auto dataStart = static_cast<juce::int64> (whole.getSize()) - length * 4;
    const auto path = input.getFullPathName().toStdString();
    // Both of these change the file under its existing inode, so the handle the tool already holds
    // sees the change.
    const auto truncateTo = [path] (juce::int64 size) { ASSERT_EQ (::truncate (path.c_str(), size), 0); };
    const auto overwriteInPlace = [path] (const juce::MemoryBlock& bytes)
    {
        const auto descriptor = ::open (path.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE (descriptor, 0);
        EXPECT_EQ (::write (descriptor, bytes.getData(), bytes.getSize()), static_cast<ssize_t> (bytes.getSize()));
        ::close (descriptor);
    };
    // A header that promises 220 samples over 200, by less than the header's own size.
    juce::MemoryBlock promisesMore;
    // 440 bytes claim 220 samples; 400 bytes hold 200.
    writeRawWav (input, 48000, 440, 400);
    ASSERT_TRUE (input.loadFileAsData (promisesMore));

    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
        std::function<void()> change; // after three blocks
        juce::String errorPart;
    };
    // Truncating to dataStart + 40002 leaves 10000 whole samples and half of the next. Truncating
    // to nothing leaves the 768 samples of the three 256-sample blocks already read. Overwriting
    // in place leaves the 1000 samples of the shorter file.
    const Case cases[] = {
        {"truncated within the samples",
         whole,
         [&] { truncateTo (dataStart + 10000 * 4 + 2); },
         "it shrank during the render, and ended after 10000 of the 48000 samples its header promised"},
        {"truncated to nothing",
         whole,
         [&] { truncateTo (0); },
         "it shrank during the render, and ended after 768 of the 48000 samples its header promised"},
        {"overwritten in place",
         whole,
         [&] { overwriteInPlace (first1000); },
         "it shrank during the render, and ended after 1000 of the 48000 samples its header promised"},
        {"compressed, truncated",
         wholeFlac,
         [&] { truncateTo (1000); },
         "it shrank during the render, and ended after "},
        {"promising more", promisesMore, {}, "it ends after 200 of the 220 samples its header promised"},
    };

    for (const auto& c : cases)
    {
        ASSERT_GT (c.content.getSize(), 0u) << c.what;
        ASSERT_TRUE (input.replaceWithData (c.content.getData(), c.content.getSize()));
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
        juce::String error;
        const auto options = RenderOptions::parse (split ("--in \"" + input.getFullPathName() + "\" --out \"" +
                                                          output.getFullPathName() + "\" --block-size 256 --plugin \"" +
                                                          PluginHost::bundlePath() + "\""),
                                                   error);
        ASSERT_TRUE (options.has_value()) << error;

        juce::StringArray notes;
        int blocksAsked = 0;
        // The fourth argument is asked whether to stop. Returning false always lets the render go
        // on, so it serves only to change the input at the right moment.
        const auto result = RenderCommand::run (
            *options,
            error,
            [&notes] (const juce::String& line) { notes.add (line); },
            [&]
            {
                // Asked before every block once the wait for the plug-in has ended with its note.
                const auto last = notes.isEmpty() ? juce::String() : notes[notes.size() - 1];
                // Counting starts only once the last note is Ready or Warning, so the fourth
                // question comes after three blocks of the render proper. Cases with no change
                // just count.
                if ((last.startsWith ("Ready:") || last.startsWith ("Warning:")) && ++blocksAsked == 4 && c.change)
                    c.change();
                return false;
            });
        EXPECT_EQ (result, 1) << c.what;
        EXPECT_TRUE (error.contains ("cannot read \"" + input.getFullPathName() + "\": " + c.errorPart))
            << c.what << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        EXPECT_FALSE (notes.joinIntoString ("\n").contains ("Wrote:")) << c.what;
        // The output keeps its earlier text: a failed render never replaces it.
        EXPECT_EQ (output.loadFileAsString(), "an earlier render") << c.what;
        // No dot-named temporary is left beside it.
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << c.what;
    }
    folder.deleteRecursively();
}

namespace
{
// What the framework's writer for `format` makes of `audio`, as bytes.
juce::MemoryBlock encoded (juce::AudioFormat& format,
                           const juce::AudioBuffer<float>& audio,
                           int bitsPerSample,
                           int qualityIndex,
                           const juce::File& scratch)
{
    {
        auto stream = scratch.createOutputStream();
        // Returns an empty block when no stream or writer can be made; callers check the size.
        if (stream == nullptr)
            return {};
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(),
                                    48000.0,
                                    static_cast<unsigned int> (audio.getNumChannels()),
                                    bitsPerSample,
                                    {},
                                    qualityIndex));
        if (writer == nullptr)
            return {};
        stream.release();
        writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
    }
    juce::MemoryBlock bytes;
    scratch.loadFileAsData (bytes);
    scratch.deleteFile();
    return bytes;
}

// Noise over a tone: every frame of a compressed file holds something.
juce::AudioBuffer<float> busySignal (int channels, int length)
{
    juce::AudioBuffer<float> audio (channels, length);
    // A fixed seed, so each call gives the same samples. Channel c's tone is at 0.02 x (c + 1)
    // radians per sample, and the peak stays under 0.3.
    juce::Random random (11);
    for (int channel = 0; channel < channels; ++channel)
        for (int i = 0; i < length; ++i)
            audio.setSample (channel,
                             i,
                             0.2f * std::sin (0.02f * static_cast<float> (i * (channel + 1))) +
                                 0.1f * (random.nextFloat() * 2.0f - 1.0f));
    return audio;
}

// Where a FLAC file's first frame starts: after "fLaC" and its metadata blocks.
size_t flacFirstFrame (const juce::MemoryBlock& bytes)
{
    // Each metadata block header is 4 bytes: bit 7 of the first marks the last block, and the next
    // three give a big-endian length. A 34-byte stream info alone puts the first frame at 4 + 4 +
    // 34 = 42.
    size_t at = 4;
    // The loop also ends when fewer than 4 bytes remain, returning where the parse stopped.
    for (bool last = false; ! last && at + 4 <= bytes.getSize();)
    {
        const auto* block = static_cast<const juce::uint8*> (bytes.getData()) + at;
        last = (block[0] & 0x80) != 0;
        at += 4 + ((size_t)block[1] << 16 | (size_t)block[2] << 8 | block[3]);
    }
    return at;
}

// Where an Ogg file's last page starts.
size_t oggLastPage (const juce::MemoryBlock& bytes)
{
    // Scans backward for the page marker "OggS", so the first match is the last page. 0 means none
    // was found after the start.
    for (auto at = bytes.getSize() - 4; at > 0; --at)
        if (std::memcmp (static_cast<const char*> (bytes.getData()) + at, "OggS", 4) == 0)
            return at;
    return 0;
}

// The exit code and error of one run, with its notes joined by newlines so that tests can search
// them.
struct RenderResult
{
    int exitCode;
    juce::String error;
    juce::String notes;
};

RenderResult renderWithNotes (const juce::String& arguments)
{
    juce::String error;
    const auto options = RenderOptions::parse (split (arguments), error);
    if (! options)
        return {2, error, {}};
    juce::StringArray notes;
    // As render above, but the notes are kept.
    const auto result = RenderCommand::run (*options, error, [&notes] (const juce::String& line) { notes.add (line); });
    return {result, error, notes.joinIntoString ("\n")};
}
} // namespace

// A compressed file cut short decodes up to its last whole frame or page, and the framework's
// readers fill the rest with zeros: such an input is refused before the render, however it
// was cut, and the line says how far it goes.
TEST (RenderCommand, ACompressedInputCutShortIsRefused)
{
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("in");
    const auto output = folder.getChildFile ("out.wav");
    // 72000 samples, 1.5 s at 48 kHz.
    constexpr int length = 72000;

    struct Source
    {
        const char* name;
        std::function<std::unique_ptr<juce::AudioFormat>()> format;
        int channels, bits;
    };
    const Source sources[] = {
        {"FLAC, 16-bit mono", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 1, 16},
        {"FLAC, 24-bit stereo", [] { return std::make_unique<juce::FlacAudioFormat>(); }, 2, 24},
        {"Ogg Vorbis, stereo", [] { return std::make_unique<juce::OggVorbisAudioFormat>(); }, 2, 16},
    };

    const auto renderFrom = [&] (const juce::MemoryBlock& bytes, size_t size)
    {
        EXPECT_TRUE (input.replaceWithData (bytes.getData(), size));
        EXPECT_TRUE (output.replaceWithText ("an earlier render"));
        return renderWithNotes ("--in \"" + input.getFullPathName() + "\" --out \"" + output.getFullPathName() +
                                "\" --block-size 4096 --plugin \"" + PluginHost::bundlePath() + "\"");
    };

    for (const auto& source : sources)
    {
        const auto format = source.format();
        // FLAC is written at quality index 0 and Ogg Vorbis at 4. The same flag picks the cut
        // points and the messages expected.
        const auto flac = dynamic_cast<juce::FlacAudioFormat*> (format.get()) != nullptr;
        const auto bytes = encoded (
            *format, busySignal (source.channels, length), source.bits, flac ? 0 : 4, folder.getChildFile ("x"));
        // More than 10000 bytes, so even the cut at a tenth lies past the headers.
        ASSERT_GT (bytes.getSize(), 10000u) << source.name;

        // Whole, it renders.
        const auto whole = renderFrom (bytes, bytes.getSize());
        // The whole file must render first, so each failure below comes from its cut.
        ASSERT_EQ (whole.exitCode, 0) << source.name << " gave: " << whole.error;

        struct Cut
        {
            size_t size;
            juce::String errorPart;
        };
        // For example: "of the 72000 samples its header promised".
        const auto promised = "of the " + juce::String (length) + " samples its header promised";
        std::vector<Cut> cuts;
        if (flac)
        {
            // 20 bytes end inside FLAC's metadata, before the first frame.
            cuts.push_back ({20, "it ends inside its FLAC headers (it was cut short)"});
            // Cut at the first frame, the headers are whole but there is no audio, so "ends after
            // 0".
            cuts.push_back ({flacFirstFrame (bytes), "it ends after 0 " + promised});
        }
        else
        {
            cuts.push_back ({30, "it ends inside its Ogg headers (it was cut short)"});
            // Cut where the last page starts, every page but the last is whole.
            cuts.push_back ({oggLastPage (bytes), "before the end of its Ogg stream (it was cut short)"});
        }
        // Cuts at 10, 30, 50, 70 and 90 percent, and one byte short of the end. FLAC's refusal
        // counts samples against the header; Ogg's says the file was cut short.
        for (const auto tenths : {1, 3, 5, 7, 9})
            cuts.push_back ({bytes.getSize() * static_cast<size_t> (tenths) / 10,
                             flac ? promised : juce::String ("(it was cut short)")});
        cuts.push_back ({bytes.getSize() - 1, flac ? promised : juce::String ("(it was cut short)")});

        for (const auto& cut : cuts)
        {
            const auto what = juce::String (source.name) + ", cut at " + juce::String (cut.size) + " of " +
                              juce::String (bytes.getSize()) + " bytes";
            const auto result = renderFrom (bytes, cut.size);
            EXPECT_EQ (result.exitCode, 1) << what;
            EXPECT_TRUE (result.error.startsWith ("cannot read \"" + input.getFullPathName() + "\": "))
                << what << " gave: " << result.error;
            EXPECT_TRUE (result.error.contains (cut.errorPart)) << what << " gave: " << result.error;
            EXPECT_FALSE (result.error.containsChar ('\n')) << result.error;
            EXPECT_FALSE (result.notes.contains ("Wrote:")) << what;
            EXPECT_EQ (output.loadFileAsString(), "an earlier render") << what;
            EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0) << what;
        }
    }
    folder.deleteRecursively();
}

// A length the header does not give is what the file holds: a WAV file written to a pipe, whose
// sizes the encoder could not go back to fill in, and a FLAC file without a total.
TEST (RenderCommand, InputsWithoutALengthInTheirHeaderAreReadToTheirEnd)
{
    const auto folder = scratchFolder();
    const auto output = folder.getChildFile ("out.wav");
    const auto audio = busySignal (2, 24000);

    // 16-bit stereo, 0.5 s and three bytes of a frame that never came.
    const auto pipedWav = folder.getChildFile ("piped.wav");
    {
        juce::MemoryOutputStream samples;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                samples.writeShort (static_cast<short> (audio.getSample (channel, i) * 32767.0f));
        // One byte then two: three bytes, less than a 4-byte stereo frame, which must be dropped.
        samples.writeByte (1);
        samples.writeShort (2);
        writeRiffWav (pipedWav,
                      {{"fmt ", 16, littleEndianFormat (1, 2, 48000, 16)},
                       {"data", WavHeaderScan::unsetSize, samples.getMemoryBlock(), false}});
        juce::MemoryBlock bytes;
        ASSERT_TRUE (pipedWav.loadFileAsData (bytes));
        // Bytes 4 to 7 are the RIFF size field, set to all ones like an encoder that never
        // returned to fill it in.
        std::memset (static_cast<char*> (bytes.getData()) + 4, 0xff, 4); // the RIFF size too
        ASSERT_TRUE (pipedWav.replaceWithData (bytes.getData(), bytes.getSize()));
    }

    // The total is the last 36 bits of the stream information's bytes 10 to 17 (from 0).
    const auto withoutTotal = [] (juce::MemoryBlock bytes)
    {
        // Offset 8 is where the stream info's body starts, after "fLaC" and its 4-byte block
        // header. A total of zero means the header gives no length.
        auto* info = static_cast<juce::uint8*> (bytes.getData()) + 8;
        info[13] &= 0xf0;
        std::memset (info + 14, 0, 4);
        return bytes;
    };
    juce::FlacAudioFormat flac;
    const auto flacBytes = encoded (flac, audio, 16, 0, folder.getChildFile ("x"));
    const auto flacWithoutTotal = folder.getChildFile ("no-total.flac");
    const auto noTotal = withoutTotal (flacBytes);
    ASSERT_TRUE (flacWithoutTotal.replaceWithData (noTotal.getData(), noTotal.getSize()));
    // Cut short, it ends where its last whole frame does: nothing says more was meant.
    const auto flacCutWithoutTotal = folder.getChildFile ("cut-no-total.flac");
    // Half the bytes end inside a frame, so the render is shorter than 24000 samples but not
    // empty.
    ASSERT_TRUE (flacCutWithoutTotal.replaceWithData (noTotal.getData(), noTotal.getSize() / 2));

    struct Case
    {
        juce::File input;
        juce::String note;
        bool whole;
    };
    const Case cases[] = {
        {pipedWav, "its header leaves the length unset: read to its end", true},
        {flacWithoutTotal, "its header gives no length: read to its end", true},
        {flacCutWithoutTotal, "its header gives no length: read to its end", false},
    };
    for (const auto& c : cases)
    {
        const auto result =
            renderWithNotes ("--in \"" + c.input.getFullPathName() + "\" --out \"" + output.getFullPathName() +
                             "\" --plugin \"" + PluginHost::bundlePath() + "\"");
        ASSERT_EQ (result.exitCode, 0) << c.input.getFileName() << " gave: " << result.error;
        EXPECT_TRUE (result.notes.contains (c.note)) << result.notes;

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> rendered (formats.createReaderFor (output));
        ASSERT_NE (rendered, nullptr);
        // The whole files render all 24000 samples; the piped WAV's three stray bytes add none.
        if (c.whole)
            EXPECT_EQ (rendered->lengthInSamples, audio.getNumSamples()) << c.input.getFileName();
        else
        {
            EXPECT_GT (rendered->lengthInSamples, 0) << c.input.getFileName();
            EXPECT_LT (rendered->lengthInSamples, audio.getNumSamples()) << c.input.getFileName();
        }
    }
    folder.deleteRecursively();
}

TEST (RenderCommand, ReplacedOutputKeepsItsPermissionsAndALinkToNothingIsRefused)
{
    const auto folder = scratchFolder();
    const auto renderTo = [] (const juce::File& output)
    {
        return render ("--seconds 0.05 --out \"" + output.getFullPathName() + "\" --plugin \"" +
                       PluginHost::bundlePath() + "\"");
    };
    const auto permissionsOf = [] (const juce::File& file)
    {
        struct stat status
        {
        };
        // 07777 when stat fails, a value no case expects.
        return ::stat (file.getFullPathName().toRawUTF8(), &status) == 0 ? status.st_mode & 07777 : 07777;
    };

    // Replaced by its name or through a link, the file keeps its permission bits, whatever the
    // permissions a new file would get.
    const auto existing = folder.getChildFile ("existing.wav");
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_EQ (::symlink ("existing.wav", link.getFullPathName().toRawUTF8()), 0);
    // A file that may be written and not read too: the temporary file is read and written by
    // its owner alone until it is complete, and only then given those bits.
    for (const mode_t permissions : {0600, 0640, 0666, 0200, 0220})
        for (const auto& output : {existing, link})
        {
            ASSERT_TRUE (existing.replaceWithText ("an earlier render"));
            ASSERT_EQ (::chmod (existing.getFullPathName().toRawUTF8(), permissions), 0);
            juce::String error;
            const auto options = RenderOptions::parse (split ("--seconds 0.05 --out \"" + output.getFullPathName() +
                                                              "\" --plugin \"" + PluginHost::bundlePath() + "\""),
                                                       error);
            ASSERT_TRUE (options.has_value()) << error;
            std::set<mode_t> temporaryPermissions;
            const auto result = RenderCommand::run (
                *options,
                error,
                [] (const juce::String&) {},
                [&]
                {
                    // The stop question serves only to look: each time it is asked, every
                    // ".existing.wav.*" file beside the output has its mode recorded.
                    for (const auto& temporary :
                         folder.findChildFiles (juce::File::findFiles, false, ".existing.wav.*"))
                        temporaryPermissions.insert (permissionsOf (temporary));
                    return false;
                });
            ASSERT_EQ (result, 0) << permissions << " gave: " << error;
            EXPECT_EQ (permissionsOf (existing), permissions) << output.getFileName();
            // More than the 19200 bytes of samples: the render's data, not the earlier text.
            EXPECT_GT (existing.getSize(), 2400 * 2 * 4) << output.getFileName();
            // Rendering through the link replaces its target and leaves the link itself as it was.
            EXPECT_TRUE (link.isSymbolicLink());
            // Set equality also requires that at least one temporary was seen during the run.
            EXPECT_EQ (temporaryPermissions, std::set<mode_t>{0600}) << permissions;
        }

    // A link to nothing is left as it is, and nothing is made where it points.
    for (const char* pointsTo : {"none.wav", "nowhere/none.wav"})
    {
        const auto dangling = folder.getChildFile ("dangling.wav");
        ASSERT_EQ (::symlink (pointsTo, dangling.getFullPathName().toRawUTF8()), 0);
        const auto [result, error] = renderTo (dangling);
        EXPECT_EQ (result, 1) << pointsTo;
        EXPECT_TRUE (error.contains ("cannot write \"" + dangling.getFullPathName() +
                                     "\": it is a symbolic link to \"" + pointsTo + "\", which does not exist"))
            << pointsTo << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        EXPECT_TRUE (dangling.isSymbolicLink()) << pointsTo;
        // The relative target resolves against the link's folder, so it still names the missing
        // file.
        EXPECT_EQ (dangling.getLinkedTarget().getFullPathName(), folder.getChildFile (pointsTo).getFullPathName());
        EXPECT_FALSE (folder.getChildFile ("none.wav").exists());
        EXPECT_FALSE (folder.getChildFile ("nowhere").exists());
        dangling.deleteFile();
    }
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    folder.deleteRecursively();
}

// The output's name may be as long as the folder allows, although the temporary file beside it
// adds to it; a name or path longer than the system takes is refused for being too long.
TEST (RenderCommand, OutputNamesAsLongAsTheSystemTakesAreWritten)
{
    const auto folder = scratchFolder();
    const auto named = [&folder] (const juce::String& name) { return folder.getFullPathName() + "/" + name; };
    // A name of `bytes` bytes: bytes - 4 letters and ".wav". For example, 248 gives 244 letters.
    const auto ofBytes = [] (int bytes) { return juce::String::repeatedString ("a", bytes - 4) + ".wav"; };
    // 255 bytes of two-byte characters: the temporary name must not end inside one.
    const auto accented = juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 125) + "x.wav";
    // 125 characters of two bytes each, plus "x.wav": 250 + 5 = 255 bytes.
    ASSERT_EQ (accented.getNumBytesAsUTF8(), 255u);
    juce::String overPathMax = folder.getFullPathName();
    // Grows the path in 201-byte steps until it passes PATH_MAX, then adds a file name.
    while (overPathMax.getNumBytesAsUTF8() <= PATH_MAX)
        overPathMax += "/" + juce::String::repeatedString ("d", 200);
    overPathMax += "/x.wav";

    struct Case
    {
        juce::String path;
        bool written;
    };
    const Case cases[] = {
        {named (ofBytes (248)), true},
        {named (ofBytes (250)), true},
        {named (ofBytes (255)), true},
        {named (accented), true},
        {named (ofBytes (256)), false},
        {overPathMax, false},
    };
    for (const auto& c : cases)
    {
        const auto what = juce::String (c.path.getNumBytesAsUTF8()) + "-byte path";
        const auto [result, error] =
            render ("--seconds 0.05 --out \"" + c.path + "\" --plugin \"" + PluginHost::bundlePath() + "\"");
        if (c.written)
        {
            ASSERT_EQ (result, 0) << what << " gave: " << error;
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (c.path)));
            ASSERT_NE (reader, nullptr) << what;
            EXPECT_EQ (reader->lengthInSamples, 2400) << what;
            juce::File (c.path).deleteFile();
        }
        else
        {
            EXPECT_EQ (result, 1) << what;
            // A refused name ends its error with the system's own text for ENAMETOOLONG.
            EXPECT_TRUE (error.endsWith ("\": " + juce::String (std::strerror (ENAMETOOLONG))))
                << what << " gave: " << error;
            EXPECT_FALSE (error.containsChar ('\n')) << error;
        }
        // Hidden files are counted too, so a stray temporary or a written file not deleted would
        // show.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0) << what;
    }
    folder.deleteRecursively();
}

// The system's reason for a failed write is given, whether it comes while the render writes or
// when the last samples go out: here a limit on the size of files, which fails writes as a full
// disk does, in part first.
TEST (RenderOutput, AFailedWriteGivesTheSystemsReasonAndLeavesNothing)
{
    const auto folder = scratchFolder();
    const auto target = folder.getChildFile ("out.wav");
    ASSERT_TRUE (target.replaceWithText ("an earlier render"));

    struct Case
    {
        rlim_t limitBytes;
        int frames;
        bool failsWhileWriting;
    };
    // 48000 stereo float frames are 384000 bytes, over the 100000 limit, so a write fails. 1000
    // frames are 8000 bytes, over a 1000-byte limit, yet every write is expected to pass and only
    // finish to fail.
    const Case cases[] = {{100000, 48000, true}, {1000, 1000, false}};
    for (const auto& c : cases)
    {
        juce::AudioBuffer<float> block (2, 1000);
        block.clear();
        juce::String error;
        // Created before the limit is set, so making the output is not what fails.
        auto output = RenderOutput::create (target, 48000.0, 2, error);
        ASSERT_NE (output, nullptr) << error;

        rlimit before{};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &before), 0);
        // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with EFBIG instead of ending the
        // process.
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = before;
        limited.rlim_cur = c.limitBytes;
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &limited), 0);
        auto written = true;
        for (int start = 0; start < c.frames && written; start += block.getNumSamples())
            written = output->write (block, block.getNumSamples(), error);
        // finish is called only when every write passed.
        const auto finished = written && output->finish (error);
        ::setrlimit (RLIMIT_FSIZE, &before);
        std::signal (SIGXFSZ, previousHandler);

        EXPECT_EQ (written, ! c.failsWhileWriting) << c.limitBytes;
        EXPECT_FALSE (finished) << c.limitBytes;
        // Both cases must give exactly this line, with the system's text for EFBIG.
        EXPECT_EQ (error,
                   "cannot write \"" + target.getFullPathName() + "\": writing failed (" +
                       juce::String (std::strerror (EFBIG)) + ")");
        // Destroying the unfinished output must remove its temporary, leaving the target's earlier
        // text and no dot-named file.
        output.reset();
        EXPECT_EQ (target.loadFileAsString(), "an earlier render");
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    }
    folder.deleteRecursively();
}

// The render asks whether to stop between its steps and before every block, the pre-roll's too;
// stopped at any of those questions, up to the last before the rename, it leaves
// the output as it was and nothing beside it.
TEST (RenderCommand, StoppedAtAnyStepLeavesTheOutputAsItWas)
{
    const auto folder = scratchFolder();
    const auto output = folder.getChildFile ("out.wav");
    juce::String error;
    const auto options =
        RenderOptions::parse (split ("--seconds 0.05 --block-size 256 --out \"" + output.getFullPathName() +
                                     "\" --plugin \"" + PluginHost::bundlePath() + "\""),
                              error);
    ASSERT_TRUE (options.has_value()) << error;
    // 2400 stereo samples of 32-bit float: more than the temporary file holds before it is
    // finished, whatever its stream keeps back.
    constexpr juce::int64 dataBytes = 2400 * 2 * 4;

    struct Progress
    {
        int asked = 0;
        juce::StringArray notes;
        // The total size of the dot-named files in the folder, where the render's temporary lies.
        juce::int64 temporaryBytes() const
        {
            juce::int64 bytes = 0;
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, ".*"))
                bytes += file.getSize();
            return bytes;
        }
        // Set before the run; temporaryBytes searches it.
        juce::File folder;
    };
    struct Case
    {
        const char* moment;
        std::function<bool (const Progress&)> stop;
    };
    // The first three questions are counted: after loading, before the output is made, and the
    // first pre-roll block. The later two are found by the last note and by the temporary's size.
    const Case cases[] = {
        {"once the plug-in is loaded", [] (const Progress& p) { return p.asked == 1; }},
        {"before the output is made", [] (const Progress& p) { return p.asked == 2; }},
        {"in the pre-roll", [] (const Progress& p) { return p.asked == 3; }},
        // The pre-roll ends with a note; the first block follows.
        {"at the first block",
         [] (const Progress& p)
         {
             // A StringArray index out of range gives an empty string, so no notes gives false
             // rather than a fault.
             const auto last = p.notes[p.notes.size() - 1];
             return last.startsWith ("Ready:") || last.startsWith ("Warning:");
         }},
        {"before the rename", [=] (const Progress& p) { return p.temporaryBytes() > dataBytes; }},
    };

    for (const auto& c : cases)
        for (const auto existed : {true, false})
        {
            if (existed)
                ASSERT_TRUE (output.replaceWithText ("an earlier render"));
            else
                output.deleteFile();

            Progress progress;
            progress.folder = folder;
            const auto result = RenderCommand::run (
                *options,
                error,
                [&] (const juce::String& line) { progress.notes.add (line); },
                [&]
                {
                    ++progress.asked;
                    return c.stop (progress);
                });
            EXPECT_EQ (result, 1) << c.moment;
            // The message says whether the output was there before the run.
            EXPECT_EQ (error,
                       "stopped before the render was complete; \"" + output.getFullPathName() + "\" " +
                           (existed ? "is left as it was" : "is not written"))
                << c.moment;
            EXPECT_FALSE (progress.notes.joinIntoString ("\n").contains ("Wrote:")) << c.moment;
            if (existed)
                EXPECT_EQ (output.loadFileAsString(), "an earlier render") << c.moment;
            // The folder holds out.wav if it existed and nothing otherwise: no temporary is left
            // in either case.
            EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), existed ? 1 : 0) << c.moment;
        }

    // Never stopped, the same render completes.
    ASSERT_EQ (RenderCommand::run (
                   *options, error, [] (const juce::String&) {}, [] { return false; }),
               0)
        << error;
    EXPECT_GT (output.getSize(), dataBytes);
    folder.deleteRecursively();
}

namespace
{
/** dodarir-render run as a process of its own, its output read a line at a time. Killed and
    reaped if the test leaves early. */
class RenderProcess
{
public:
    /** Where the tool's standard output and error go. */
    enum class Streams
    {
        readByTest, // the output to a pipe that the test reads, the errors to a file
        readerGone, // both to a pipe whose reader has gone, as after `| head -n 1` has its line
        closed,     // neither open, as after `>&- 2>&-`
    };

    // If pipe fails, pid stays -1 and started() is false; every later call then acts on no
    // process.
    RenderProcess (const juce::StringArray& arguments, const juce::File& errors, Streams streams = Streams::readByTest)
    {
        int pipeEnds[2];
        if (::pipe (pipeEnds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        // The child never needs the read end, so it closes its copy.
        posix_spawn_file_actions_addclose (&actions, pipeEnds[0]);
        if (streams == Streams::readByTest)
        {
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_addopen (
                &actions, STDERR_FILENO, errors.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        }
        else if (streams == Streams::readerGone)
        {
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDOUT_FILENO);
            posix_spawn_file_actions_adddup2 (&actions, pipeEnds[1], STDERR_FILENO);
            ::close (std::exchange (pipeEnds[0], -1));
        }
        else
        {
            posix_spawn_file_actions_addclose (&actions, STDOUT_FILENO);
            posix_spawn_file_actions_addclose (&actions, STDERR_FILENO);
        }
        // Runs after the dup2 actions, so the child keeps only its copies on descriptors 1 and 2,
        // or none when both are closed.
        posix_spawn_file_actions_addclose (&actions, pipeEnds[1]);

        // The signals as a shell leaves them for a command in the foreground, whatever this
        // test was started with (a background job ignores SIGINT).
        posix_spawnattr_t attributes;
        posix_spawnattr_init (&attributes);
        sigset_t defaults, none;
        sigemptyset (&defaults);
        sigemptyset (&none);
        // The signals the tool handles get their default actions, and the mask is emptied, so the
        // tool starts as if from a shell's foreground.
        for (const auto signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE})
            sigaddset (&defaults, signal);
        posix_spawnattr_setsigdefault (&attributes, &defaults);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

        // The same path serves as argv[0] and as the program to run.
        std::vector<std::string> strings{DODARIR_RENDER_TOOL};
        for (const auto& argument : arguments)
            strings.push_back (argument.toStdString());
        std::vector<char*> argv;
        // argv points into `strings`, which must stay alive until posix_spawn returns.
        for (auto& string : strings)
            argv.push_back (string.data());
        argv.push_back (nullptr);

        if (::posix_spawn (&pid, DODARIR_RENDER_TOOL, &actions, &attributes, argv.data(), environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy (&actions);
        posix_spawnattr_destroy (&attributes);
        ::close (pipeEnds[1]);
        if (streams == Streams::readByTest)
            output = pipeEnds[0];
        else if (pipeEnds[0] >= 0)
            ::close (pipeEnds[0]);
    }

    ~RenderProcess()
    {
        // A process never reaped by wait is killed and reaped here, so no child outlives a test
        // that returns early.
        if (pid > 0 && ! reaped)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, nullptr, 0);
        }
        if (output >= 0)
            ::close (output);
    }

    bool started() const { return pid > 0; }

    /** The next whole line of the tool's standard output, or nothing at its end or after the
        timeout. */
    std::optional<juce::String> nextLine (double timeoutSeconds)
    {
        // The deadline is per call, so each line gets the whole timeout.
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;
        for (;;)
        {
            // A line already buffered is returned first, without polling, and copied into
            // `everything`.
            if (const auto end = pending.find ('\n'); end != std::string::npos)
            {
                const auto line = pending.substr (0, end);
                pending.erase (0, end + 1);
                everything += line + "\n";
                return juce::String::fromUTF8 (line.c_str());
            }
            const auto left = deadline - juce::Time::getMillisecondCounterHiRes();
            pollfd descriptor{output, POLLIN, 0};
            // One millisecond is added so that a fraction left does not poll for zero. A timeout
            // gives nothing.
            if (left <= 0.0 || ::poll (&descriptor, 1, static_cast<int> (left) + 1) <= 0)
                return std::nullopt;
            char buffer[4096];
            const auto got = ::read (output, buffer, sizeof (buffer));
            // End of file or a read error gives nothing. A partial line stays in `pending`.
            if (got <= 0)
                return std::nullopt;
            pending.append (buffer, static_cast<size_t> (got));
        }
    }

    /** Waits for a line that starts with one of the prefixes; false at the end or the timeout. */
    bool waitForLine (std::initializer_list<const char*> prefixes, double timeoutSeconds)
    {
        // Lines that match no prefix are passed over, each with the full timeout, so the whole
        // wait can exceed timeoutSeconds.
        while (const auto line = nextLine (timeoutSeconds))
            for (const auto* prefix : prefixes)
                if (line->startsWith (prefix))
                    return true;
        return false;
    }

    /** All the lines read so far, and the rest of the output up to the tool's end. */
    std::string allOutput()
    {
        // Drains until end of file or 30 s with no line, then returns the lines read and any
        // unfinished tail.
        while (nextLine (30.0))
        {
        }
        return everything + pending;
    }

    void send (int signal) const { ::kill (pid, signal); }

    /** The wait status, or nothing if the tool has not ended within the timeout. */
    std::optional<int> wait (double timeoutSeconds)
    {
        const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutSeconds * 1000.0;
        for (;;)
        {
            int status = 0;
            // WNOHANG keeps the wait from blocking, so the deadline is checked every 10 ms.
            if (::waitpid (pid, &status, WNOHANG) == pid)
            {
                // Set so that the destructor does not kill a process that has been reaped.
                reaped = true;
                return status;
            }
            if (juce::Time::getMillisecondCounterHiRes() > deadline)
                return std::nullopt;
            juce::Thread::sleep (10);
        }
    }

private:
    // -1 until the spawn succeeds.
    pid_t pid = -1;
    // The read end of the pipe, kept only for readByTest; -1 otherwise.
    int output = -1;
    bool reaped = false;
    // `pending` holds bytes not yet returned as a line; `everything` holds each line returned.
    std::string pending, everything;
};

// Counts the dot-named files in the folder into `count` and returns their total size.
juce::int64 hiddenFilesSize (const juce::File& folder, int& count)
{
    juce::int64 bytes = 0;
    const auto hidden = folder.findChildFiles (juce::File::findFiles, false, ".*");
    count = hidden.size();
    for (const auto& file : hidden)
        bytes += file.getSize();
    return bytes;
}
} // namespace

// The tool itself, stopped as a user or a system stops it: while it prepares the plug-in, and
// while it writes. Nothing is left but what was there.
TEST (RenderTool, StopsOnSignalsAndLeavesNothing)
{
    enum class Moment
    {
        preparing,
        writing
    };
    struct Case
    {
        int signal;
        Moment moment;
        bool outputExists;
    };
    // Each signal at each moment, half with an earlier output to keep. In every case the tool must
    // exit on its own with 128 + the signal, with one line on standard error.
    const Case cases[] = {
        {SIGINT, Moment::preparing, true},
        {SIGTERM, Moment::preparing, false},
        {SIGHUP, Moment::preparing, true},
        {SIGINT, Moment::writing, false},
        {SIGTERM, Moment::writing, true},
        {SIGHUP, Moment::writing, false},
    };

    for (const auto& c : cases)
    {
        const auto label = StopSignals::name (c.signal) + (c.moment == Moment::preparing ? " preparing" : " writing");
        SCOPED_TRACE (label.toStdString());
        const auto folder = scratchFolder();
        const auto output = folder.getChildFile ("out.wav");
        if (c.outputExists)
            ASSERT_TRUE (output.replaceWithText ("an earlier render"));
        struct stat before
        {
        };
        const auto existedBefore = ::stat (output.getFullPathName().toRawUTF8(), &before) == 0;
        // A sibling of the folder, so it is not among the files the folder is checked for.
        const auto errors = folder.getSiblingFile (folder.getFileName() + "-errors.txt");

        // An hour of the built-in signal: far longer than the test waits.
        RenderProcess tool (
            {"--seconds", "3600", "--out", output.getFullPathName(), "--plugin", PluginHost::bundlePath()}, errors);
        ASSERT_TRUE (tool.started());

        if (c.moment == Moment::preparing)
        {
            // The last line before the tool prepares the plug-in; the signal comes while it
            // prepares, runs its pre-roll or has just begun the hour-long render.
            ASSERT_TRUE (tool.waitForLine ({"Render:"}, 60.0)) << tool.allOutput();
            tool.send (c.signal);
        }
        else
        {
            ASSERT_TRUE (tool.waitForLine ({"Ready:", "Warning:"}, 60.0)) << tool.allOutput();
            // Several blocks in the temporary file: the render loop is under way.
            int hidden = 0;
            // Waits until the hidden files hold at least 1 MiB (1048576 bytes), or 60 s pass.
            for (const auto deadline = juce::Time::getMillisecondCounterHiRes() + 60000.0;
                 hiddenFilesSize (folder, hidden) < 1 << 20 && juce::Time::getMillisecondCounterHiRes() < deadline;)
                juce::Thread::sleep (5);
            // Exactly one temporary, already large.
            ASSERT_EQ (hidden, 1);
            ASSERT_GE (hiddenFilesSize (folder, hidden), 1 << 20);
            tool.send (c.signal);
        }

        const auto status = tool.wait (30.0);
        ASSERT_TRUE (status.has_value()) << "the tool did not stop";
        // An exit status of 128 + the signal, e.g. 130 for SIGINT, and not death by the signal
        // itself.
        EXPECT_TRUE (WIFEXITED (*status) && WEXITSTATUS (*status) == 128 + c.signal)
            << "status " << *status << (WIFSIGNALED (*status) ? ": ended by the signal itself" : "");
        const auto lines = tool.allOutput();
        EXPECT_EQ (lines.find ("Wrote:"), std::string::npos) << lines;

        const auto message = errors.loadFileAsString();
        EXPECT_TRUE (message.startsWith ("dodarir-render: " + StopSignals::name (c.signal) +
                                         ": stopped before the render was complete"))
            << message;
        // trimEnd drops the trailing newline; no other newline may remain.
        EXPECT_EQ (message.trimEnd().indexOfChar ('\n'), -1) << message;

        int hidden = 0;
        hiddenFilesSize (folder, hidden);
        EXPECT_EQ (hidden, 0);
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), existedBefore ? 1 : 0);
        if (existedBefore)
        {
            struct stat after
            {
            };
            ASSERT_EQ (::stat (output.getFullPathName().toRawUTF8(), &after), 0);
            // The same inode and the same text: the file was never replaced.
            EXPECT_EQ (after.st_ino, before.st_ino);
            EXPECT_EQ (output.loadFileAsString(), "an earlier render");
        }
        errors.deleteFile();
        folder.deleteRecursively();
    }
}

// A reader that has gone, or no stream at all, loses the tool's lines and nothing else: the
// render completes, or fails with its own exit status.
TEST (RenderTool, AClosedStandardOutputNeitherStopsNorSpoilsTheRender)
{
    using Streams = RenderProcess::Streams;
    struct Case
    {
        Streams streams;
        bool renders;
    };
    // Both kinds of lost stream, with a render that completes and one that fails on an
    // out-of-range value.
    const Case cases[] = {
        {Streams::readerGone, true},
        {Streams::closed, true},
        {Streams::readerGone, false},
        {Streams::closed, false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.streams == Streams::closed ? "closed, " : "reader gone, ") +
                      std::string (c.renders ? "rendering" : "failing"));
        const auto folder = scratchFolder();
        const auto output = folder.getChildFile ("out.wav");
        ASSERT_TRUE (output.replaceWithText ("an earlier render"));
        juce::StringArray arguments{
            "--seconds", "0.05", "--out", output.getFullPathName(), "--plugin", PluginHost::bundlePath()};
        if (! c.renders)
            arguments.addArray ({"--set", "Panner3D_X=4"});

        // The errors file is used only by readByTest, so an empty File serves here.
        RenderProcess tool (arguments, {}, c.streams);
        ASSERT_TRUE (tool.started());
        const auto status = tool.wait (60.0);
        ASSERT_TRUE (status.has_value()) << "the tool did not end";
        // It must exit, not be ended by SIGPIPE or any other signal.
        ASSERT_TRUE (WIFEXITED (*status)) << "ended by signal " << (WIFSIGNALED (*status) ? WTERMSIG (*status) : 0);
        EXPECT_EQ (WEXITSTATUS (*status), c.renders ? 0 : 1);

        if (c.renders)
        {
            juce::AudioFormatManager formats;
            formats.registerBasicFormats();
            const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (output));
            ASSERT_NE (reader, nullptr);
            EXPECT_EQ (reader->lengthInSamples, 2400);
        }
        else
            EXPECT_EQ (output.loadFileAsString(), "an earlier render");
        // Only out.wav is in the folder, replaced by the render or kept by the failure, with no
        // temporary beside it.
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
        EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
        folder.deleteRecursively();
    }
}

#endif
