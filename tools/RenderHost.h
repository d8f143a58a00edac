#pragma once

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zozavodi
{
/** One instance of the plug-in, hosted from its bundle through the framework's VST3 hosting as a
    DAW hosts it. All of it runs on the tool's main thread, which is also its message thread; the
    plug-in runs its own message thread beside it (its graph builds and position updates happen
    there), so its asynchronous work can only be waited for. */
class RenderHost
{
public:
    /** Main thread. Loads the bundle and creates an instance; null with a one-line error. */
    static std::unique_ptr<RenderHost>
    load (const juce::String& bundlePath, double sampleRate, int blockSize, juce::String& error);

    /** The bundle built beside the tools, else the one installed in ~/.vst3. */
    static juce::String defaultBundlePath();

    /** The id under which a VST3 host sees a parameter's string id: the plug-in's wrapper
        publishes the string's hash with the top bit cleared. */
    static juce::String vst3ParameterId (const juce::String& id);

    /** The parameter with this string id, or null. */
    juce::AudioProcessorParameter* findParameter (const juce::String& id) const;

    /** Sets the main bus widths; false if the plug-in refuses them. */
    bool setLayout (int inputChannels, int outputChannels);

    /** Main thread. */
    void prepare (double sampleRate, int blockSize);
    void release();

    /** Processes one block in place (its channel count is the wider of the two buses). */
    void process (juce::AudioBuffer<float>& block);

    int getNumInputChannels() const;
    int getNumOutputChannels() const;
    juce::AudioPluginInstance& getInstance() { return *instance; }

    struct Readiness
    {
        bool responded = false; // the output answered the probe at all
        bool settled = false;   // ... and held steady
        bool stopped = false;   // `stopRequested` said so before the wait ended
        double secondsWaited = 0.0;
    };

    /** Main thread, after prepare. Feeds a steady tone until the output answers and holds
        steady for longer than a few of the plug-in's graph-update ticks (graph built and faded
        in, positions derived), then silence until the output has died away, so that a render
        starts from a settled, quiet plug-in. Gives up after `timeoutSeconds` of wall time, and
        at once when `stopRequested` (asked a few hundred times a second) returns true. */
    Readiness waitUntilReady (double timeoutSeconds, const std::function<bool()>& stopRequested = {});

    ~RenderHost();

private:
    explicit RenderHost (std::unique_ptr<juce::AudioPluginInstance>);

    std::unique_ptr<juce::AudioPluginInstance> instance;
    juce::MidiBuffer midi;
};
} // namespace zozavodi
