#include "engine/MainProcessorGraph.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/ParameterValue.h"
#include "core/ProcessingSetup.h"
#include "engine/GainProcessor.h"
#include "engine/GraphFactory.h"
#include "engine/GraphInstance.h"

#include <cmath>

namespace zozavodi
{
MainProcessorGraph::MainProcessorGraph (ApvtsManager* manager)
    : MainProcessorGraph (manager, std::make_unique<GraphFactory>())
{
}

MainProcessorGraph::MainProcessorGraph (ApvtsManager* manager, std::unique_ptr<IGraphFactory> factory)
    : apvtsManager (manager)
    , masterGain (manager->getParameter (ParameterIds::masterGain))
    , inputConfig (manager->getParameter (ParameterIds::inputChannelConfig))
    , outputConfig (manager->getParameter (ParameterIds::outputChannelConfig))
    , inputConfigChoices (choiceTable (0))
    , outputConfigChoices (choiceTable (1))
    , graphUpdater (*this, std::move (factory))
{
}

MainProcessorGraph::~MainProcessorGraph()
{
    if (auto* graph = installedGraph.load())
        graph->graph.removeChangeListener (this);
}

std::vector<int> MainProcessorGraph::choiceTable (int io)
{
    // The configuration parameters offer the supported configurations in ascending id order, so a
    // choice index names its id without reading the choice's text.
    const auto ids = getSupportedChannelConfigs (io);
    return {ids.begin(), ids.end()};
}

//==============================================================================
float MainProcessorGraph::masterGainToLinear (float gainDb) noexcept
{
    const auto gain = gainDb > masterGainThresholdDb ? std::pow (10.0f, gainDb * 0.05f) : 0.0f;
    return juce::jlimit (0.0f, maxMasterGain, gain);
}

double MainProcessorGraph::fadeLevelToGain (double levelDb) noexcept
{
    const auto level = juce::jmin (levelDb, fadeTopDb);
    return level > -100.0 ? std::pow (10.0, level * 0.05) : 0.0;
}

double MainProcessorGraph::nextFadeLevelDb (double levelDb, bool rising, double sampleRate, int numSamples) noexcept
{
    // Without a rate there is no time to fade over: the fade completes at once.
    const auto rangeDb = fadeTopDb - fadeFloorDb;
    const auto stepDb = sampleRate > 0.0 ? rangeDb / (sampleRate * fadeSeconds) * numSamples : rangeDb;

    // Steps summed block by block land a rounding error short of the end; without the snap a
    // fade of whole blocks would take one more, nearly empty, block.
    constexpr double snapDb = 1.0e-9;
    if (rising)
    {
        const auto next = levelDb + stepDb;
        return next >= fadeTopDb - snapDb ? fadeTopDb : next;
    }
    const auto next = levelDb - stepDb;
    return next <= fadeFloorDb + snapDb ? fadeFloorDb : next;
}

//==============================================================================
void MainProcessorGraph::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const auto usable = ProcessingSetup::isUsable (sampleRate, maximumBlockSize);
    {
        const juce::ScopedLock lock (lifecycleLock);

        // Settings no graph can run with leave us as before the first preparation: silent, and
        // no graph is prepared or built for them. The installed graph keeps what it was prepared
        // with, for a later preparation with those settings.
        canRender.store (usable);
        setRateAndBufferSizeDetails (usable ? sampleRate : 0.0, usable ? maximumBlockSize : 0);
        isPrepared = usable;
        fadeLevelDb = fadeFloorDb;
        fadeInPending = true;
        fadeState.exchange (FadeState::closed);
        if (! usable)
            return;

        // No block runs during preparation, so a graph for another pair can be let go of here
        // rather than faded out by the audio thread.
        if (auto* graph = installedGraph.load())
            if (graph->channelConfigs != getChannelConfigsFromParameters())
                installedGraph.exchange (nullptr);

        if (auto* graph = installedGraph.load())
            prepareInstalledGraph (*graph);
    }

    // Outside lifecycleLock: the updater takes its own lock first, then ours to install. The first
    // block after preparation then has its graph, and starts the fade-in from the floor.
    graphUpdater.buildNow();
}

void MainProcessorGraph::releaseResources()
{
    // The installed graph stays prepared: hosts release and prepare again with the same settings
    // on every re-activation, which then costs no rebuilding and no allocation. A preparation
    // with other settings prepares it anew.
    const juce::ScopedLock lock (lifecycleLock);
    isPrepared = false;
}

void MainProcessorGraph::prepareInstalledGraph (GraphInstance& graph)
{
    const std::pair settings{getSampleRate(), getBlockSize()};

    // The gain node starts from the master gain rather than ramping up from nothing in its first block.
    if (graph.gain != nullptr)
        graph.gain->setTargetGain (masterGainToLinear (readParameterValue (masterGain)));

    if (installedGraphSettings == settings)
    {
        // Prepared already: only what the nodes carry over from the last stream is cleared.
        graph.graph.reset();
        return;
    }

    graph.graph.prepareToPlay (settings.first, settings.second);
    installedGraphSettings = settings;
}

