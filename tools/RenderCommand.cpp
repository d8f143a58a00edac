#include "RenderCommand.h"

#include "AutomationLane.h"
#include "HostParameterView.h"
#include "RenderHost.h"
#include "TestSignals.h"

#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace zozavodi
{
namespace
{
    juce::File fileFromArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    struct Input
    {
        juce::AudioBuffer<float> audio;
        double sampleRate = 0.0;
        juce::String description;
    };

    std::optional<Input> readInput (const RenderOptions& options, juce::String& error)
    {
        Input input;
        if (options.inputPath.isEmpty())
        {
            input.sampleRate = options.sampleRate > 0.0 ? options.sampleRate : RenderOptions::defaultSampleRate;
            const auto seconds = options.seconds > 0.0 ? options.seconds : RenderOptions::defaultSeconds;
            input.audio = TestSignals::voice (input.sampleRate, seconds);
            input.description = "the built-in voice-like signal (mono, " + formatNumber (seconds) + " s)";
            return input;
        }

        const auto file = fileFromArgument (options.inputPath);
        if (! file.existsAsFile())
        {
            error = "cannot read \"" + options.inputPath + "\": no such file";
            return std::nullopt;
        }

        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        const std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
        if (reader == nullptr)
        {
            error = "cannot read \"" + options.inputPath + "\": not an audio file in a format this tool reads ("
                    + formats.getWildcardForAllFormats() + ")";
            return std::nullopt;
        }
        if (reader->numChannels < 1 || reader->numChannels > 2)
        {
            error = "cannot use \"" + options.inputPath + "\": it has " + juce::String (reader->numChannels)
                    + " channels; the plug-in takes mono or stereo";
            return std::nullopt;
        }
        if (reader->lengthInSamples > std::numeric_limits<int>::max() / 2)
        {
            error = "cannot use \"" + options.inputPath + "\": it is too long";
            return std::nullopt;
        }
        if (options.sampleRate > 0.0 && options.sampleRate != reader->sampleRate)
        {
            error = "--sample-rate " + formatNumber (options.sampleRate) + " differs from the "
                    + formatNumber (reader->sampleRate) + " Hz of \"" + options.inputPath + "\"; the render does not resample";
            return std::nullopt;
        }

        const auto length = static_cast<int> (reader->lengthInSamples);
        input.audio.setSize (static_cast<int> (reader->numChannels), length);
        input.audio.clear();
        if (! reader->read (&input.audio, 0, length, 0, true, true))
        {
            error = "cannot read \"" + options.inputPath + "\": the audio data is damaged";
            return std::nullopt;
        }
        input.sampleRate = reader->sampleRate;
        input.description = "\"" + options.inputPath + "\" (" + juce::String (input.audio.getNumChannels()) + " ch, "
                            + formatNumber (input.audio.getNumSamples() / input.sampleRate) + " s)";
        return input;
    }

    // The output width a host gives the track: the chosen output configuration's channel count.
    int outputChannelsFor (const juce::String& configurationName)
    {
        const auto channels = getNumChannels (getChannelConfigFromName (configurationName, 1));
        return channels > 0 ? channels : 2;
    }
} // namespace

int RenderCommand::run (const RenderOptions& options, juce::String& error, const Report& note)
{
    const auto input = readInput (options, error);
    if (! input)
        return 1;

    const auto output = fileFromArgument (options.outputPath);
    if (options.inputPath.isNotEmpty() && output == fileFromArgument (options.inputPath))
    {
        error = "--out would overwrite the input \"" + options.inputPath + "\"";
        return 1;
    }

    const auto bundlePath = options.pluginPath.isNotEmpty() ? options.pluginPath : RenderHost::defaultBundlePath();
    auto host = RenderHost::load (bundlePath, input->sampleRate, options.blockSize, error);
    if (host == nullptr)
        return 1;

    // Resolve everything against the hosted parameters before any audio runs.
    struct Resolved
    {
        juce::AudioProcessorParameter* parameter;
        float value;
        juce::String text;
    };
    std::vector<Resolved> settings;
    std::vector<AutomationLane> lanes;
    juce::StringArray described;
    juce::String outputConfiguration;

    const auto resolveOne = [&] (const juce::String& id, const juce::String& text, juce::AudioProcessorParameter*& parameter,
                                 float& value, bool mustAutomate)
    {
        parameter = host->findParameter (id);
        if (parameter == nullptr)
        {
            error = "unknown parameter id \"" + id + "\"";
            return false;
        }
        const auto view = HostParameterView::of (id, *parameter);
        if (mustAutomate && ! view.isAutomatable())
        {
            error = id + " cannot be automated (hosts offer no automation lane for it); use --set";
            return false;
        }
        const auto resolution = view.resolve (text);
        if (! resolution.normalised)
        {
            error = resolution.error;
            return false;
        }
        value = *resolution.normalised;
        return true;
    };

    for (const auto& setting : options.settings)
    {
        Resolved resolved { nullptr, 0.0f, {} };
        if (! resolveOne (setting.id, setting.value, resolved.parameter, resolved.value, false))
            return 1;
        resolved.text = resolved.parameter->getText (resolved.value, 64);
        settings.push_back (resolved);
        described.add (setting.id + "=" + resolved.text);
        if (setting.id == ParameterIds::outputChannelConfig)
            outputConfiguration = resolved.text;
    }

    for (const auto& ramp : options.ramps)
    {
        juce::AudioProcessorParameter* parameter = nullptr;
        float from = 0.0f, to = 0.0f;
        if (! resolveOne (ramp.id, ramp.from, parameter, from, true) || ! resolveOne (ramp.id, ramp.to, parameter, to, true))
            return 1;
        lanes.emplace_back (*parameter, from, to);
        settings.push_back ({ parameter, from, {} });
        described.add (ramp.id + " " + parameter->getText (from, 64) + " -> " + parameter->getText (to, 64));
    }

    if (outputConfiguration.isEmpty())
        if (auto* parameter = host->findParameter (ParameterIds::outputChannelConfig))
            outputConfiguration = parameter->getCurrentValueAsText();

    const auto inputChannels = input->audio.getNumChannels();
    const auto outputChannels = outputChannelsFor (outputConfiguration);
    if (! host->setLayout (inputChannels, outputChannels))
    {
        error = "the plug-in refuses " + juce::String (inputChannels) + " input and " + juce::String (outputChannels)
                + " output channels";
        return 1;
    }

    if (! output.getParentDirectory().createDirectory())
    {
        error = "cannot write \"" + options.outputPath + "\": cannot create its folder";
        return 1;
    }
    output.deleteFile();
    auto stream = output.createOutputStream();
    std::unique_ptr<juce::AudioFormatWriter> writer;
    if (stream != nullptr)
        writer.reset (juce::WavAudioFormat().createWriterFor (stream.get(), input->sampleRate,
                                                              static_cast<unsigned int> (outputChannels), 32, {}, 0));
    if (writer == nullptr)
    {
        error = "cannot write \"" + options.outputPath + "\"";
        return 1;
    }
    stream.release(); // the writer owns it now

    note ("Plug-in:  " + fileFromArgument (bundlePath).getFullPathName());
    note ("Input:    " + input->description);
    note ("Render:   " + formatNumber (input->sampleRate) + " Hz, blocks of " + juce::String (options.blockSize) + ", "
          + juce::String (inputChannels) + " in, " + juce::String (outputChannels) + " out ("
          + (outputConfiguration.isNotEmpty() ? outputConfiguration : juce::String ("?")) + ")");
    if (! described.isEmpty())
        note ("Settings: " + described.joinIntoString (", "));

    host->prepare (input->sampleRate, options.blockSize);
    for (const auto& setting : settings)
        setting.parameter->setValue (setting.value);

    const auto readiness = host->waitUntilReady (readyTimeoutSeconds);
    if (readiness.settled)
        note ("Ready:    the plug-in's output settled after " + formatNumber (std::round (readiness.secondsWaited * 100.0) / 100.0) + " s");
    else if (readiness.responded)
        note ("Warning:  the plug-in's output answered but did not settle within " + formatNumber (readyTimeoutSeconds)
              + " s; rendering what it gives");
    else
        note ("Warning:  the plug-in's output stayed silent for " + formatNumber (readyTimeoutSeconds)
              + " s (no processing graph yet?); rendering what it gives");

    const auto total = input->audio.getNumSamples();
    juce::AudioBuffer<float> rendered (outputChannels, total);
    juce::AudioBuffer<float> block (juce::jmax (inputChannels, outputChannels), options.blockSize);

    // The plug-in reads each block's parameter values in that block, so blocks follow one another
    // at full speed and the output does not depend on the machine's load.
    for (int start = 0; start < total; start += options.blockSize)
    {
        const auto length = juce::jmin (options.blockSize, total - start);
        for (auto& lane : lanes)
            lane.apply (start, total);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), length);
        view.clear();
        for (int channel = 0; channel < inputChannels; ++channel)
            view.copyFrom (channel, 0, input->audio, channel, start, length);
        host->process (view);
        for (int channel = 0; channel < outputChannels; ++channel)
            rendered.copyFrom (channel, start, view, channel, 0, length);
    }
    host->release();

    if (! writer->writeFromAudioSampleBuffer (rendered, 0, total) || ! writer->flush())
    {
        error = "cannot write \"" + options.outputPath + "\": writing failed";
        return 1;
    }
    writer.reset();

    const auto peak = rendered.getMagnitude (0, total);
    note ("Wrote:    " + output.getFullPathName() + " (" + juce::String (outputChannels) + " ch, "
          + formatNumber (total / input->sampleRate) + " s, peak "
          + (peak > 0.0f ? formatNumber (std::round (juce::Decibels::gainToDecibels (peak) * 10.0f) / 10.0) + " dBFS" : juce::String ("silent"))
          + ")");
    return 0;
}
} // namespace zozavodi
