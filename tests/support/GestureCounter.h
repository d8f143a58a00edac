/*
 * Adds itself as a listener on the processor when built and removes itself when destroyed, so the
 * processor must outlive it. It counts begun and ended change gestures separately and ignores
 * value and processor changes, so a test can compare the two counts.
 */
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Counts the change gestures that reach the host from a processor while it lives. */
struct GestureCounter : juce::AudioProcessorListener
{
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begun; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ended; }

    juce::AudioProcessor& processor;
    int begun = 0, ended = 0;
};
