#pragma once

#include "core/ChannelOrderMapper.h"
#include "core/ConfigStateIds.h"
#include "core/ConfigStateSnapshot.h"
#include "core/IAudioStateProvider.h"
#include "core/IEditorProcessor.h"
#include "core/LevelAnalyzer.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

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
    /** Any host thread: never reads the user-interface tree itself, only its snapshot. */
    void getStateInformation (juce::MemoryBlock& destData) override;
    /** Any host thread: copies the bytes and restores later on the message thread. */
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    juce::Array<float> getInputPeakLevels() override;
    juce::Array<float> getOutputPeakLevels() override;
    juce::Array<float> getInputRmsLevels() override;
    juce::Array<float> getOutputRmsLevels() override;

    std::set<int> getPreferredChannelConfigs (int io) override;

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
    /** Message thread: the deferred half of setStateInformation. */
    void applyStoredState (const juce::MemoryBlock& block);

    juce::ValueTree configState { ConfigStateIds::type };
    ConfigStateSnapshot configStateSnapshot { configState };
    LevelAnalyzer inputAnalyzer;
    LevelAnalyzer outputAnalyzer;
    std::unique_ptr<ApvtsManager> apvtsManager;
    std::unique_ptr<MainProcessorGraph> mainProcessorGraph;
    ChannelOrderMapper channelOrderMapper;

    JUCE_DECLARE_WEAK_REFERENCEABLE (DodarirAudioProcessor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DodarirAudioProcessor)
};
} // namespace zozavodi
