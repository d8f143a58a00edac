/*
 * Prepares a processor at 48 kHz with 512-sample blocks and prints the graph's pending
 * configuration and fade state. It then prints the first and last samples of five blocks of
 * constant 0.25 so the output can be read by eye; it asserts nothing.
 */
#include "core/DodarirAudioProcessor.h"
#include "engine/MainProcessorGraph.h"
#include <gtest/gtest.h>
TEST (ZzDebug, Probe)
{
    zozavodi::DodarirAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    printf ("required %d fade %d\n", (int) p.getMainProcessorGraph()->getRequiredGraphConfig().has_value(), (int) p.getMainProcessorGraph()->getFadeState());
    juce::AudioBuffer<float> buf (2, 512); juce::MidiBuffer midi;
    for (int b = 0; b < 5; ++b) { for (int c=0;c<2;++c) for (int i=0;i<512;++i) buf.setSample(c,i,0.25f); p.processBlock (buf, midi); printf ("b%d %g %g\n", b, buf.getSample(0,0), buf.getSample(0,511)); }
}
