#include "core/PluginStateSerializer.h"

#include <cmath>

namespace zozavodi
{
const juce::String PluginStateSerializer::currentVersion { JucePlugin_VersionString };

namespace
{
    const juce::Identifier pluginStateTag { "PluginState" };
    const juce::Identifier versionAttribute { "Zozavodi_Dodarir_Version" };
    const juce::Identifier configStateAttribute { "ConfigState" };
    const juce::Identifier processorStateAttribute { "ProcessorState" };

    // The framework's names for one parameter entry of its value-tree state.
    const juce::Identifier parameterEntryType { "PARAM" };
    const juce::Identifier parameterIdProperty { "id" };
    const juce::Identifier parameterValueProperty { "value" };

    juce::ValueTree parseTree (const juce::String& text, const juce::Identifier& expectedType)
    {
        if (text.isEmpty())
            return {};

        const auto xml = juce::parseXML (text);
        if (xml == nullptr || ! xml->hasTagName (expectedType.toString()))
            return {};

        return juce::ValueTree::fromXml (*xml);
    }
} // namespace

juce::String PluginStateSerializer::toXmlText (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    if (xml == nullptr)
        return {};

    juce::MemoryOutputStream stream (2048);
    xml->writeTo (stream);
    return stream.toUTF8();
}

void PluginStateSerializer::write (const juce::String& configStateXml,
                                   const juce::String& processorStateXml,
                                   juce::MemoryBlock& dest)
{
    juce::XmlElement element (pluginStateTag);
    element.setAttribute (versionAttribute, currentVersion);
    element.setAttribute (configStateAttribute, configStateXml);
    element.setAttribute (processorStateAttribute, processorStateXml);
    juce::AudioProcessor::copyXmlToBinary (element, dest);
}

std::optional<PluginStateSerializer::StoredState> PluginStateSerializer::read (const void* data,
                                                                                int sizeInBytes,
                                                                                const juce::Identifier& configStateType,
                                                                                const juce::Identifier& processorStateType)
{
    // The framework reads the header without looking at the pointer.
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;

    // The framework's XML parser steps over a multi-byte UTF-8 lead without looking at what
    // follows, so a damaged lead near the end makes it read past the text. We only ever write
    // ASCII; a text that is not UTF-8 is not ours.
    const auto* bytes = static_cast<const char*> (data);
    const auto textLength = static_cast<int> (juce::ByteOrder::littleEndianInt (bytes + 4));
    if (textLength > 0 && ! juce::CharPointer_UTF8::isValidString (bytes + 8, juce::jmin (textLength, sizeInBytes - 8)))
        return std::nullopt;

    const auto element = juce::AudioProcessor::getXmlFromBinary (data, sizeInBytes);
    if (element == nullptr)
        return std::nullopt;

    StoredState stored;
    stored.version = element->getStringAttribute (versionAttribute);
    stored.configState = parseTree (element->getStringAttribute (configStateAttribute), configStateType);
    stored.processorState = parseTree (element->getStringAttribute (processorStateAttribute), processorStateType);
    return stored;
}

juce::ValueTree PluginStateSerializer::completeParameterTree (const juce::ValueTree& stored,
                                                             juce::AudioProcessorValueTreeState& parameters)
{
    juce::ValueTree result (stored.getType());
    result.copyPropertiesFrom (stored, nullptr);

    for (const auto& entry : stored)
    {
        // A damaged value would otherwise reach the engine as NaN or infinity.
        if (entry.hasType (parameterEntryType) && entry.hasProperty (parameterValueProperty)
            && ! std::isfinite (static_cast<double> (entry[parameterValueProperty])))
            continue;

        result.appendChild (entry.createCopy(), nullptr);
    }

    // The framework resets a parameter that the new tree does not name to its default.
    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || parameters.getParameter (ranged->paramID) != ranged
            || result.getChildWithProperty (parameterIdProperty, ranged->paramID).isValid())
            continue;

        juce::ValueTree entry (parameterEntryType);
        entry.setProperty (parameterIdProperty, ranged->paramID, nullptr);
        entry.setProperty (parameterValueProperty, parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
        result.appendChild (entry, nullptr);
    }

    return result;
}
} // namespace zozavodi
