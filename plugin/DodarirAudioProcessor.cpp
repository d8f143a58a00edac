#include "plugin/DodarirAudioProcessor.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/PluginStateSerializer.h"
#include "core/ProcessingSetup.h"
#include "core/SampleGuard.h"
#include "engine/MainProcessorGraph.h"
#include "ui/DodarirAudioProcessorEditor.h"

#include <algorithm>
#include <cmath>

namespace zozavodi
{
namespace
{
    constexpr float clipLimit = 2.0f;
    constexpr double analyserWindowMs = 30.0;
    constexpr double analyserHoldMs = 60.0;

    // The framework's names for one parameter entry of its value-tree state.
    const juce::Identifier parameterEntryType{"PARAM"};
    const juce::Identifier parameterIdProperty{"id"};
    const juce::Identifier parameterValueProperty{"value"};

    int mainBusChannels (const juce::AudioProcessor& processor, bool isInput)
    {
        return processor.getBusCount (isInput) > 0 ? processor.getChannelCountOfBus (isInput, 0) : 0;
    }

    int firstBusChannels (const juce::AudioProcessor::BusesLayout& layouts, bool isInput)
    {
        const auto& buses = isInput ? layouts.inputBuses : layouts.outputBuses;
        return buses.isEmpty() ? 0 : buses.getReference (0).size();
    }

    std::pair<int, int> channelRange (const std::set<int>& ids)
    {
        int smallest = std::numeric_limits<int>::max();
        int largest = 0;
        for (const auto id : ids)
        {
            smallest = std::min (smallest, getNumChannels (id));
            largest = std::max (largest, getNumChannels (id));
        }
        return {smallest, largest};
    }
} // namespace

DodarirAudioProcessor::DodarirAudioProcessor()
    : juce::AudioProcessor (createBusesProperties())
{
    configState.copyPropertiesFrom (ConfigStateIds::makeDefaultTree(), nullptr);

    apvtsManager = std::make_unique<ApvtsManager> (
        *this, static_cast<IPreferredChannelConfigProvider*> (this), static_cast<IAudioStateProvider*> (this));
    // Read here, where nothing else touches the tree: a restore from a host thread needs the type
    // while the message thread may be replacing the tree object.
    processorStateType = apvtsManager->getParameterTree().state.getType();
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

const juce::String DodarirAudioProcessor::getName() const
{
    return "Dodarir Zuza";
}

void DodarirAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const auto inputChannels = mainBusChannels (*this, true);
    const auto outputChannels = mainBusChannels (*this, false);

    // Wrappers set these before calling us; a direct caller may not, and the audio-state
    // listeners must see the rate we were prepared with.
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);

    // Settings no host should send leave the engine silent (it checks them itself); the managers
    // then see no rate rather than design filters for one.
    const auto usable = ProcessingSetup::isUsable (sampleRate, maximumExpectedSamplesPerBlock);
    preparedSampleRate.store (usable ? sampleRate : 0.0);
    preparedBlockSize.store (usable ? maximumExpectedSamplesPerBlock : 0);

    mainProcessorGraph->releaseResources();
    mainProcessorGraph->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);

    inputAnalyzer.setNumChannels (inputChannels);
    inputAnalyzer.setSampleRate (sampleRate, analyserWindowMs, analyserHoldMs);
    outputAnalyzer.setNumChannels (outputChannels);
    outputAnalyzer.setSampleRate (sampleRate, analyserWindowMs, analyserHoldMs);

    channelOrderMapper.prepare (*this);

    IAudioStateProvider::sendChangeMessage();
}

void DodarirAudioProcessor::releaseResources()
{
    mainProcessorGraph->releaseResources();
}

void DodarirAudioProcessor::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);
    mainProcessorGraph->setNonRealtime (isNonRealtime);
}

void DodarirAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto mapped = channelOrderMapper.map (buffer);
    if (mapped.getNumSamples() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    for (int channel = 0; channel < mapped.getNumChannels(); ++channel)
        SampleGuard::silenceNonFinite (mapped.getWritePointer (channel), mapped.getNumSamples());

    inputAnalyzer.pushSamples (mapped);
    mainProcessorGraph->processBlock (mapped, midi);
    outputAnalyzer.pushSamples (mapped);

    for (int channel = 0; channel < mapped.getNumChannels(); ++channel)
        SampleGuard::clip (mapped.getWritePointer (channel), mapped.getNumSamples(), clipLimit);
}

juce::AudioProcessorEditor* DodarirAudioProcessor::createEditor()
{
    return new DodarirAudioProcessorEditor (*this, apvtsManager.get(), false);
}

void DodarirAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const juce::ScopedLock wholeState (saveAndRestoreLock);

    // copyState holds the parameter state's own lock while it writes the current values into
    // the tree and copies it; the message thread takes that lock for the same work.
    auto processorState = apvtsManager->getParameterTree().copyState();
    // No path lets a host store a non-finite value, and none is ever saved: the default stands in.
    for (auto entry : processorState)
    {
        const auto value = entry[parameterValueProperty];
        if (value.isVoid() || std::isfinite (static_cast<double> (value)))
            continue;
        auto* parameter = apvtsManager->getParameter (entry[parameterIdProperty].toString());
        entry.setProperty (parameterValueProperty,
                           parameter != nullptr ? parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0f,
                           nullptr);
    }
    const auto processorStateXml = PluginStateSerializer::toXmlText (processorState);

    juce::String configStateXml;
    {
        const std::lock_guard<std::mutex> lock (pendingConfigStateLock);
        if (configStatePending)
            configStateXml = pendingConfigStateXml;
    }
    if (configStateXml.isEmpty())
        configStateXml = configStateSnapshot.getXmlText();

    PluginStateSerializer::write (configStateXml, processorStateXml, destData);
}

void DodarirAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes <= 0)
        return;

    auto& parameters = apvtsManager->getParameterTree();
    const auto stored = PluginStateSerializer::read (data, sizeInBytes, ConfigStateIds::type, processorStateType);
    if (! stored.has_value())
        return;

    // Everything below publishes the restored state, parameters first and the tree (or its pending
    // text) last; a save waits until both are there.
    const juce::ScopedLock wholeState (saveAndRestoreLock);

    if (stored->version.isNotEmpty() && stored->version != PluginStateSerializer::currentVersion)
        juce::Logger::outputDebugString ("Plugin versions are diffrent between program and stored setting.\n");

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (stored->configState.isValid())
            restoreConfigState (stored->configState);
        if (stored->processorState.isValid())
            parameters.replaceState (PluginStateSerializer::completeParameterTree (stored->processorState, parameters));
        return;
    }

    // Hosts read the parameters back as soon as we return (the VST3 wrapper copies them into its
    // controller), so they are set here; parameters may be set from any thread.
    if (stored->processorState.isValid())
        setParameterValues (PluginStateSerializer::completeParameterTree (stored->processorState, parameters));

    // The user-interface tree belongs to the message thread; until it gets there, saving saves it.
    if (! stored->configState.isValid())
        return;

    std::uint64_t restore = 0;
    {
        const std::lock_guard<std::mutex> lock (pendingConfigStateLock);
        pendingConfigStateXml = PluginStateSerializer::toXmlText (stored->configState);
        configStatePending = true;
        restore = ++latestConfigStateRestore;
    }

    juce::MessageManager::callAsync (
        [weakThis = juce::WeakReference<DodarirAudioProcessor> (this), tree = stored->configState, restore]
        {
            if (auto* processor = weakThis.get())
                processor->finishConfigStateRestore (tree, restore);
        });
}

void DodarirAudioProcessor::setParameterValues (const juce::ValueTree& processorState)
{
    auto& parameters = apvtsManager->getParameterTree();
    for (const auto& entry : processorState)
    {
        if (! entry.hasType (parameterEntryType) || ! entry.hasProperty (parameterValueProperty))
            continue;

        auto* parameter = parameters.getParameter (entry[parameterIdProperty].toString());
        if (parameter == nullptr)
            continue;

        // As the framework's restore, the host hears only of the parameters that change.
        const auto normalised = parameter->convertTo0to1 (static_cast<float> (entry[parameterValueProperty]));
        if (parameter->getValue() != normalised)
            parameter->setValueNotifyingHost (normalised);
    }
}

void DodarirAudioProcessor::restoreConfigState (const juce::ValueTree& tree)
{
    std::uint64_t restore = 0;
    {
        // Supersedes any restore still on its way here.
        const std::lock_guard<std::mutex> lock (pendingConfigStateLock);
        restore = ++latestConfigStateRestore;
    }
    applyConfigState (tree, restore);
}

void DodarirAudioProcessor::finishConfigStateRestore (const juce::ValueTree& tree, std::uint64_t restore)
{
    {
        const std::lock_guard<std::mutex> lock (pendingConfigStateLock);
        if (restore != latestConfigStateRestore)
            return;
    }
    applyConfigState (tree, restore);
}

void DodarirAudioProcessor::applyConfigState (const juce::ValueTree& tree, std::uint64_t restore)
{
    // Assigning redirects the processor's own tree object, so its listeners see the new tree and
    // the snapshot holds its text before the pending text goes: a save in between must not fall
    // back to the tree this restore replaces.
    configState = tree;

    const std::lock_guard<std::mutex> lock (pendingConfigStateLock);
    if (restore == latestConfigStateRestore)
    {
        configStatePending = false;
        pendingConfigStateXml.clear();
    }
}

bool DodarirAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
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

    IPreferredChannelConfigProvider::sendChangeMessage();
    return true;
}

void DodarirAudioProcessor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == mainProcessorGraph.get())
        setLatencySamples (mainProcessorGraph->getLatencySamples());
}

juce::Array<float> DodarirAudioProcessor::levelsForConfig (const juce::Array<float>& levels, int io)
{
    auto result = levels;
    result.resize (getNumChannels (apvtsManager->getCurrentChannelConfig (io)));
    return result;
}

juce::Array<float> DodarirAudioProcessor::getInputPeakLevels()
{
    return levelsForConfig (inputAnalyzer.getPeakLevels(), 0);
}
juce::Array<float> DodarirAudioProcessor::getOutputPeakLevels()
{
    return levelsForConfig (outputAnalyzer.getPeakLevels(), 1);
}
juce::Array<float> DodarirAudioProcessor::getInputRmsLevels()
{
    return levelsForConfig (inputAnalyzer.getRmsLevels(), 0);
}
juce::Array<float> DodarirAudioProcessor::getOutputRmsLevels()
{
    return levelsForConfig (outputAnalyzer.getRmsLevels(), 1);
}

std::set<int> DodarirAudioProcessor::getPreferredChannelConfigs (int io)
{
    if (io != 0 && io != 1)
        return {};

    const auto width = mainBusChannels (*this, io == 0);
    std::set<int> result;
    for (const auto id : getSupportedChannelConfigs (io))
        if (getNumChannels (id) <= width)
            result.insert (id);
    return result;
}

double DodarirAudioProcessor::getCurrentSampleRate()
{
    return preparedSampleRate.load();
}

int DodarirAudioProcessor::getCurrentBlockSize()
{
    return preparedBlockSize.load();
}
} // namespace zozavodi

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new zozavodi::DodarirAudioProcessor();
}
