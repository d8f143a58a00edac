#pragma once

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

/** Loads the built VST3 bundle through the framework's VST3 hosting, exactly as a DAW does. */
class PluginHost
{
public:
    /** The bundle built with the tests. */
    static juce::String bundlePath();

    /** The build folder that holds the bundle (tests run in a folder below it). */
    static juce::File buildFolder();

    /** Describes the bundle's plug-in; fails the calling test if the bundle does not load. */
    static juce::PluginDescription describe();

    /** A fresh instance, or null with the error in errorMessage. */
    static std::unique_ptr<juce::AudioPluginInstance>
    createInstance (double sampleRate = 48000.0, int blockSize = 512, juce::String* errorMessage = nullptr);

    /** Sets the main bus widths (disabled when 0); false if the plug-in refuses them. */
    static bool setLayout (juce::AudioPluginInstance& instance, int inputChannels, int outputChannels);

    /** The VST3 parameter id under which a host sees a string id. */
    static juce::String vst3ParameterId (const juce::String& id);

    /** Finds a parameter by its string id. */
    static juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& id);

    /** What a VST3 host keeps of the plug-in: the component's own state stream. */
    static juce::MemoryBlock getComponentState (juce::AudioPluginInstance& instance);

    /** Hands the plug-in a component state stream as a host does when it opens a project. */
    static void setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component);

    /** The plug-in runs its own message thread, so its asynchronous work can only be waited for:
        keeps dispatching our own messages until the condition holds or the timeout passes. */
    static bool waitUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

    /** Processes blocks of silence (or of the given generator) until about `seconds` have run. */
    static void runFor (juce::AudioPluginInstance& instance, double seconds, int blockSize);
};
