#include "engine/MainProcessorGraph.h"

namespace zozavodi
{
MainProcessorGraph::MainProcessorGraph (ApvtsManager* manager)
    : apvtsManager (manager)
{
}

void MainProcessorGraph::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    isPrepared = true;
}

void MainProcessorGraph::releaseResources()
{
    isPrepared = false;
}

void MainProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    buffer.clear();
}
} // namespace zozavodi
