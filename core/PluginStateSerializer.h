#pragma once

#include <cstddef>
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

namespace zozavodi
{
/** The bytes a host keeps for one plug-in instance: the framework's XML block holding one
    "PluginState" element whose attributes carry the saving version and the user-interface and
    parameter trees, each as XML text. All operations are pure and may run on any thread. */
class PluginStateSerializer
{
public:
    /** The version every block is written with. */
    static const juce::String currentVersion;

    /** What a block holds. A tree that was missing or unreadable is invalid. */
    struct StoredState
    {
        juce::String version;
        juce::ValueTree configState;
        juce::ValueTree processorState;
    };

    /** The framework's default XML text of a tree, as nested in the block; empty for an invalid tree. */
    static juce::String toXmlText (const juce::ValueTree& tree);

    /** Replaces dest with the block. */
    static void
    write (const juce::String& configStateXml, const juce::String& processorStateXml, juce::MemoryBlock& dest);

    /** What a stored "ConfigState" tree keeps, so that a hostile one costs little to hold and to
        save again; our own trees hold two short properties. The known properties (see `read`)
        always keep a place: properties of other names fill the places left, in their order, and
        the rest of them is dropped. */
    static constexpr int maxConfigStateProperties = 64;
    /** A longer value is not kept: an unknown property is dropped, a known one has its default. */
    static constexpr std::size_t maxConfigStateValueBytes = 1024;

    /** Reads a block; nothing when it holds no element (too short, wrong magic, bad length, not
        the narrow XML that `SavedStateXmlReader` reads). A nested tree whose root is not of the
        expected type counts as unreadable. Kept are the "ConfigState" properties within the
        bounds above, as texts (unknown ones too, so that they are saved again), without
        children, and the parameter entries whose value is a finite number (held as a number),
        of the parameters in `ParameterIds::all` and the first of each id, the only ones that a
        restore takes (see `completeParameterTree`). The nested documents are read where they
        stand, so that the read holds little beyond the block and one unescaped document.
        The known "ConfigState" properties are those of `ConfigStateIds::makeDefaultTree`,
        whose values stand in for stored ones that cannot be kept (too long, or not well-formed
        UTF-8; see `SavedStateXmlReader::readText`). */
    static std::optional<StoredState> read (const void* data,
                                            int sizeInBytes,
                                            const juce::Identifier& configStateType,
                                            const juce::Identifier& processorStateType);

    /** The stored parameter tree made safe to hand to `parameters.replaceState`: only entries
        of parameters that `parameters` has, each once, with a finite number as value, and every
        parameter that the stored tree does not name is added with its current value, so that the
        restore leaves it where it is. Message thread. */
    static juce::ValueTree completeParameterTree (const juce::ValueTree& stored,
                                                  juce::AudioProcessorValueTreeState& parameters);
};
} // namespace zozavodi
