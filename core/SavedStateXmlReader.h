#pragma once

#include <cstddef>
#include <juce_data_structures/juce_data_structures.h>
#include <optional>

namespace zozavodi
{
/** Reads the narrow XML that a saved state of ours holds, and nothing more: an optional XML
    declaration, then one element tree of a few levels whose elements carry attributes and
    whitespace between them. It refuses a document type, entity declarations, comments, CDATA,
    processing instructions, text, named entities other than XML's five, deep nesting, long
    texts and more names than a state holds, so hostile input costs at most one linear pass and
    never reaches the framework's XML parser. Pure; any thread. */
class SavedStateXmlReader
{
public:
    /** Longer than any state we write (a few kilobytes) by a wide margin. */
    static constexpr std::size_t maxTextBytes = 1 << 20;
    /** Our documents are two levels deep; the block's own element is one. */
    static constexpr int maxDepth = 4;
    static constexpr int maxNameLength = 64;
    /** Ours carry a few attributes per element and under a hundred names (elements and attributes)
        per document; the bounds leave room for states of later versions. A document with more is
        refused: each attribute is looked up among its element's others as it is stored, and every
        name is pooled process-wide, so without them the cost would grow with the square of the
        attribute count. */
    static constexpr int maxAttributesPerElement = 256;
    static constexpr int maxNames = 4096;

    /** The document's element as a value tree, as `juce::ValueTree::fromXml` makes it (each
        attribute a text property); an invalid tree when the text is anything else. */
    static juce::ValueTree parse (const char* text, std::size_t sizeInBytes);
    static juce::ValueTree parse (const juce::String& text);

    /** The whole text as a finite number, read locale-free with the range checked; nothing for
        an empty text, trailing junk, an overflow, infinity or NaN. Spaces around it are allowed. */
    static std::optional<double> readNumber (const juce::String& text);
};
} // namespace zozavodi
