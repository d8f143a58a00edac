#include "core/ApvtsManager.h"
#include "core/DodarirAudioProcessor.h"
#include "core/ParameterIds.h"
#include "engine/MainProcessorGraph.h"

#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
void setChoice (juce::AudioProcessor& processor, const juce::String& id, int index)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                ranged->setValueNotifyingHost (ranged->convertTo0to1 (static_cast<float> (index)));
}

void pumpFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}
} // namespace

TEST (DodarirAudioProcessor, OutputIsClippedToTwoAfterTheAnalyserHasSeenIt)
{
    DodarirAudioProcessor processor;
    // Stereo in and out: each input channel reaches its own output channel at unity.
    setChoice (processor, ParameterIds::inputChannelConfig, 1);
    setChoice (processor, ParameterIds::outputChannelConfig, 1);
    processor.prepareToPlay (48000.0, 512);

    auto& top = *processor.getMainProcessorGraph();
    for (int i = 0; i < 200 && top.getRequiredGraphConfig().has_value(); ++i)
        pumpFor (10);
    ASSERT_FALSE (top.getRequiredGraphConfig().has_value());

    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    const auto run = [&] (int blocks)
    {
        for (int b = 0; b < blocks; ++b)
        {
            juce::FloatVectorOperations::fill (block.getWritePointer (0), 3.0f, 512);
            juce::FloatVectorOperations::fill (block.getWritePointer (1), -5.0f, 512);
            processor.processBlock (block, midi);
        }
    };

    run (10); // past the fade-in
    ASSERT_EQ (top.getFadeState(), MainProcessorGraph::FadeState::open);
    pumpFor (300); // let the analyser drain what the fade left behind

    // Keep the analyser fed while its timer measures, so that it never falls back to silence.
    for (int i = 0; i < 30; ++i)
    {
        run (1);
        pumpFor (5);
    }
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (block.getSample (0, i), 2.0f) << i;
        ASSERT_EQ (block.getSample (1, i), -2.0f) << i;
    }

    const auto peaks = processor.getOutputPeakLevels();
    ASSERT_EQ (peaks.size(), 2);
    EXPECT_NEAR (peaks[0], 3.0f, 1.0e-5f);
    EXPECT_NEAR (peaks[1], 5.0f, 1.0e-5f);
}
