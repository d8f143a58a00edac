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
#include "tools/TestSignals.h"

#include <cmath>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace zozavodi;

namespace
{
// Splits a command line as a shell would, with double quotes around paths that hold spaces.
juce::StringArray split (const juce::String& commandLine)
{
    auto arguments = juce::StringArray::fromTokens (commandLine, " ", "\"");
    for (auto& argument : arguments)
        argument = argument.unquoted();
    return arguments;
}

juce::File scratchFolder()
{
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("dodarir-render-test-" + juce::String (juce::Time::currentTimeMillis()));
    folder.createDirectory();
    return folder;
}

void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto stream = file.createOutputStream();
    ASSERT_NE (stream, nullptr);
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

/** A 16-bit PCM WAV file written byte by byte, its header free to claim what it likes. */
void writeRawWav (const juce::File& file, juce::uint32 sampleRate, juce::uint32 claimedDataBytes, int actualDataBytes)
{
    juce::MemoryOutputStream out;
    const auto channels = 1, bits = 16;
    out.write ("RIFF", 4);
    out.writeInt (static_cast<int> (36 + static_cast<juce::uint32> (actualDataBytes)));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort (channels);
    out.writeInt (static_cast<int> (sampleRate));
    out.writeInt (static_cast<int> (sampleRate * channels * bits / 8));
    out.writeShort (channels * bits / 8);
    out.writeShort (bits);
    out.write ("data", 4);
    out.writeInt (static_cast<int> (claimedDataBytes));
    out.writeRepeatedByte (0, static_cast<size_t> (actualDataBytes));
    ASSERT_TRUE (file.replaceWithData (out.getData(), out.getDataSize()));
}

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
    ASSERT_EQ (options->settings.size(), 2u);
    EXPECT_EQ (options->settings[0].id, "OutputChannelConfig");
    EXPECT_EQ (options->settings[0].value, "Stereo");
    EXPECT_EQ (options->settings[1].value, "-6");
    ASSERT_EQ (options->ramps.size(), 2u);
    EXPECT_EQ (options->ramps[1].id, "Panner3D_Y");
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
        {"--out x.wav --in a.wav --seconds 2", "--seconds sets the length of the built-in signal"},
    };

    for (const auto& c : cases)
    {
        juce::String error;
        EXPECT_FALSE (RenderOptions::parse (split (c.commandLine), error).has_value()) << c.commandLine;
        EXPECT_TRUE (error.contains (c.errorPart)) << c.commandLine << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
    }

    juce::String error;
    const auto help = RenderOptions::parse (split ("--help"), error);
    ASSERT_TRUE (help.has_value());
    EXPECT_TRUE (help->showHelp);
}

TEST (RenderOptions, NumbersAreReadWhole)
{
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"3", 3.0},
        {"-0.25", -0.25},
        {" 1e3 ", 1000.0},
        {"3x", std::nullopt},
        {"x", std::nullopt},
        {"", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e999", std::nullopt},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (parseNumber (text), expected) << '"' << text << '"';
}

