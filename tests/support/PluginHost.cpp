/*
 * Static helpers over the framework's VST3 hosting. describe scans the bundle, and createInstance
 * builds an instance from that description. The state helpers convert between the framework's XML
 * host block and the raw component stream that a host stores. runFor drives processing in silent
 * blocks, and findParameter maps string ids to the hashed ids the wrapper publishes.
 */
#include "support/PluginHost.h"

#include "support/MessageLoop.h"

#include <gtest/gtest.h>

juce::String PluginHost::bundlePath()
{
    // The path is fixed when the tests are compiled.
    return DODARIR_VST3_BUNDLE;
}

// Each getParentDirectory drops one level: VST3, then <config>, then the artefacts folder, then
// <build>.
juce::File PluginHost::buildFolder()
{
    // <build>/DodarirZuza_artefacts/<config>/VST3/<bundle>
    return juce::File (bundlePath())
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory()
        .getParentDirectory();
}

juce::PluginDescription PluginHost::describe()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, bundlePath());
    // EXPECT_EQ records the failure but lets the test go on, so the next line must cope with no
    // types.
    EXPECT_EQ (types.size(), 1) << "the bundle at " << bundlePath() << " did not describe one plug-in";
    // With no type an empty description is returned instead of dereferencing; with several, the
    // first is used.
    return types.isEmpty() ? juce::PluginDescription{} : *types.getFirst();
}

std::unique_ptr<juce::AudioPluginInstance>
PluginHost::createInstance (double sampleRate, int blockSize, juce::String* errorMessage)
{
    juce::VST3PluginFormat format;
    juce::String error;
    // describe() runs on every call, so each instance rescans the bundle.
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

// Example: a hashCode of -1 becomes 0xFFFFFFFF as uint32, and the mask gives 0x7FFFFFFF, published
// as "2147483647".
juce::String PluginHost::vst3ParameterId (const juce::String& id)
{
    // The plug-in's wrapper publishes each string id as its hash with the top bit cleared.
    return juce::String (static_cast<juce::uint32> (id.hashCode()) & 0x7fffffffu);
}

juce::AudioProcessorParameter* PluginHost::findParameter (juce::AudioPluginInstance& instance, const juce::String& id)
{
    const auto wanted = vst3ParameterId (id);
    // Both the hashed form and the plain string id are tried; the first parameter matching either
    // wins, and null means none matched.
    for (auto* parameter : instance.getParameters())
        if (auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
            if (withId->getParameterID() == wanted || withId->getParameterID() == id)
                return parameter;
    return nullptr;
}

juce::MemoryBlock PluginHost::getComponentState (juce::AudioPluginInstance& instance)
{
    // The framework's hosting wraps each VST3 state stream as base64 inside its own XML block.
    juce::MemoryBlock hostBlock;
    instance.getStateInformation (hostBlock);
    const auto xml =
        juce::AudioProcessor::getXmlFromBinary (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
    juce::MemoryBlock component;
    // A block that does not parse as XML, or has no IComponent child, yields an empty stream.
    if (xml != nullptr)
        if (const auto* element = xml->getChildByName ("IComponent"))
            component.fromBase64Encoding (element->getAllSubText());
    return component;
}

void PluginHost::setComponentState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& component)
{
    // The reverse of getComponentState: the stream is wrapped in the same base64 child so the
    // framework unwraps it as it would a saved project.
    juce::XmlElement xml ("VST3PluginState");
    xml.createNewChildElement ("IComponent")->addTextElement (component.toBase64Encoding());
    juce::MemoryBlock hostBlock;
    juce::AudioProcessor::copyXmlToBinary (xml, hostBlock);
    instance.setStateInformation (hostBlock.getData(), static_cast<int> (hostBlock.getSize()));
}

bool PluginHost::waitUntil (const std::function<bool()>& condition, int timeoutMs)
{
    return pumpUntil (condition, timeoutMs);
}

void PluginHost::runFor (juce::AudioPluginInstance& instance, double seconds, int blockSize)
{
    // The width is the larger of the input and output counts, because processBlock works in place
    // on one buffer.
    juce::AudioBuffer<float> buffer (
        juce::jmax (instance.getTotalNumInputChannels(), instance.getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    // The +1 rounds up and gives at least one block. Example: 1 second at 48000 Hz with 512-sample
    // blocks is 93.75, truncated to 93, plus 1 gives 94 blocks (48128 samples).
    const auto blocks = static_cast<int> (seconds * instance.getSampleRate() / blockSize) + 1;
    for (int i = 0; i < blocks; ++i)
    {
        // Cleared each block so the input is silence and the last block's output is not fed back
        // in.
        buffer.clear();
        instance.processBlock (buffer, midi);
    }
}
