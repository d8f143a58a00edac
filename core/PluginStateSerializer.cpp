#include "core/PluginStateSerializer.h"

#include "core/ConfigStateIds.h"
#include "core/ParameterIds.h"
#include "core/SavedStateXmlReader.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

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

    // Compares without making an identifier of the name, which would pool it process-wide.
    bool isNamed (std::string_view name, const juce::Identifier& identifier)
    {
        return name == std::string_view (identifier.getCharPointer().getAddress());
    }

    juce::ValueTree readConfigState (std::string_view text, const juce::Identifier& type);
    juce::ValueTree readProcessorState (std::string_view text, const juce::Identifier& type);

    /** The document's own element: its version, and its two nested documents, each read while
        its text is at hand rather than copied first (a copy would cost the whole text again). */
    class PluginStateHandler : public SavedStateXmlReader::Handler
    {
    public:
        PluginStateHandler (const juce::Identifier& configStateTypeToExpect,
                            const juce::Identifier& processorStateTypeToExpect)
            : configStateType (configStateTypeToExpect)
            , processorStateType (processorStateTypeToExpect)
        {
        }

        void elementStarted (std::string_view name, int depth) override
        {
            isInRoot = depth == 0;
            if (isInRoot)
                isPluginState = isNamed (name, pluginStateTag);
            else
                hasChildren = true;
        }

        void attributeRead (std::string_view name, std::string_view value) override
        {
            // A child refuses the whole document, so its attributes are not worth reading.
            if (! isInRoot)
                return;
            if (isNamed (name, versionAttribute))
                version = SavedStateXmlReader::readText (value).value_or (juce::String());
            else if (isNamed (name, configStateAttribute))
                configState = readConfigState (value, configStateType);
            else if (isNamed (name, processorStateAttribute))
                processorState = readProcessorState (value, processorStateType);
        }

        bool isPluginState = false, hasChildren = false;
        juce::String version;
        juce::ValueTree configState, processorState;

    private:
        const juce::Identifier& configStateType;
        const juce::Identifier& processorStateType;
        bool isInRoot = false;
    };

    /** The "ConfigState" tree's properties, in their order. Every property of the stored tree is
        kept and saved again, also those a later version writes; children are not part of it.
        Only the names of kept properties become identifiers, which the framework pools for the
        whole process: at most `maxConfigStateProperties` of them per restore. */
    class ConfigStateHandler : public SavedStateXmlReader::Handler
    {
    public:
        ConfigStateHandler (const juce::Identifier& typeToExpect, const juce::ValueTree& defaultsToUse)
            : type (typeToExpect)
            , defaults (defaultsToUse)
        {
        }

        void elementStarted (std::string_view name, int depth) override
        {
            isInRoot = depth == 0;
            if (isInRoot)
                isExpectedType = isNamed (name, type);
        }

        void attributeRead (std::string_view name, std::string_view value) override
        {
            if (! isInRoot)
                return;

            const auto text = value.size() <= PluginStateSerializer::maxConfigStateValueBytes
                                  ? SavedStateXmlReader::readText (value)
                                  : std::nullopt;

            for (int i = 0; i < defaults.getNumProperties(); ++i)
            {
                const auto known = defaults.getPropertyName (i);
                if (isNamed (name, known))
                {
                    // A value that cannot be kept is refused as the property's value: a fresh
                    // instance's value stands in, as the text that a save and restore make of it.
                    properties.push_back ({known.toString(), true, text ? *text : defaults[known].toString()});
                    ++numKnown;
                    return;
                }
            }

            // Enough unknown ones to fill every place; those that find none are dropped in `tree`.
            const auto numUnknown = static_cast<int> (properties.size()) - numKnown;
            if (text && numUnknown < PluginStateSerializer::maxConfigStateProperties)
                properties.push_back (
                    {juce::String::fromUTF8 (name.data(), static_cast<int> (name.size())), false, *text});
        }

        juce::ValueTree tree() const
        {
            if (! isExpectedType)
                return {};

            juce::ValueTree result (type);
            auto placesForUnknown = PluginStateSerializer::maxConfigStateProperties - numKnown;
            for (const auto& property : properties)
                if (property.isKnown || placesForUnknown-- > 0)
                    result.setProperty (property.name, property.value, nullptr);
            return result;
        }

    private:
        struct Property
        {
            juce::String name;
            bool isKnown;
            juce::var value;
        };

        const juce::Identifier& type;
        const juce::ValueTree& defaults;
        bool isInRoot = false, isExpectedType = false;
        std::vector<Property> properties;
        int numKnown = 0;
    };

    /** The parameter entries of our parameters, each with its id and its value as a number, the
        first of each id only: a restore takes no other, and a document of a megabyte holds some
        thirty thousand entries, which kept as trees would cost ten times the text. An entry whose
        value is not a finite number is dropped, and so is everything that is not an entry. */
    class ProcessorStateHandler : public SavedStateXmlReader::Handler
    {
    public:
        explicit ProcessorStateHandler (const juce::Identifier& typeToExpect)
            : type (typeToExpect)
        {
        }

        void elementStarted (std::string_view name, int depth) override
        {
            keepEntry();
            if (depth == 0)
                isExpectedType = isNamed (name, type);
            isInEntry = depth == 1 && isNamed (name, parameterEntryType);
        }

        void attributeRead (std::string_view name, std::string_view value) override
        {
            if (! isInEntry)
                return;
            if (isNamed (name, parameterIdProperty))
                parameter = indexOfParameter (value);
            else if (isNamed (name, parameterValueProperty))
                if (const auto text = SavedStateXmlReader::readText (value))
                    number = SavedStateXmlReader::readNumber (*text);
        }

        juce::ValueTree tree()
        {
            keepEntry();
            return isExpectedType ? result : juce::ValueTree();
        }

    private:
        static std::optional<std::size_t> indexOfParameter (std::string_view id)
        {
            for (std::size_t i = 0; i < ParameterIds::all.size(); ++i)
                if (id == ParameterIds::all[i])
                    return i;
            return std::nullopt;
        }

        void keepEntry()
        {
            if (isInEntry && parameter && number && ! isKept[*parameter])
            {
                juce::ValueTree kept (parameterEntryType);
                kept.setProperty (parameterIdProperty, juce::String (ParameterIds::all[*parameter]), nullptr);
                kept.setProperty (parameterValueProperty, *number, nullptr);
                result.appendChild (kept, nullptr);
                isKept[*parameter] = true;
            }
            isInEntry = false;
            parameter.reset();
            number.reset();
        }

        const juce::Identifier& type;
        juce::ValueTree result{type};
        bool isExpectedType = false, isInEntry = false;
        std::optional<std::size_t> parameter;
        std::optional<double> number;
        std::array<bool, ParameterIds::all.size()> isKept{};
    };

    juce::ValueTree readConfigState (std::string_view text, const juce::Identifier& type)
    {
        const auto defaults = ConfigStateIds::makeDefaultTree();
        ConfigStateHandler handler (type, defaults);
        return SavedStateXmlReader::read (text.data(), text.size(), handler) ? handler.tree() : juce::ValueTree();
    }

    juce::ValueTree readProcessorState (std::string_view text, const juce::Identifier& type)
    {
        ProcessorStateHandler handler (type);
        return SavedStateXmlReader::read (text.data(), text.size(), handler) ? handler.tree() : juce::ValueTree();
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

    PluginStateHandler element (configStateType, processorStateType);
    if (! SavedStateXmlReader::read (text, textLength, element) || ! element.isPluginState || element.hasChildren)
        return std::nullopt;

    return StoredState{element.version, element.configState, element.processorState};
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
