#pragma once

#include <cstddef>
#include <juce_core/juce_core.h>
#include <optional>
#include <string_view>

namespace zozavodi
{
/** Reads the narrow XML that a saved state of ours holds, and nothing more: an optional XML
    declaration, then one element tree of a few levels whose elements carry attributes and
    whitespace between them. It refuses a document type, entity declarations, comments, CDATA,
    processing instructions, text, named entities other than XML's five, deep nesting, long
    texts and an attribute named twice on one element, so hostile input costs at most one linear
    pass and never reaches the framework's XML parser.

    The reader builds nothing: it hands each element and attribute to a `Handler`, which keeps
    what it knows. Names stay views of the text, so none of them reaches the framework's
    process-wide name pool, where every name a hostile state brings would stay and slow down
    every later lookup in every instance. Pure; any thread. */
class SavedStateXmlReader
{
public:
    /** Longer than any state we write (a few kilobytes) by a wide margin. It bounds the work
        and the memory of one read, whatever the text holds: every other cost is linear in it. */
    static constexpr std::size_t maxTextBytes = 1 << 20;
    /** Our documents are two levels deep; the block's own element is one. It bounds the
        elements the reader keeps open. */
    static constexpr int maxDepth = 4;
    /** Ours are under 30 characters; it bounds what a handler compares and copies per name. */
    static constexpr int maxNameLength = 64;

    /** Told of the document as it is read. The views last only for the call. When `read` then
        returns false, the document is refused and whatever the handler kept is to be dropped. */
    class Handler
    {
    public:
        virtual ~Handler() = default;
        /** An element opens; 0 is the document's element, 1 its children. */
        virtual void elementStarted (std::string_view name, int depth) = 0;
        /** An attribute of the element started last, its references resolved. The value is
            any bytes the text's encoding check let through; see `readText`. */
        virtual void attributeRead (std::string_view name, std::string_view value) = 0;
    };

    /** True when the text is a document of the narrow kind, every part of it handed to `handler`. */
    static bool read (const char* text, std::size_t sizeInBytes, Handler& handler);

    /** The value as a string when it is well-formed UTF-8: no overlong forms, no surrogates,
        nothing above U+10FFFF. The framework's strings would turn the first into other
        characters and write the others as references that no XML reader accepts, so a value
        that holds them cannot be kept as it was read; nothing then. */
    static std::optional<juce::String> readText (std::string_view value);

    /** The whole text as a finite number, read locale-free with the range checked; nothing for
        an empty text, trailing junk, an overflow, infinity or NaN. ASCII blanks around it are
        allowed. */
    static std::optional<double> readNumber (const juce::String& text);
};
} // namespace zozavodi