// The plug-in's kinds of parameter, as the framework's classes convert them: the same calls the
// VST3 wrapper makes for a host.
TEST (HostParameterView, ResolvesOwnUnitsAndChoiceNamesAndRejectsTheRest)
{
    juce::AudioParameterFloat position ({"X", 1}, "X", -3.0f, 3.0f, 0.0f);
    juce::AudioParameterFloat gain ({"Gain", 1},
                                    "Gain",
                                    juce::NormalisableRange<float> (-20.0f, 12.0f),
                                    0.0f,
                                    juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                        [] (float value, int) { return juce::String (value, 1) + "dB"; }));
    // Radians, shown as degrees: its display says nothing of its own range.
    constexpr auto pi = juce::MathConstants<float>::pi;
    juce::AudioParameterFloat angle ({"Yaw", 1},
                                     "Yaw",
                                     juce::NormalisableRange<float> (-pi, pi),
                                     0.0f,
                                     juce::AudioParameterFloatAttributes().withStringFromValueFunction (
                                         [] (float value, int)
                                         { return juce::String (juce::roundToInt (value * 180.0f / pi)); }));
    juce::AudioParameterInt order ({"Order", 1}, "Order", 1, 7, 7);
    juce::AudioParameterChoice output ({"Output", 1}, "Output", {"Mono", "Stereo", "Binaural(ZUD)"}, 2);
    juce::AudioParameterBool link ({"Link", 1}, "Link", false);

    struct Case
    {
        juce::AudioProcessorParameter& parameter;
        const char* text;
        std::optional<float> normalised;
        const char* errorPart;
    };
    const Case cases[] = {
        {position, "0", 0.5f, ""},
        {position, "-3", 0.0f, ""},
        {position, "3", 1.0f, ""},
        {position, "-1.5", 0.25f, ""},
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
        const auto view = HostParameterView::of (c.parameter.getName (64), c.parameter);
        const auto resolution = view.resolve (c.text);
        if (c.normalised)
        {
            ASSERT_TRUE (resolution.normalised.has_value()) << c.text << ": " << resolution.error;
            EXPECT_NEAR (*resolution.normalised, *c.normalised, 1.0e-5f) << c.parameter.getName (64) << " " << c.text;
        }
        else
        {
            EXPECT_FALSE (resolution.normalised.has_value()) << c.parameter.getName (64) << " " << c.text;
            EXPECT_TRUE (resolution.error.contains (c.errorPart)) << resolution.error;
        }
    }
}

// Through the VST3 wrapper a host sees less: no ranges, and the order parameter as continuous.
TEST (HostParameterView, ResolvesTheBundlesParametersAsAHostSeesThem)
{
    juce::String error;
    auto host = RenderHost::load (PluginHost::bundlePath(), 48000.0, 512, error);
    ASSERT_NE (host, nullptr) << error;

    struct Case
    {
        const char* id;
        const char* text;
        std::optional<float> normalised;
        const char* errorPart;
    };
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
        {ParameterIds::outputChannelConfig, "stereo", 0.5f, ""},
        {ParameterIds::outputChannelConfig, "5.1", std::nullopt, "is not one of Mono, Stereo, Binaural(ZUD)"},
        {ParameterIds::widthHeightLink, "On", 1.0f, ""},
        {ParameterIds::distanceGainAttCurve, "linear", 0.5f, ""},
    };

    for (const auto& c : cases)
    {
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
    for (int i = 0; i < length; ++i)
        audio.setSample (0, i, 0.3f * std::sin (0.05f * static_cast<float> (i)));
    writeWav (input, audio, rate);

    // The plug-in reads each block's automation in that block: the file does not depend on how
    // fast the blocks follow one another.
    std::vector<juce::AudioBuffer<float>> renders;
    for (int run = 0; run < 2; ++run)
    {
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
        renders.emplace_back (2, length);
        ASSERT_TRUE (reader->read (&renders.back(), 0, length, 0, true, true));
    }

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (renders[0].getSample (channel, i), renders[1].getSample (channel, i))
                << "channel " << channel << ", sample " << i;
    EXPECT_GT (renders[0].getMagnitude (0, length), 0.01f);
    folder.deleteRecursively();
}

