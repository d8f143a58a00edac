/*
 * Hosts one VST3 plug-in for the render tools: load finds the bundle, instantiates its first
 * plug-in class and wraps the instance, which the host owns for its whole life. A caller then sets
 * the bus layout, calls prepare, and brings the plug-in to a known state with preRoll (offline) or
 * waitUntilReady (real time) before processing blocks in place. Each block goes through process
 * with an emptied MIDI buffer. waitUntilReady feeds a sine probe in windows of whole blocks,
 * compares each window's RMS level with the last until it holds steady, then feeds silence until
 * the output dies away.
 */
#include "RenderHost.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    // A relative path is taken from the current working directory.
    juce::File fileFromArgument (const juce::String& path)
    {
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // Sums the squares in double over the first `samples` of the first `channels` channels; either
    // count at zero gives 0 rather than a division by zero.
    double windowRms (const juce::AudioBuffer<float>& buffer, int channels, int samples)
    {
        double sum = 0.0;
        for (int channel = 0; channel < channels; ++channel)
        {
            const auto* data = buffer.getReadPointer (channel);
            for (int i = 0; i < samples; ++i)
                sum += static_cast<double> (data[i]) * static_cast<double> (data[i]);
        }
        return channels > 0 && samples > 0 ? std::sqrt (sum / (channels * samples)) : 0.0;
    }
} // namespace

RenderHost::RenderHost (std::unique_ptr<juce::AudioPluginInstance> created)
    : instance (std::move (created))
{
}

RenderHost::~RenderHost()
{
    // releaseResources runs here whether or not release() was called before.
    instance->releaseResources();
}

std::unique_ptr<RenderHost>
RenderHost::load (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error)
{
    const auto bundle = fileFromArgument (bundlePath);
    if (! bundle.exists())
    {
        error = "no plug-in bundle at \"" + bundle.getFullPathName() + "\"";
        return nullptr;
    }

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // One description comes back per plug-in class in the bundle; only the first is instantiated.
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
    {
        error = "\"" + bundle.getFullPathName() + "\" does not load as a VST3 plug-in";
        return nullptr;
    }

    juce::String creationError;
    // These creation details are set again by prepare, which the processing methods rely on.
    auto created = format.createInstanceFromDescription (*types.getFirst(), sampleRate, blockSize, creationError);
    if (created == nullptr)
    {
        error = "\"" + bundle.getFullPathName() + "\" loads but gives no instance: " + creationError;
        return nullptr;
    }
    return std::unique_ptr<RenderHost> (new RenderHost (std::move (created)));
}

juce::String RenderHost::defaultBundlePath()
{
    // A path fixed at build time; when nothing exists there, the per-user VST3 folder is tried.
    const juce::File built (DODARIR_BUILT_BUNDLE);
    if (built.exists())
        return built.getFullPathName();
    return juce::File::getSpecialLocation (juce::File::userHomeDirectory)
        .getChildFile (".vst3/Dodarir Zuza.vst3")
        .getFullPathName();
}

juce::String RenderHost::vst3ParameterId (const juce::String& id)
{
    // hashCode is a signed int; as uint32 with bit 31 masked off, a hash of -5 (0xfffffffb)
    // becomes 0x7ffffffb, written as the decimal 2147483643.
    return juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
}

juce::AudioProcessorParameter* RenderHost::findParameter (const juce::String& id) const
{
    // Parameters that are not hosted ones are skipped, and the first whose id matches is returned.
    const auto wanted = vst3ParameterId (id);
    for (auto* parameter : instance->getParameters())
        if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (hosted->getParameterID() == wanted)
                return parameter;
    return nullptr;
}

bool RenderHost::setLayout (int inputChannels, int outputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));
    // Accepting the layout is not enough: the widths are read back and must equal the requested
    // counts.
    return instance->setBusesLayout (layout) && getNumInputChannels() == inputChannels &&
           getNumOutputChannels() == outputChannels;
}

void RenderHost::prepare (double sampleRate, int blockSize, Mode mode)
{
    // The hosting sends it as the setup's process mode and as every block's.
    instance->setNonRealtime (mode == Mode::offline);
    // Set before prepareToPlay so that getSampleRate and getBlockSize, which preRoll and
    // waitUntilReady read, report these values.
    instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
    instance->prepareToPlay (sampleRate, blockSize);
}

void RenderHost::release()
{
    instance->releaseResources();
}

void RenderHost::process (juce::AudioBuffer<float>& block)
{
    // Emptied before every block so that no events the plug-in left in the buffer reach the next
    // one.
    midi.clear();
    instance->processBlock (block, midi);
}

int RenderHost::getNumInputChannels() const
{
    return instance->getMainBusNumInputChannels();
}
int RenderHost::getNumOutputChannels() const
{
    return instance->getMainBusNumOutputChannels();
}

bool RenderHost::preRoll (const std::function<bool()>& stopRequested)
{
    const auto blockSize = juce::jmax (1, instance->getBlockSize());
    // At 48000 Hz this is 4800 samples; with 512-sample blocks the loop runs 10 blocks (5120
    // samples), since it rounds up to whole blocks.
    const auto samples = static_cast<juce::int64> (std::ceil (preRollSeconds * instance->getSampleRate()));
    juce::AudioBuffer<float> block (juce::jmax (1, getNumInputChannels(), getNumOutputChannels()), blockSize);

    for (juce::int64 done = 0; done < samples; done += blockSize)
    {
        if (stopRequested && stopRequested())
            return false;
        block.clear();
        process (block);
    }
    return true;
}

