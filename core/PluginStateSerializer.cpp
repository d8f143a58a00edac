#include "core/PluginStateSerializer.h"

#include "core/SavedStateXmlReader.h"

#include <cmath>
#include <cstring>

namespace zozavodi
{
const juce::String PluginStateSerializer::currentVersion{JucePlugin_VersionString};

namespace
{
    const juce::Identifier pluginStateTag{"PluginState"};
    const juce::Identifier versionAttribute{"Zozavodi_Dodarir_Version"};
    const juce::Identifier configStateAttribute{"ConfigState"};
    const juce::Identifier processorStateAttribute{"ProcessorState"};

    // The framework's names for one parameter entry of its value-tree state.
    const juce::Identifier parameterEntryType{"PARAM"};
    const juce::Identifier parameterIdProperty{"id"};
    const juce::Identifier parameterValueProperty{"value"};

    juce::ValueTree parseTree (const juce::String& text, const juce::Identifier& expectedType)
    {
        const auto tree = SavedStateXmlReader::parse (text);
        return tree.hasType (expectedType) ? tree : juce::ValueTree();
    }

    // Every property of the stored tree is kept and saved again, also those a later version
    // writes; children are not part of the tree. The parser has bounded the names already.
    juce::ValueTree readConfigState (const juce::String& text, const juce::Identifier& type)
    {
        const auto stored = parseTree (text, type);
        if (! stored.isValid())
            return {};

        juce::ValueTree result (type);
        for (int i = 0; i < stored.getNumProperties(); ++i)
        {
            if (result.getNumProperties() >= PluginStateSerializer::maxConfigStateProperties)
                break;
            const auto name = stored.getPropertyName (i);
            const auto& value = stored[name];
            if (value.toString().getNumBytesAsUTF8() <= PluginStateSerializer::maxConfigStateValueBytes)
                result.setProperty (name, value, nullptr);
        }
        return result;
    }

    // Keeps the parameter entries, each with its id and its value as a number; an entry whose
    // value is not a finite number is dropped, and so is everything that is not an entry.
    juce::ValueTree readProcessorState (const juce::String& text, const juce::Identifier& type)
    {
        const auto stored = parseTree (text, type);
        if (! stored.isValid())
            return {};

        juce::ValueTree result (type);
        for (const auto& entry : stored)
        {
            if (! entry.hasType (parameterEntryType) || ! entry.hasProperty (parameterIdProperty))
                continue;
            const auto value = SavedStateXmlReader::readNumber (entry[parameterValueProperty].toString());
            if (! value)
                continue;

            juce::ValueTree kept (parameterEntryType);
            kept.setProperty (parameterIdProperty, entry[parameterIdProperty], nullptr);
            kept.setProperty (parameterValueProperty, *value, nullptr);
            result.appendChild (kept, nullptr);
        }
        return result;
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

std::optional<PluginStateSerializer::StoredState>
PluginStateSerializer::read (const void* data,
                             int sizeInBytes,
                             const juce::Identifier& configStateType,
                             const juce::Identifier& processorStateType)
{
    // The framework's block: magic, text length, text. Its own reader would hand the text to its
    // XML parser, which hostile text can hang or overflow, so the header is read here.
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    const auto declaredLength = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic || declaredLength == 0 || (declaredLength & 0x80000000u) != 0)
        return std::nullopt;

    // As the framework does: the bytes there are, up to a zero byte.
    const auto* text = bytes + 8;
    const auto available =
        juce::jmin (static_cast<std::size_t> (declaredLength), static_cast<std::size_t> (sizeInBytes - 8));
    const auto* zero = static_cast<const char*> (std::memchr (text, 0, available));
    const auto textLength = zero != nullptr ? static_cast<std::size_t> (zero - text) : available;

    const auto element = SavedStateXmlReader::parse (text, textLength);
    if (! element.hasType (pluginStateTag) || element.getNumChildren() > 0)
        return std::nullopt;

    StoredState stored;
    stored.version = element[versionAttribute].toString();
    stored.configState = readConfigState (element[configStateAttribute].toString(), configStateType);
    stored.processorState = readProcessorState (element[processorStateAttribute].toString(), processorStateType);
    return stored;
}

juce::ValueTree PluginStateSerializer::completeParameterTree (const juce::ValueTree& stored,
                                                              juce::AudioProcessorValueTreeState& parameters)
{
    // Only the entries of parameters we have, each once, with a finite value; anything else would
    // be kept by the framework and saved again.
    juce::ValueTree result (stored.getType());
    for (const auto& entry : stored)
    {
        if (! entry.hasType (parameterEntryType))
            continue;
        const auto id = entry[parameterIdProperty].toString();
        const auto value = entry[parameterValueProperty];
        const auto number = value.isDouble() ? std::optional<double> (static_cast<double> (value))
                                             : SavedStateXmlReader::readNumber (value.toString());
        if (parameters.getParameter (id) == nullptr || ! number || ! std::isfinite (*number) ||
            result.getChildWithProperty (parameterIdProperty, id).isValid())
            continue;

        juce::ValueTree kept (parameterEntryType);
        kept.setProperty (parameterIdProperty, id, nullptr);
        kept.setProperty (parameterValueProperty, *number, nullptr);
        result.appendChild (kept, nullptr);
    }

    // The framework resets a parameter that the new tree does not name to its default.
    for (auto* parameter : parameters.processor.getParameters())
    {
        const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || parameters.getParameter (ranged->paramID) != ranged ||
            result.getChildWithProperty (parameterIdProperty, ranged->paramID).isValid())
            continue;

        juce::ValueTree entry (parameterEntryType);
        entry.setProperty (parameterIdProperty, ranged->paramID, nullptr);
        entry.setProperty (parameterValueProperty, parameters.getRawParameterValue (ranged->paramID)->load(), nullptr);
        result.appendChild (entry, nullptr);
    }

    return result;
}
} // namespace zozavodi
