/*
 * Implements the plugin processor, which owns the parameter manager and the processing graph and
 * passes each host block through the channel-order mapper, the level analysers and the graph.
 * prepareToPlay sizes the analysers and the mapper to the current buses, then tells audio-state
 * listeners the new rate. Stored state is applied later on the message thread through a weak
 * reference. A bus layout is applied to the framework and the graph together, or rolled back.
 */
#include "core/DodarirAudioProcessor.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/PluginStateSerializer.h"
#include "core/SampleGuard.h"
#include "engine/MainProcessorGraph.h"
#include "ui/DodarirAudioProcessorEditor.h"

#include <algorithm>

namespace zozavodi
{
namespace ConfigStateIds
{
    const juce::Identifier type { "ConfigState" };
    const juce::Identifier isAdvanced { "isAdvanced" };
    const juce::Identifier isDark { "isDark" };
} // namespace ConfigStateIds

namespace
{
    // clipLimit is the bound handed to SampleGuard::clip on the output; the analyser times are in
    // milliseconds and reach the analysers with each new sample rate.
    constexpr float clipLimit = 2.0f;
    constexpr double analyserWindowMs = 30.0;
    constexpr double analyserHoldMs = 60.0;

    // Channel count of the first bus in the given direction, or 0 when the processor has none.
    int mainBusChannels (const juce::AudioProcessor& processor, bool isInput)
    {
        return processor.getBusCount (isInput) > 0 ? processor.getChannelCountOfBus (isInput, 0) : 0;
    }

    int firstBusChannels (const juce::AudioProcessor::BusesLayout& layouts, bool isInput)
    {
        const auto& buses = isInput ? layouts.inputBuses : layouts.outputBuses;
        return buses.isEmpty() ? 0 : buses.getReference (0).size();
    }

    // Smallest and largest channel count over the ids. An empty set gives the int maximum and 0,
    // which no width can satisfy. Example: ids with 1 and 2 channels give {1, 2}.
    std::pair<int, int> channelRange (const std::set<int>& ids)
    {
        int smallest = std::numeric_limits<int>::max();
        int largest = 0;
        for (const auto id : ids)
        {
            smallest = std::min (smallest, getNumChannels (id));
            largest = std::max (largest, getNumChannels (id));
        }
        return { smallest, largest };
    }
} // namespace

// The manager gets this processor as both its preferred-configuration and its audio-state
// provider. The graph is built on the manager and listened to, so its latency reaches the host.
DodarirAudioProcessor::DodarirAudioProcessor()
    : juce::AudioProcessor (createBusesProperties())
{
    configState.setProperty (ConfigStateIds::isAdvanced, false, nullptr);
    configState.setProperty (ConfigStateIds::isDark, false, nullptr);

    apvtsManager = std::make_unique<ApvtsManager> (*this,
                                                   static_cast<IPreferredChannelConfigProvider*> (this),
                                                   static_cast<IAudioStateProvider*> (this));
    mainProcessorGraph = std::make_unique<MainProcessorGraph> (apvtsManager.get());
    mainProcessorGraph->enableAllBuses();
    mainProcessorGraph->addChangeListener (this);

    // Made now rather than on first use: hosts may restore from their own threads, and two
    // threads making the master at once would leave one weak reference that is never cleared.
    masterReference.getSharedPointer (this);
}

DodarirAudioProcessor::~DodarirAudioProcessor()
{
    // Deferred work still queued must find us gone before anything else is torn down.
    masterReference.clear();
    // The mapper, the graph listener, the graph and then the manager go in that order, so the
    // graph, built from the manager, never outlives it.
    channelOrderMapper.clear();
    mainProcessorGraph->removeChangeListener (this);
    mainProcessorGraph.reset();
    apvtsManager.reset();
}

juce::AudioProcessor::BusesProperties DodarirAudioProcessor::createBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
        .withOutput ("Output", juce::AudioChannelSet::stereo(), true);
}

const juce::String DodarirAudioProcessor::getName() const { return "Dodarir Zuza"; }

void DodarirAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto inputChannels = mainBusChannels (*this, true);
    const auto outputChannels = mainBusChannels (*this, false);

    // Wrappers set these before calling us; a direct caller may not, and the audio-state
    // listeners must see the rate we were prepared with.
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    mainProcessorGraph->releaseResources();
    mainProcessorGraph->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);

    inputAnalyzer.setNumChannels (inputChannels);
    inputAnalyzer.setSampleRate (sampleRate, analyserWindowMs, analyserHoldMs);
    outputAnalyzer.setNumChannels (outputChannels);
    outputAnalyzer.setSampleRate (sampleRate, analyserWindowMs, analyserHoldMs);

    // The mapper reads the bus widths as they stand now, so it follows any layout change made
    // before this call.
    channelOrderMapper.prepare (*this);

    // Qualified because the processor is two change broadcasters; this one tells audio-state
    // listeners about the new rate and block size.
    IAudioStateProvider::sendChangeMessage();
}

void DodarirAudioProcessor::releaseResources()
{
    mainProcessorGraph->releaseResources();
}

void DodarirAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // mapped shares the host's sample memory, so every write below reaches the host's buffer; a
    // zero-sample block does nothing.
    auto mapped = channelOrderMapper.map (buffer);
    if (mapped.getNumSamples() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // Non-finite samples are silenced before the input meter and the graph see them.
    for (int channel = 0; channel < mapped.getNumChannels(); ++channel)
        SampleGuard::silenceNonFinite (mapped.getWritePointer (channel), mapped.getNumSamples());

    inputAnalyzer.pushSamples (mapped);
    mainProcessorGraph->processBlock (mapped, midi);
    outputAnalyzer.pushSamples (mapped);

    // Clipping comes after the output meter, so the meter shows the level before the limit.
    for (int channel = 0; channel < mapped.getNumChannels(); ++channel)
        SampleGuard::clip (mapped.getWritePointer (channel), mapped.getNumSamples(), clipLimit);
}