bool MainProcessorGraph::applyBusLayouts (const BusesLayout& layouts)
{
    const juce::ScopedLock lock (lifecycleLock);
    if (auto* graph = installedGraph.load())
        if (! graph->graph.setBusesLayout (layouts))
            return false;

    return ProcessorBase::applyBusLayouts (layouts);
}

//==============================================================================
ChannelConfigPair MainProcessorGraph::getChannelConfigsFromParameters() const noexcept
{
    const auto idFor = [] (const std::vector<int>& choices, const juce::RangedAudioParameter* parameter)
    {
        const auto index = readParameterIndex (parameter);
        return parameter != nullptr && juce::isPositiveAndBelow (index, static_cast<int> (choices.size()))
                   ? choices[static_cast<size_t> (index)]
                   : ChannelConfigId::invalid;
    };
    return {idFor (inputConfigChoices, inputConfig), idFor (outputConfigChoices, outputConfig)};
}

std::optional<ChannelConfigPair> MainProcessorGraph::getRequiredGraphConfig()
{
    if (installedGraph.load() != nullptr)
        return std::nullopt;
    return getChannelConfigsFromParameters();
}

void MainProcessorGraph::setGraph (GraphInstance* graph)
{
    if (graph == nullptr)
        return;

    const juce::ScopedLock lock (lifecycleLock);

    // Only the audio thread takes a graph away, and only this thread installs one.
    jassert (installedGraph.load() == nullptr);
    if (installedGraph.load() != nullptr)
        return;

    graph->graph.addChangeListener (this);
    installedGraphSettings.reset();

    if (isPrepared)
    {
        prepareInstalledGraph (*graph);

        // One silent block here sizes the framework's per-block buffers for the host's width and
        // block size, so that the audio thread's first blocks with this graph do not allocate.
        juce::AudioBuffer<float> warmUp (juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels()),
                                         juce::jmax (1, getBlockSize()));
        warmUp.clear();
        juce::MidiBuffer midi;
        graph->graph.processBlock (warmUp, midi);
    }

    // Published only once prepared: the audio thread never runs a graph that is being prepared.
    installedGraph.exchange (graph);
}

void MainProcessorGraph::getSampleRateAndBlockSize (double& rate, int& size)
{
    const juce::ScopedLock lock (lifecycleLock);
    rate = getSampleRate();
    size = getBlockSize();
}

//==============================================================================
void MainProcessorGraph::applyFadeRamp (juce::AudioBuffer<float>& buffer, double fromDb, double toDb) const noexcept
{
    const auto from = static_cast<float> (fadeLevelToGain (fromDb));
    const auto to = static_cast<float> (fadeLevelToGain (toDb));
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.applyGainRamp (channel, 0, buffer.getNumSamples(), from, to);
}

void MainProcessorGraph::installRequiredGraphNow()
{
    // A graph for another pair that has not been heard since preparation has nothing to fade out:
    // it is let go of at once. One that has been heard fades out first, as in real time.
    if (auto* graph = installedGraph.load())
        if (fadeState.load() == FadeState::closed && graph->channelConfigs != getChannelConfigsFromParameters())
            installedGraph.exchange (nullptr);

    // Offline the host waits for every block, and a tick of the message thread may come only after
    // seconds of audio have been rendered silent: the graph is built here instead.
    if (installedGraph.load() == nullptr)
        graphUpdater.buildNow();
}

void MainProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    if (! canRender.load())
    {
        buffer.clear();
        return;
    }

    if (isNonRealtime())
        installRequiredGraphNow();

    // Loaded once: the message thread deletes a graph only after this thread has let go of it.
    auto* graph = installedGraph.load();
    if (graph == nullptr)
    {
        buffer.clear();
        return;
    }

    const auto numSamples = buffer.getNumSamples();
    if (numSamples == 0)
        return;

    if (getChannelConfigsFromParameters() != graph->channelConfigs)
        fadeState.exchange (FadeState::fadingOut);

    if (fadeState.load() != FadeState::fadingOut && fadeInPending)
    {
        fadeState.exchange (FadeState::fadingIn);
        fadeInPending = false;
    }

    if (graph->gain != nullptr)
        graph->gain->setTargetGain (masterGainToLinear (readParameterValue (masterGain)));

    graph->graph.processBlock (buffer, midi);

    const auto state = fadeState.load();
    if (state == FadeState::fadingOut)
    {
        const auto from = fadeLevelDb;
        fadeLevelDb = nextFadeLevelDb (from, false, getSampleRate(), numSamples);
        applyFadeRamp (buffer, from, fadeLevelDb);

        if (fadeLevelDb <= fadeFloorDb)
        {
            fadeInPending = true;
            fadeState.exchange (FadeState::closed);
            // The last touch of this graph: from here on the message thread may delete it.
            installedGraph.exchange (nullptr);
        }
    }
    else if (state == FadeState::fadingIn)
    {
        const auto from = fadeLevelDb;
        fadeLevelDb = nextFadeLevelDb (from, true, getSampleRate(), numSamples);
        applyFadeRamp (buffer, from, fadeLevelDb);

        if (fadeLevelDb >= fadeTopDb)
            fadeState.exchange (FadeState::open);
    }
}
} // namespace zozavodi
