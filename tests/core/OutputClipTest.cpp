#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "engine/MainProcessorGraph.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"

#include <cmath>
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

} // namespace

TEST (DodarirAudioProcessor, OutputIsClippedToTwoAfterTheAnalyserHasSeenIt)
{
    DodarirAudioProcessor processor;
    // Stereo in and out, input at 30 and -50: well past the clip level after the panner and the
    // transcoder, which pass each side at well under unity.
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
            juce::FloatVectorOperations::fill (block.getWritePointer (0), 30.0f, 512);
            juce::FloatVectorOperations::fill (block.getWritePointer (1), -50.0f, 512);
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
    const auto peaks = processor.getOutputPeakLevels();
    ASSERT_EQ (peaks.size(), 2);

    // The analyser saw the engine's output before the clip; the host gets it clipped to +-2. The
    // input is steady, so a channel the analyser saw past 2 is held at exactly 2 throughout.
    EXPECT_GT (std::max (peaks[0], peaks[1]), 2.0f);
    for (int channel = 0; channel < 2; ++channel)
    {
        const auto* samples = block.getReadPointer (channel);
        for (int i = 0; i < 512; ++i)
        {
            ASSERT_LE (std::abs (samples[i]), 2.0f);
            if (peaks[channel] > 2.01f)
                ASSERT_EQ (std::abs (samples[i]), 2.0f) << channel << ", " << i;
        }
    }
}
