#pragma once

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi::test
{
/** A processor with nothing of its own, to carry a parameter manager built by a test. */
struct BareProcessor : juce::AudioProcessor
{
    const juce::String getName() const override { return {}; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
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
};

/** Reaches the configurations the edition's choice lists cannot select (ambisonic input). */
struct FixedConfigManager : ApvtsManager
{
    explicit FixedConfigManager (juce::AudioProcessor& p) : ApvtsManager (p, nullptr, nullptr) {}
    int getCurrentChannelConfig (int io) override { return io == 0 ? in : out; }
    int in = ChannelConfigId::stereo, out = ChannelConfigId::stereo;
};
} // namespace zozavodi::test
