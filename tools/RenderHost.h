#pragma once

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace zozavodi
{
/** One instance of the plug-in, hosted from its bundle through the framework's VST3 hosting as a
    DAW hosts it. All of it runs on the tool's main thread, which is also its message thread; the
    plug-in runs its own message thread beside it. In real time its graph builds happen there, so
    they can only be waited for; offline (VST3 kOffline, as a DAW's export) the plug-in does them
    in the process call that needs them, and nothing depends on the clock. */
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

    enum class Mode
    {
        realtime,
        offline
    };

    /** Main thread. The mode is the VST3 process mode of the setup and of every block after it. */
    void prepare (double sampleRate, int blockSize, Mode mode = Mode::realtime);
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

    /** Main thread, after an offline prepare. Processes silence for preRollSeconds, in whole
        blocks: the plug-in builds its graph and fades it in and moves its sources where the
        parameters put them, so that a render after it starts at full level. The same blocks every
        time, so what follows depends on nothing but them. False when `stopRequested` (asked before
        every block) returned true. */
    bool preRoll (const std::function<bool()>& stopRequested = {});

    /** Twice the plug-in's 50 ms fades and source glides. */
    static constexpr double preRollSeconds = 0.1;

    /** Main thread, after a real-time prepare. Feeds a steady tone until the output answers and holds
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
