#pragma once

#include "engine/ProcessorBase.h"

namespace zozavodi
{
class ApvtsManager;

/** The engine's one top-level processor. Silent while no processing graph is installed. */
class MainProcessorGraph : public ProcessorBase
{
public:
    explicit MainProcessorGraph (ApvtsManager* manager);

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ProcessorBase::processBlock;

private:
    ApvtsManager* apvtsManager;
    bool isPrepared = false;
};
} // namespace zozavodi