RenderHost::Readiness RenderHost::waitUntilReady (double timeoutSeconds, const std::function<bool()>& stopRequested)
{
    const auto sampleRate = instance->getSampleRate();
    const auto blockSize = juce::jmax (1, instance->getBlockSize());
    const auto inputs = getNumInputChannels();
    const auto outputs = getNumOutputChannels();

    // The probe repeats every `period` samples, and so does any settled response of a
    // time-invariant graph; measured over whole periods its level is exact, block by block.
    const auto period = juce::jmax (8, juce::roundToInt (sampleRate / 1000.0));
    // At 48000 Hz and 512-sample blocks: period 48, blocksPerWindow ceil(1.875) = 2, windowSamples
    // 1024, measuredSamples 1008 (21 whole periods).
    const auto blocksPerWindow = juce::jmax (1, static_cast<int> (std::ceil (0.02 * sampleRate / blockSize)));
    const auto windowSamples = blocksPerWindow * blockSize;
    const auto measuredSamples = juce::jmax (period, windowSamples / period * period);

    // Steady for longer than three of the plug-in's 50 ms graph-update ticks, in audio and in
    // wall time: a graph still to be built or positions still to be derived would show by then.
    constexpr double steadySeconds = 0.15;
    constexpr double steadyDb = 0.01;
    constexpr double silentLevel = 1.0e-7;
    constexpr double audibleLevel = 1.0e-6;

    juce::AudioBuffer<float> block (juce::jmax (inputs, outputs), blockSize);
    juce::AudioBuffer<float> window (juce::jmax (1, outputs), juce::jmax (windowSamples, measuredSamples));
    juce::int64 probePosition = 0;

    const auto runWindow = [&] (bool withProbe)
    {
        window.clear();
        int written = 0;
        while (written < windowSamples)
        {
            block.clear();
            if (withProbe)
                for (int i = 0; i < blockSize; ++i)
                {
                    // probePosition carries the phase across blocks and windows, so the tone runs
                    // on unbroken; every input channel gets the same sample.
                    const auto phase = static_cast<double> ((probePosition + i) % period) / period;
                    const auto sample =
                        static_cast<float> (0.1 * std::sin (juce::MathConstants<double>::twoPi * phase));
                    for (int channel = 0; channel < inputs; ++channel)
                        block.setSample (channel, i, sample);
                }
            // Advances in silent windows too, so a later probe resumes on the same phase grid.
            probePosition += blockSize;
            process (block);
            // Only the output channels are kept; the window always has at least one channel.
            for (int channel = 0; channel < outputs; ++channel)
                window.copyFrom (channel, written, block, channel, 0, blockSize);
            written += blockSize;
        }
        return windowRms (window, outputs, measuredSamples);
    };

    Readiness readiness;
    // Latches: once a stop has been seen, stopRequested is not asked again and every later check
    // returns true.
    const auto stop = [&] { return readiness.stopped = readiness.stopped || (stopRequested && stopRequested()); };
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [start] { return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0; };
    const auto windowSeconds = windowSamples / sampleRate;

    double previousRms = 0.0;
    double steadyAudio = 0.0;
    double steadySince = 0.0;

    while (elapsed() < timeoutSeconds && ! stop())
    {
        const auto rms = runWindow (true);
        const bool audible = rms > audibleLevel;
        readiness.responded = readiness.responded || audible;

        // Steady means this window and the last are both audible and differ by under 0.01 dB.
        if (audible && previousRms > audibleLevel && std::abs (20.0 * std::log10 (rms / previousRms)) < steadyDb)
        {
            // The wall-time mark is taken at the first steady window of a run; any window that is
            // not steady resets the audio count.
            if (steadyAudio == 0.0)
                steadySince = elapsed();
            steadyAudio += windowSeconds;
            if (steadyAudio >= steadySeconds && elapsed() - steadySince >= steadySeconds)
            {
                readiness.settled = true;
                break;
            }
        }
        else
        {
            steadyAudio = 0.0;
        }
        previousRms = rms;

        // Give the plug-in's message thread room, and serve our own (the hosting posts to it).
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }

    // Let tails (reverberant responses, filter states) die away before the render begins.
    if (readiness.responded && ! readiness.stopped)
    {
        int quietWindows = 0;
        // Silent windows run until two in a row peak below 1e-7 on channel 0, until 5 s of audio
        // have been flushed, or until a stop.
        for (double flushed = 0.0; flushed < 5.0 && quietWindows < 2 && ! stop(); flushed += windowSeconds)
        {
            runWindow (false);
            const auto peak = window.getMagnitude (0, windowSamples);
            quietWindows = peak < silentLevel ? quietWindows + 1 : 0;
        }
    }

    // Includes the time spent flushing the tail.
    readiness.secondsWaited = elapsed();
    return readiness;
}
} // namespace zozavodi
