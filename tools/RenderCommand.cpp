#include "RenderCommand.h"

#include "AutomationLane.h"
#include "HostParameterView.h"
#include "RenderHost.h"
#include "RenderInput.h"
#include "RenderOutput.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"

#include <algorithm>
#include <juce_audio_formats/juce_audio_formats.h>
#include <sys/stat.h>

namespace zozavodi
{
namespace
{
    juce::File fileFromArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Whether two paths name one file, whatever the spelling: a symbolic link (followed to the
    // end), a hard link, "..", a folder reached through a link.
    bool isSameFile (const juce::File& a, const juce::File& b)
    {
        struct stat first
        {
        }, second{};
        return ::stat (a.getFullPathName().toRawUTF8(), &first) == 0 &&
               ::stat (b.getFullPathName().toRawUTF8(), &second) == 0 && first.st_dev == second.st_dev &&
               first.st_ino == second.st_ino;
    }

    // The output width a host gives the track: the chosen output configuration's channel count.
    int outputChannelsFor (const juce::String& configurationName)
    {
        const auto channels = getNumChannels (getChannelConfigFromName (configurationName, 1));
        return channels > 0 ? channels : 2;
    }
} // namespace

int RenderCommand::run (const RenderOptions& options,
                        juce::String& error,
                        const Report& note,
                        const StopRequest& stopRequested)
{
    const auto stopAsked = [&] { return stopRequested && stopRequested(); };
    const auto stop = [&]
    {
        // --out is only ever renamed into place, so what is there now is what was there before.
        error = "stopped before the render was complete; \"" + options.outputPath + "\" " +
                (fileFromArgument (options.outputPath).exists() ? "is left as it was" : "is not written");
        return 1;
    };

    const auto input = RenderInput::open (options, error);
    if (input == nullptr)
        return 1;

    const auto output = fileFromArgument (options.outputPath);
    if (options.inputPath.isNotEmpty() &&
        (output == fileFromArgument (options.inputPath) || isSameFile (output, fileFromArgument (options.inputPath))))
    {
        error = "--out would overwrite the input \"" + options.inputPath + "\"";
        return 1;
    }

    const auto bundlePath = options.pluginPath.isNotEmpty() ? options.pluginPath : RenderHost::defaultBundlePath();
    auto host = RenderHost::load (bundlePath, input->getSampleRate(), options.blockSize, error);
    if (host == nullptr)
        return 1;
    if (stopAsked())
        return stop();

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

    const auto resolveOne = [&] (const juce::String& id,
                                 const juce::String& text,
                                 juce::AudioProcessorParameter*& parameter,
                                 float& value,
                                 bool mustAutomate)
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
        Resolved resolved{nullptr, 0.0f, {}};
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
        if (! resolveOne (ramp.id, ramp.from, parameter, from, true) ||
            ! resolveOne (ramp.id, ramp.to, parameter, to, true))
            return 1;
        lanes.emplace_back (*parameter, from, to);
        settings.push_back ({parameter, from, {}});
        described.add (ramp.id + " " + parameter->getText (from, 64) + " -> " + parameter->getText (to, 64));
    }

    if (outputConfiguration.isEmpty())
        if (auto* parameter = host->findParameter (ParameterIds::outputChannelConfig))
            outputConfiguration = parameter->getCurrentValueAsText();

    const auto inputChannels = input->getNumChannels();
    const auto outputChannels = outputChannelsFor (outputConfiguration);
    if (! host->setLayout (inputChannels, outputChannels))
    {
        error = "the plug-in refuses " + juce::String (inputChannels) + " input and " + juce::String (outputChannels) +
                " output channels";
        return 1;
    }

    if (stopAsked())
        return stop();
    // From here on, leaving removes the temporary file unless it was committed.
    auto writer = RenderOutput::create (output, input->getSampleRate(), outputChannels, error);
    if (writer == nullptr)
        return 1;

    note ("Plug-in:  " + fileFromArgument (bundlePath).getFullPathName());
    note ("Input:    " + input->getDescription());
    note ("Render:   " + formatNumber (input->getSampleRate()) + " Hz, blocks of " + juce::String (options.blockSize) +
          ", " + juce::String (inputChannels) + " in, " + juce::String (outputChannels) + " out (" +
          (outputConfiguration.isNotEmpty() ? outputConfiguration : juce::String ("?")) + ")");
    if (! described.isEmpty())
        note ("Settings: " + described.joinIntoString (", "));

    host->prepare (input->getSampleRate(), options.blockSize, RenderHost::Mode::offline);
    for (const auto& setting : settings)
        setting.parameter->setValue (setting.value);

    // Offline, as a DAW exports: the plug-in builds what it needs within the blocks themselves, so
    // the same blocks give the same bytes however loaded the machine is.
    if (! host->preRoll (stopRequested))
        return stop();
    note ("Ready:    the plug-in ran " + formatNumber (RenderHost::preRollSeconds) +
          " s of silence offline, fading its processing graph in");

    // Streamed block by block: a long render holds neither its input nor its output.
    const auto total = input->getLengthInSamples();
    juce::AudioBuffer<float> block (juce::jmax (inputChannels, outputChannels), options.blockSize);
    float peak = 0.0f;

    // The plug-in reads each block's parameter values in that block, so blocks follow one another
    // at full speed and the output does not depend on the machine's load.
    for (juce::int64 start = 0; start < total; start += options.blockSize)
    {
        if (stopAsked())
            return stop();
        const auto length = static_cast<int> (std::min<juce::int64> (options.blockSize, total - start));
        for (auto& lane : lanes)
            lane.apply (start, total);

        juce::AudioBuffer<float> view (block.getArrayOfWritePointers(), block.getNumChannels(), length);
        view.clear();
        if (! input->read (view, length, error))
            return 1;
        host->process (view);
        if (! writer->write (view, length, error))
            return 1;
        for (int channel = 0; channel < outputChannels; ++channel)
            peak = std::max (peak, view.getMagnitude (channel, 0, length));
    }
    host->release();

    // The last moment to stop: once renamed, the render is complete and in place.
    if (! writer->finish (error))
        return 1;
    if (stopAsked())
        return stop();
    if (! writer->commit (error))
        return 1;

    note ("Wrote:    " + output.getFullPathName() + " (" + juce::String (outputChannels) + " ch, " +
          formatNumber (static_cast<double> (total) / input->getSampleRate()) + " s, peak " +
          (peak > 0.0f ? formatNumber (std::round (juce::Decibels::gainToDecibels (peak) * 10.0f) / 10.0) + " dBFS"
                       : juce::String ("silent")) +
          ")");
    return 0;
}
} // namespace zozavodi