juce::AudioProcessorEditor* DodarirAudioProcessor::createEditor()
{
    return new DodarirAudioProcessorEditor (*this, apvtsManager.get(), false);
}

// The user-interface tree is read from its snapshot, since this may run on a host thread while the
// tree is touched only on the message thread.
void DodarirAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState holds the parameter state's own lock while it writes the current values into
    // the tree and copies it; the message thread takes that lock for the same work.
    const auto processorStateXml = PluginStateSerializer::toXmlText (apvtsManager->getParameterTree().copyState());
    PluginStateSerializer::write (configStateSnapshot.getXmlText(), processorStateXml, destData);
}

void DodarirAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    // The host's bytes are copied, since they may be gone when the queued lambda runs; the weak
    // reference skips the lambda if the processor was destroyed first.
    juce::MemoryBlock block (data, static_cast<size_t> (sizeInBytes));
    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<DodarirAudioProcessor> (this), block = std::move (block)]
        {
            if (auto* processor = weakThis.get())
                processor->applyStoredState (block);
        });
}

void DodarirAudioProcessor::applyStoredState (const juce::MemoryBlock& block)
{
    auto& parameters = apvtsManager->getParameterTree();
    const auto stored = PluginStateSerializer::read (block.getData(),
                                                     static_cast<int> (block.getSize()),
                                                     ConfigStateIds::type,
                                                     parameters.state.getType());
    // Data the serializer cannot read is ignored, and the current state stays.
    if (! stored.has_value())
        return;

    // A different version is only logged; the state is still applied.
    if (stored->version.isNotEmpty() && stored->version != PluginStateSerializer::currentVersion)
        juce::Logger::outputDebugString ("Plugin versions are diffrent between program and stored setting.\n");

    // Assigning redirects the processor's own tree object, so its listeners see the new tree.
    if (stored->configState.isValid())
        configState = stored->configState;

    if (stored->processorState.isValid())
        parameters.replaceState (PluginStateSerializer::completeParameterTree (stored->processorState, parameters));
}

bool DodarirAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Only the first input and output buses are checked, each against the channel range of the
    // supported configurations.
    const auto [minIn, maxIn] = channelRange (getSupportedInputChannelConfigs());
    const auto [minOut, maxOut] = channelRange (getSupportedOutputChannelConfigs());
    const auto in = firstBusChannels (layouts, true);
    const auto out = firstBusChannels (layouts, false);
    return minIn <= in && in <= maxIn && minOut <= out && out <= maxOut;
}

bool DodarirAudioProcessor::applyBusLayouts (const BusesLayout& layouts)
{
    const auto previous = getBusesLayout();

    if (! juce::AudioProcessor::applyBusLayouts (layouts))
        return false;

    if (! mainProcessorGraph->setBusesLayout (layouts))
    {
        // Keep our buses and the engine's in step: a half-applied layout would leave the host
        // feeding a width the engine was not built for.
        juce::AudioProcessor::applyBusLayouts (previous);
        return false;
    }

    // Preferred configurations depend on the bus widths, so their listeners hear of every applied
    // layout.
    IPreferredChannelConfigProvider::sendChangeMessage();
    return true;
}

void DodarirAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == mainProcessorGraph.get())
        setLatencySamples (mainProcessorGraph->getLatencySamples());
}

// Trims or zero-pads the analyser's levels to the current configuration's channel count. Example:
// two analysed channels with a mono configuration give one level.
juce::Array<float> DodarirAudioProcessor::levelsForConfig (const juce::Array<float>& levels, int io)
{
    auto result = levels;
    result.resize (getNumChannels (apvtsManager->getCurrentChannelConfig (io)));
    return result;
}

juce::Array<float> DodarirAudioProcessor::getInputPeakLevels() { return levelsForConfig (inputAnalyzer.getPeakLevels(), 0); }
juce::Array<float> DodarirAudioProcessor::getOutputPeakLevels() { return levelsForConfig (outputAnalyzer.getPeakLevels(), 1); }
juce::Array<float> DodarirAudioProcessor::getInputRmsLevels() { return levelsForConfig (inputAnalyzer.getRmsLevels(), 0); }
juce::Array<float> DodarirAudioProcessor::getOutputRmsLevels() { return levelsForConfig (outputAnalyzer.getRmsLevels(), 1); }

std::set<int> DodarirAudioProcessor::getPreferredChannelConfigs (int io)
{
    // Only io 0 and 1 are defined; anything else yields an empty set.
    if (io != 0 && io != 1)
        return {};

    const auto width = mainBusChannels (*this, io == 0);
    std::set<int> result;
    // A supported id is kept when its channel count fits the bus width. Example: with a stereo
    // bus, ids needing one or two channels are kept.
    for (const auto id : getSupportedChannelConfigs (io))
        if (getNumChannels (id) <= width)
            result.insert (id);
    return result;
}

double DodarirAudioProcessor::getCurrentSampleRate() { return getSampleRate(); }

int DodarirAudioProcessor::getCurrentBlockSize() { return getBlockSize(); }
} // namespace zozavodi

// Entry point the framework's plugin wrappers call to create each instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zozavodi::DodarirAudioProcessor();
}