TEST (TestSignals, VoiceIsSpeechLikeAndRepeatable)
{
    const auto voice = TestSignals::voice (48000.0, 4.0);
    ASSERT_EQ (voice.getNumChannels(), 1);
    ASSERT_EQ (voice.getNumSamples(), 192000);
    EXPECT_NEAR (voice.getMagnitude (0, 0, voice.getNumSamples()), 0.5f, 1.0e-6f);
    // Phrases end in a pause, and speech has level in between.
    EXPECT_EQ (voice.getMagnitude (0, 1700 * 48, 250 * 48), 0.0f);
    EXPECT_GT (voice.getRMSLevel (0, 200 * 48, 1000 * 48), 0.02f);

    const auto again = TestSignals::voice (48000.0, 4.0);
    for (int i = 0; i < voice.getNumSamples(); i += 997)
        ASSERT_EQ (voice.getSample (0, i), again.getSample (0, i));

    for (const auto rate : {8000.0, 44100.0, 192000.0})
    {
        const auto other = TestSignals::voice (rate, 0.5);
        for (int i = 0; i < other.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (other.getSample (0, i))) << rate;
    }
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
    EXPECT_FALSE (back->buildWallMs.has_value());
    EXPECT_NEAR (back->pluginMb, 40.5, 1.0e-2);
    EXPECT_NEAR (*back->referenceCpuPercent, 2.71828, 1.0e-5);
    EXPECT_NEAR (back->referenceP99BlockMicros, 50.5, 1.0e-3);
    EXPECT_NEAR (*back->ratioToReference, 1.15573, 1.0e-5);
    EXPECT_EQ (back->error, "one line");
    EXPECT_FALSE (BenchCell::Result::fromLine ("garbage").has_value());

    // A cell of another output has no reference.
    result.referenceCpuPercent.reset();
    result.ratioToReference.reset();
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
    const auto back = BenchScenario::Result::fromLine (result.toLine());
    ASSERT_TRUE (back.has_value());
    EXPECT_EQ (back->index, 3);
    EXPECT_NEAR (back->measuredCpuPercent, 1.41421, 1.0e-5);
    EXPECT_NEAR (back->baselineCpuPercent, 0.70711, 1.0e-5);
    EXPECT_NEAR (*back->ratio, 2.0, 1.0e-5);
    EXPECT_EQ (back->error, "a fault");

    result.ratio.reset();
    EXPECT_FALSE (BenchScenario::Result::fromLine (result.toLine())->ratio.has_value());
    EXPECT_FALSE (BenchScenario::Result::fromLine ("garbage").has_value());
}

TEST (RenderCommand, ReportsEachFaultInOneLineAndWritesNothing)
{
    const auto folder = scratchFolder();
    const auto notAudio = folder.getChildFile ("notes.wav");
    notAudio.replaceWithText ("not audio");
    juce::AudioBuffer<float> quad (4, 100);
    quad.clear();
    writeWav (folder.getChildFile ("quad.wav"), quad, 48000.0);

    struct Case
    {
        juce::String arguments;
        juce::String errorPart;
    };
    const auto bundle = "\"" + PluginHost::bundlePath() + "\"";
    const Case cases[] = {
        {"--plugin \"" + folder.getFullPathName() + "\"", "does not load as a VST3 plug-in"},
        {"--plugin \"" + folder.getChildFile ("none.vst3").getFullPathName() + "\"", "no plug-in bundle at"},
        {"--plugin " + bundle + " --set Panner3D_Q=1", "unknown parameter id \"Panner3D_Q\""},
        {"--plugin " + bundle + " --set Panner3D_X=4", "Panner3D_X: 4 is out of range (-3 to 3)"},
        {"--plugin " + bundle + " --automate Panner3D_X=0:-7", "Panner3D_X: -7 is out of range (-3 to 3)"},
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
        ASSERT_TRUE (options.has_value()) << error;

        juce::StringArray notes;
        EXPECT_EQ (RenderCommand::run (*options, error, [&notes] (const juce::String& line) { notes.add (line); }), 1)
            << c.arguments;
        EXPECT_TRUE (error.contains (c.errorPart)) << c.arguments << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        EXPECT_FALSE (output.exists()) << c.arguments;
    }
    folder.deleteRecursively();
}

