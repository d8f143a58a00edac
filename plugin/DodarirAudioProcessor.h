#pragma once

#include "core/ChannelOrderMapper.h"
#include "core/ConfigStateIds.h"
#include "core/ConfigStateSnapshot.h"
#include "core/IAudioStateProvider.h"
#include "core/IEditorProcessor.h"
#include "core/LevelAnalyzer.h"

#include <atomic>
#include <cstdint>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <mutex>

namespace zozavodi
{
class ApvtsManager;
class MainProcessorGraph;

/** The object the host talks to. It owns everything else, reorders channel pointers, feeds the
    level analysers around the engine and clips the result. */
class DodarirAudioProcessor : public juce::AudioProcessor,
                              public juce::ChangeListener,
                              public IEditorProcessor,
                              public IAudioStateProvider
{
public:
    DodarirAudioProcessor();
    ~DodarirAudioProcessor() override;

    static BusesProperties createBusesProperties();

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    /** Host thread or audio thread (the VST3 wrapper sets it in setupProcessing and before every
        block): the engine hands graphs over without waiting for the message thread offline. */
    void setNonRealtime (bool isNonRealtime) noexcept override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    /** Conformance checkers reject a program without a name. */
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}
    /** Any host thread: never reads the user-interface tree itself, only its snapshot. A restore
        running on another thread is waited for, so the state saved is the one before it or the
        one after it, whole. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Any host thread. Every parameter holds its restored value when this returns. On the message
        thread the user-interface tree is restored at once too; from another thread it follows on
        the message thread, and until then getStateInformation saves the restored one. A block
        that cannot be read changes nothing. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Array<float> getInputPeakLevels() override;
    juce::Array<float> getOutputPeakLevels() override;
    juce::Array<float> getInputRmsLevels() override;
    juce::Array<float> getOutputRmsLevels() override;

    std::set<int> getPreferredChannelConfigs (int io) override;

    /** Any thread: the rate of the last prepareToPlay, 0 before the first. */
    double getCurrentSampleRate() override;
    int getCurrentBlockSize() override;

    /** Written on the message thread only. */
    juce::ValueTree& getConfigState() noexcept override { return configState; }
    juce::AudioProcessor& getAudioProcessor() noexcept override { return *this; }
    ApvtsManager* getApvtsManager() const noexcept { return apvtsManager.get(); }
    MainProcessorGraph* getMainProcessorGraph() const noexcept { return mainProcessorGraph.get(); }

protected:
    bool applyBusLayouts (const BusesLayout& layouts) override;

private:
    juce::Array<float> levelsForConfig (const juce::Array<float>& levels, int io);
    /** Any thread: sets every parameter a parameter tree names to its stored value. */
    void setParameterValues (const juce::ValueTree& processorState);
    /** Message thread. */
    void restoreConfigState (const juce::ValueTree& tree);
    /** Message thread: the half of an off-thread restore that must wait for it. */
    void finishConfigStateRestore (const juce::ValueTree& tree, std::uint64_t restore);
    /** Message thread: puts a restored tree in place, then drops the pending text if no later
        restore has come since. */
    void applyConfigState (const juce::ValueTree& tree, std::uint64_t restore);

    juce::ValueTree configState{ConfigStateIds::type};
    ConfigStateSnapshot configStateSnapshot{configState};
    LevelAnalyzer inputAnalyzer;
    LevelAnalyzer outputAnalyzer;
    std::unique_ptr<ApvtsManager> apvtsManager;
    std::unique_ptr<MainProcessorGraph> mainProcessorGraph;
    ChannelOrderMapper channelOrderMapper;
    juce::Identifier processorStateType;

    // The host may set the rate from its own thread while the managers read it on ours.
    std::atomic<double> preparedSampleRate{0.0};
    std::atomic<int> preparedBlockSize{0};

    // Held by a whole save and a whole restore: a save must not see the parameters of one state
    // with those or the user-interface tree of another. Host threads only, never the audio thread;
    // re-entrant, in case a host saves from within a notification of the restore.
    juce::CriticalSection saveAndRestoreLock;

    // A user-interface tree restored off the message thread and not yet applied, saved in its place.
    std::mutex pendingConfigStateLock;
    juce::String pendingConfigStateXml;
    std::uint64_t latestConfigStateRestore = 0;
    bool configStatePending = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DodarirAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DodarirAudioProcessor)
};
} // namespace zozavodi
