#pragma once

#include "engine/ChannelConfigPair.h"
#include "engine/GraphUpdater.h"
#include "engine/IGraphClient.h"
#include "engine/ProcessorBase.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace zozavodi
{
class ApvtsManager;
class IGraphFactory;
struct GraphInstance;

/** The engine's one top-level processor. It runs the installed processing graph inside 50 ms
    fades, hands it the master gain, and is silent while no graph is installed.

    The graph is handed over without locks on the audio thread's side: the graph updater installs
    one only while none is installed, and only the audio thread takes it away again, at the end of
    a fade-out (or, offline, before a graph for another pair has been heard). The updater runs on
    the message thread, in a preparation, and offline in the processing thread's own blocks. */
class MainProcessorGraph : public ProcessorBase, public juce::ChangeListener, public IGraphClient
{
public:
    enum class FadeState : int
    {
        fadingIn = 0,
        open = 1,
        fadingOut = 2,
        closed = 3
    };

    static constexpr double fadeFloorDb = -48.0;
    static constexpr double fadeTopDb = 0.0;
    static constexpr double fadeSeconds = 0.05;
    static constexpr float masterGainThresholdDb = -74.99f;
    static constexpr float maxMasterGain = 2.0f;

    /** Message thread. Builds graphs with the standard factory. */
    explicit MainProcessorGraph (ApvtsManager* manager);
    /** Message thread. Builds graphs with the given factory. */
    MainProcessorGraph (ApvtsManager* manager, std::unique_ptr<IGraphFactory> factory);
    /** Message thread, with the audio thread stopped. */
    ~MainProcessorGraph() override;

    /** Host thread. Builds the graph for the current configuration pair when none is installed
        (or the installed one is for another pair), so that the first block after preparation
        already renders, fading in from the floor. The same rate and block size as the installed
        graph was prepared with reuse it as it is, only reset. A rate or block size no graph can
        run with (see ProcessingSetup) leaves the output silent until a usable preparation. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Host thread. Keeps the installed graph prepared, so that re-activation is cheap. */
    void releaseResources() override;
    /** Audio thread. Offline (isNonRealtime), the block first installs the graph the current pair
        needs if none is installed, building it on this thread, so no block waits for the message
        thread; the fades stay as in real time. In real time it never waits or allocates. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

    /** Message thread. The graph's own topology broadcasts need no action. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

    /** The graph updater's thread (see the class comment). */
    std::optional<ChannelConfigPair> getRequiredGraphConfig() override;
    /** The graph updater's thread: prepares the graph if the host has prepared us, then publishes it. */
    void setGraph (GraphInstance* graph) override;
    /** The graph updater's thread. */
    void getSampleRateAndBlockSize (double& sampleRate, int& blockSize) override;
    ApvtsManager* getApvtsManager() override { return apvtsManager; }

    /** Any thread: the pair the configuration parameters name now, without allocating or locking. */
    ChannelConfigPair getChannelConfigsFromParameters() const noexcept;

    /** For tests and diagnostics; the audio thread owns these. */
    FadeState getFadeState() const noexcept { return fadeState.load(); }
    double getFadeLevelDb() const noexcept { return fadeLevelDb; }
    const GraphInstance* getInstalledGraph() const noexcept { return installedGraph.load(); }

    /** "MasterGain" in decibels to the gain node's linear gain: 0 at or below the threshold,
        never above maxMasterGain. */
    static float masterGainToLinear (float gainDb) noexcept;
    /** A fade level to its linear gain; levels above 0 dB count as 0 dB. */
    static double fadeLevelToGain (double levelDb) noexcept;
    /** The fade level after numSamples more samples: a full fade takes 50 ms at any rate. */
    static double nextFadeLevelDb (double levelDb, bool rising, double sampleRate, int numSamples) noexcept;

protected:
    /** Host thread. */
    bool applyBusLayouts (const BusesLayout& layouts) override;

private:
    /** Audio thread, offline only: may allocate and wait for the message thread's build. */
    void installRequiredGraphNow();
    /** Called with lifecycleLock held. */
    void prepareInstalledGraph (GraphInstance& graph);
    void applyFadeRamp (juce::AudioBuffer<float>& buffer, double fromDb, double toDb) const noexcept;
    static std::vector<int> choiceTable (int io);

    ApvtsManager* apvtsManager;

    // Parameters and choice tables looked up once, so the audio thread reads values without
    // finding, building or parsing any name.
    const juce::RangedAudioParameter* masterGain;
    const juce::RangedAudioParameter* inputConfig;
    const juce::RangedAudioParameter* outputConfig;
    const std::vector<int> inputConfigChoices;
    const std::vector<int> outputConfigChoices;

    // Serialises the host thread (prepare, release, bus layouts) with the message thread's
    // installation; the audio thread never takes it.
    juce::CriticalSection lifecycleLock;
    bool isPrepared = false;
    // False before the first preparation and after one with unusable settings: blocks are silent.
    std::atomic<bool> canRender{false};
    // The settings the installed graph was last prepared with; reset for every newly installed graph.
    std::optional<std::pair<double, int>> installedGraphSettings;

    std::atomic<FadeState> fadeState{FadeState::closed};
    double fadeLevelDb = fadeFloorDb;
    bool fadeInPending = false;
    std::atomic<GraphInstance*> installedGraph{nullptr};

    // Last member: its timer must stop, and its graph go, before anything above is destroyed.
    GraphUpdater graphUpdater;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainProcessorGraph)
};
} // namespace zozavodi