TEST (RenderCommand, HostileInputsAreRefusedInOneLine)
{
    const auto folder = scratchFolder();
    const auto claimsFourGigabytes = folder.getChildFile ("claims-4GB.wav");
    writeRawWav (claimsFourGigabytes, 48000, 0xfffffff0u, 400);
    const auto claimsMore = folder.getChildFile ("claims-more.wav");
    writeRawWav (claimsMore, 48000, 96000, 400);
    const auto oneHertz = folder.getChildFile ("1Hz.wav");
    writeRawWav (oneHertz, 1, 200, 200);
    const auto oneMegahertz = folder.getChildFile ("1MHz.wav");
    writeRawWav (oneMegahertz, 1000000, 200, 200);
    const auto pipe = folder.getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0644), 0);
    const auto unreadable = folder.getChildFile ("unreadable.wav");
    writeRawWav (unreadable, 48000, 200, 200);
    ::chmod (unreadable.getFullPathName().toRawUTF8(), 0);

    struct Case
    {
        juce::File input;
        juce::String errorPart;
    };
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
    ASSERT_EQ (::symlink (emptyFolder.getFullPathName().toRawUTF8(), folderLink.getFullPathName().toRawUTF8()), 0);
    std::vector<juce::File> others{emptyFolder, pipe, folderLink};
    // A device node like /dev/full, where the system lets us make one.
    const auto device = folder.getChildFile ("full.wav");
    if (::mknod (device.getFullPathName().toRawUTF8(), S_IFCHR | 0666, makedev (1, 7)) == 0)
        others.push_back (device);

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
        ASSERT_EQ (::lstat (other.getFullPathName().toRawUTF8(), &before), 0);
        const auto [result, error] = renderTo (other);
        EXPECT_EQ (result, 1) << other.getFileName();
        EXPECT_TRUE (error.contains ("is not a regular file")) << other.getFileName() << " gave: " << error;
        EXPECT_FALSE (error.containsChar ('\n')) << error;
        ASSERT_EQ (::lstat (other.getFullPathName().toRawUTF8(), &after), 0) << other.getFileName() << " was removed";
        EXPECT_EQ (before.st_mode, after.st_mode) << other.getFileName();
        EXPECT_EQ (before.st_ino, after.st_ino) << other.getFileName();
    }

    // An existing file is replaced whole, and nothing is left beside it.
    const auto existing = folder.getChildFile ("existing.wav");
    existing.replaceWithText (juce::String::repeatedString ("old ", 100000));
    const auto [result, error] = renderTo (existing);
    ASSERT_EQ (result, 0) << error;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (existing));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->lengthInSamples, 2400);
    EXPECT_LT (existing.getSize(), reader->lengthInSamples * 2 * 4 + 1024); // no trace of the old text
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"),
               static_cast<int> (others.size()) + 1);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles, false, ".*").size(), 0);
    folder.deleteRecursively();
}

TEST (RenderInput, AnHourAtTheHighestRateIsCountedIn64BitsAndStreamed)
{
    juce::String error;
    const auto options = RenderOptions::parse (split ("--out x.wav --sample-rate 768000 --seconds 3600"), error);
    ASSERT_TRUE (options.has_value()) << error;
    const auto input = RenderInput::open (*options, error);
    ASSERT_NE (input, nullptr) << error;
    EXPECT_EQ (input->getLengthInSamples(), 768000LL * 3600);

    // The stream gives what the whole signal would hold.
    const auto whole = TestSignals::voice (768000.0, 0.01);
    const auto shortOptions = RenderOptions::parse (split ("--out x.wav --sample-rate 768000 --seconds 0.01"), error);
    const auto streamed = RenderInput::open (*shortOptions, error);
    ASSERT_NE (streamed, nullptr) << error;
    juce::AudioBuffer<float> block (2, 1000);
    for (int start = 0; start < whole.getNumSamples(); start += 1000)
    {
        const auto length = std::min (1000, whole.getNumSamples() - start);
        ASSERT_TRUE (streamed->read (block, length));
        for (int i = 0; i < length; ++i)
            ASSERT_EQ (block.getSample (0, i), whole.getSample (0, start + i)) << start + i;
    }
}

TEST (RenderCommand, RendersAShortFileThroughTheBundle)
{
    const auto folder = scratchFolder();
    const auto input = folder.getChildFile ("in.wav");
    constexpr double rate = 44100.0;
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
        EXPECT_TRUE (reader->usesFloatingPointData);

        juce::AudioBuffer<float> rendered (c.channels, length);
        ASSERT_TRUE (reader->read (&rendered, 0, length, 0, true, true));
        for (int channel = 0; channel < c.channels; ++channel)
            for (int i = 0; i < length; ++i)
                ASSERT_TRUE (std::isfinite (rendered.getSample (channel, i)) &&
                             std::abs (rendered.getSample (channel, i)) <= 2.0f);
        EXPECT_TRUE (notes.joinIntoString ("\n").contains ("Wrote:")) << notes.joinIntoString ("\n");
    }
    folder.deleteRecursively();
}

#endif
