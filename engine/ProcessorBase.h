/*
 * Gives every engine processor one base with a stereo input and a stereo output bus that start
 * disabled, and neutral answers to the framework. It has no name, no tail, no MIDI and no editor.
 * It has one unnamed program, no saved state, an empty block handler, and it accepts every bus
 * layout.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** Common base of every engine processor: neutral framework operations, stereo buses that start
    disabled until the creator enables them and sets the layout. */
class ProcessorBase : public juce::AudioProcessor, public juce::ChangeBroadcaster
{
public:
    // The false flags leave both buses disabled when constructed.
    ProcessorBase()
        : juce::AudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), false)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), false))
    {
    }

    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
    // Any layout is accepted here, so the creator decides which one is set.
    bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorBase)
};
} // namespace zozavodi
