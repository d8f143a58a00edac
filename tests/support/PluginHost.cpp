#include "support/PluginHost.h"

#include <gtest/gtest.h>

juce::String PluginHost::bundlePath() { return DODARIR_VST3_BUNDLE; }

juce::PluginDescription PluginHost::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath());
    EXPECT_EQ (types.size(), 1) << "the bundle at " << bundlePath() << " did not describe one plug-in";
    return types.isEmpty() ? juce::PluginDescription {} : *types.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance> PluginHost::createInstance (double sampleRate,
                                                                       int blockSize,
                                                                       juce::String* errorMessage)
{
    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (describe(), sampleRate, blockSize, error);
    if (errorMessage != nullptr)
        *errorMessage = error;
    return instance;
}

bool PluginHost::setLayout (juce::AudioPluginInstance& instance, int inputChannels, int outputChannels)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (inputChannels));
    layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (outputChannels));
    return instance.setBusesLayout (layout);
}

juce::String PluginHost::vst3ParameterId (const juce::String& id)
{
    // The plug-in's wrapper publishes each string id as its hash with the top bit cleared.
    return juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
}

juce::AudioProcessorParameter* PluginHost::findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto wanted = vst3ParameterId (id);
    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted || withId->getParameterID() == id)
                return parameter;
    return nullptr;
}

bool PluginHost::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (timeoutMs);
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void PluginHost::runFor (juce::AudioPluginInstance& instance, double seconds, int blockSize)
{
    juce::AudioBuffer<float> buffer (juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()),
                                     blockSize);
    juce::MidiBuffer midi;
    const auto blocks = static_cast<int> (seconds * instance.getSampleRate() / blockSize) + 1;
    for (int i = 0; i < blocks; ++i)
    {
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}
