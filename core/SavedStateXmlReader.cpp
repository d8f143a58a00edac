/*
 * Reads a narrow subset of XML in one pass: an optional declaration, then exactly one root of
 * nested elements that carry only attributes, with whitespace between tags. Text content, comments
 * and CDATA are refused, and so are names with colons or non-ASCII letters. read checks the size
 * and the UTF-8 of the whole text and then lets Parser walk it. Parser calls the Handler's
 * elementStarted with each element's depth, then attributeRead with each unescaped value. Because
 * these calls come before the document is fully checked, a caller must discard what its handler
 * gathered whenever read returns false. readText and readNumber turn a value into a string or a
 * finite double.
 */
#include "core/SavedStateXmlReader.h"

#include "core/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zozavodi
{
namespace
{
    // Only XML's four ASCII whitespace characters.
    bool isSpace (char c)
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }
    bool isLetter (char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    }
    bool isDigit (char c)
    {
        return c >= '0' && c <= '9';
    }
    // An ASCII-only subset of XML name characters; a colon is not among them, so a prefixed name
    // such as "a:b" fails.
    bool isNameStart (char c)
    {
        return isLetter (c) || c == '_';
    }
    bool isNameChar (char c)
    {
        return isNameStart (c) || isDigit (c) || c == '-' || c == '.';
    }
    // The UTF-16 surrogate range, which holds no characters and so is refused by both the entity
    // reader and the UTF-8 check.
    bool isSurrogate (std::uint32_t codePoint)
    {
        return codePoint >= 0xd800 && codePoint <= 0xdfff;
    }

    // Encodes one code point in 1 to 4 bytes. Callers pass only code points up to 0x10ffff that
    // are not surrogates. For example, 0xe9 is below 0x800, so it gives 0xc0 | 3 = 0xc3, then 0x80
    // | 0x29 = 0xa9.
    void appendUtf8 (std::string& out, std::uint32_t codePoint)
    {
        if (codePoint < 0x80)
        {
            out += static_cast<char> (codePoint);
        }
        else if (codePoint < 0x800)
        {
            out += static_cast<char> (0xc0 | (codePoint >> 6));
            out += static_cast<char> (0x80 | (codePoint & 0x3f));
        }
        else if (codePoint < 0x10000)
        {
            out += static_cast<char> (0xe0 | (codePoint >> 12));
            out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (codePoint & 0x3f));
        }
        else
        {
            out += static_cast<char> (0xf0 | (codePoint >> 18));
            out += static_cast<char> (0x80 | ((codePoint >> 12) & 0x3f));
            out += static_cast<char> (0x80 | ((codePoint >> 6) & 0x3f));
            out += static_cast<char> (0x80 | (codePoint & 0x3f));
        }
    }

    // Every step either consumes input or fails, so the whole read is one pass over the text.
    class Parser
    {
    public:
        Parser (const char* text, std::size_t size, SavedStateXmlReader::Handler& handlerToTell)
            : textStart (text)
            , position (text)
            , end (text + size)
            , handler (handlerToTell)
        {
        }

        // At the top of each loop pass, position is at a '<' and open lists the names of the
        // unclosed elements, innermost last; its size is the depth of the next element. For
        // "<a><b/></a>", a is pushed at depth 0, b is reported at depth 1 and not pushed, and
        // "</a>" pops a.
        bool document()
        {
            skipSpace();
            if (startsWith ("<?xml") && ! skipDeclaration())
                return false;
            skipSpace();

            bool hasRoot = false;
            std::vector<std::string_view> open;
            while (position < end)
            {
                // Only whitespace lies between our elements, and only one element is at the top.
                if (*position != '<' || (hasRoot && open.empty()))
                    return false;

                if (startsWith ("</"))
                {
                    if (open.empty() || ! closeElement (open.back()))
                        return false;
                    open.pop_back();
                }
                else
                {
                    // An element about to open at depth maxDepth fails the whole read.
                    if (open.size() >= static_cast<std::size_t> (SavedStateXmlReader::maxDepth))
                        return false;

                    bool isEmptyElement = false;
                    const auto tag = openElement (static_cast<int> (open.size()), isEmptyElement);
                    if (! tag)
                        return false;

                    hasRoot = true;
                    // A self-closed element is never pushed, so a lone "<a/>" root leaves open
                    // empty with hasRoot set.
                    if (! isEmptyElement)
                        open.push_back (*tag);
                }
                skipSpace();
            }

            // An empty or whitespace-only document has no root and fails.
            return hasRoot && open.empty();
        }

    private:
        bool startsWith (const char* literal) const
        {
            const auto length = std::strlen (literal);
            // The length check comes first, so memcmp never reads past end.
            return static_cast<std::size_t> (end - position) >= length && std::memcmp (position, literal, length) == 0;
        }

        void skipSpace()
        {
            while (position < end && isSpace (*position))
                ++position;
        }

        // "<?xml" followed by pseudo-attributes up to "?>".
        bool skipDeclaration()
        {
            // Steps over "<?xml". The next character must be whitespace or '?', so "<?xmlfoo"
            // fails. The pseudo-attributes are not checked: the scan stops at the first "?>" and
            // fails on a '<' or '>' before it.
            position += 5;
            if (position >= end || ! (isSpace (*position) || *position == '?'))
                return false;
            while (position < end && *position != '<' && *position != '>')
            {
                if (startsWith ("?>"))
                {
                    position += 2;
                    return true;
                }
                ++position;
            }
            return false;
        }

        std::optional<std::string_view> name()
        {
            const auto* start = position;
            if (position >= end || ! isNameStart (*position))
                return std::nullopt;
            while (position < end && isNameChar (*position))
                ++position;
            // The whole run of name characters is consumed first; a name longer than maxNameLength
            // then fails, which keeps its length within a name record.
            if (position - start > SavedStateXmlReader::maxNameLength)
                return std::nullopt;
            return std::string_view (start, static_cast<std::size_t> (position - start));
        }

        // At "<": the element's name, its attributes handed over, or nothing.
        std::optional<std::string_view> openElement (int depth, bool& isEmptyElement)
        {
            ++position;
            const auto tag = name();
            if (! tag)
                return std::nullopt;

            // The handler hears of the element before its attributes are checked; a later failure
            // still makes read return false.
            handler.elementStarted (*tag, depth);
            // The buffer is reused per element, holding only the current element's attribute
            // records.
            attributeNames.clear();
            for (;;)
            {
                const auto* beforeSpace = position;
                skipSpace();
                if (startsWith ("/>") || startsWith (">"))
                {
                    isEmptyElement = *position == '/';
                    position += isEmptyElement ? 2 : 1;
                    if (! namesAreDistinct())
                        return std::nullopt;
                    return tag;
                }

                // Each attribute must follow whitespace, so in "<a b='1'c='2'>" the second
                // attribute fails.
                if (position == beforeSpace)
                    return std::nullopt;
                const auto attribute = name();
                if (! attribute)
                    return std::nullopt;
                skipSpace();
                if (! startsWith ("="))
                    return std::nullopt;
                ++position;
                skipSpace();

                // value is reused; the view handed to attributeRead points into it and holds only
                // during that call.
                value.clear();
                if (! quotedValue())
                    return std::nullopt;

                // Duplicate names are caught only at the tag's end, after the handler has seen
                // both, but the read still fails.
                attributeNames.push_back (nameRecord (*attribute));
                handler.attributeRead (*attribute, value);
            }
        }

        // Sorted once the element's attributes are all read, which costs less memory than a hash
        // set when an element holds a hundred thousand of them; the text bounds their number.
        // Each name is kept as a record of 32 bits rather than a view of 128, so that the names
        // of an element cost less than half its text.
        bool namesAreDistinct()
        {
            // Sorting by the name text brings equal names next to each other, where adjacent_find
            // finds them in n log n steps overall.
            const auto before = [this] (std::uint32_t a, std::uint32_t b) { return nameOf (a) < nameOf (b); };
            const auto same = [this] (std::uint32_t a, std::uint32_t b) { return nameOf (a) == nameOf (b); };
            std::sort (attributeNames.begin(), attributeNames.end(), before);
            return std::adjacent_find (attributeNames.begin(), attributeNames.end(), same) == attributeNames.end();
        }

        // A name's offset in the text (below `maxTextBytes`, 2^20) in the low 20 bits, its length
        // (at most `maxNameLength`) above them.
        static constexpr int offsetBits = 20;
        static_assert (SavedStateXmlReader::maxTextBytes <= (std::size_t{1} << offsetBits));
        static_assert (SavedStateXmlReader::maxNameLength < (1 << (32 - offsetBits)));

        std::uint32_t nameRecord (std::string_view name) const
        {
            // The offset is below the text size, which read caps at maxTextBytes, so it fits the
            // low 20 bits. For example, offset 100 with length 4 gives 100 | (4 << 20) = 4194404.
            const auto offset = static_cast<std::uint32_t> (name.data() - textStart);
            const auto length = static_cast<std::uint32_t> (name.size());
            return offset | (length << offsetBits);
        }

        std::string_view nameOf (std::uint32_t record) const
        {
            // Undoes nameRecord: the low 20 bits give the offset from textStart, and the rest
            // gives the length.
            return {textStart + (record & ((1u << offsetBits) - 1)), record >> offsetBits};
        }

        // At "</": the end tag of the element named `tag`.
        bool closeElement (std::string_view tag)
        {
            position += 2;
            const auto closing = name();
            // The end tag must name the innermost open element, and only whitespace may stand
            // between its name and '>'.
            if (! closing || *closing != tag)
                return false;
            skipSpace();
            if (! startsWith (">"))
                return false;
            ++position;
            return true;
        }

        bool quotedValue()
        {
            // Either quote opens the value; the other kind then counts as plain text inside it.
            if (position >= end || (*position != '"' && *position != '\''))
                return false;
            const auto quote = *position++;

            // References only shorten the text, so the quoted run bounds the value: held in one
            // allocation of that size rather than grown to twice as much by doubling.
            if (const auto* closing =
                    static_cast<const char*> (std::memchr (position, quote, static_cast<std::size_t> (end - position))))
                value.reserve (static_cast<std::size_t> (closing - position));

            while (position < end && *position != quote)
            {
                const auto c = *position;
                // A raw '<' or NUL fails, while '>', tabs and newlines are kept as they stand,
                // without XML's attribute normalisation.
                if (c == '<' || c == '\0')
                    return false;
                if (c == '&')
                {
                    if (! entity())
                        return false;
                    continue;
                }

                // Plain text up to the next character that needs a look, appended at once.
                const auto* run = position;
                while (position < end && *position != quote && *position != '&' && *position != '<' &&
                       *position != '\0')
                    ++position;
                value.append (run, static_cast<std::size_t> (position - run));
            }

            // The text ended inside the quotes.
            if (position >= end)
                return false;
            ++position;
            return true;
        }

        // At "&": XML's five named entities and numeric character references, nothing else.
        bool entity()
        {
            constexpr std::size_t longestEntity = 10; // "&#x10FFFF;"
            // The window holds up to 11 bytes, room for "&#x10FFFF;" and one leading zero; a
            // reference whose semicolon lies further on fails.
            const auto available = juce::jmin (static_cast<std::size_t> (end - position), longestEntity + 1);
            const std::string_view window (position, available);
            const auto semicolon = window.find (';');
            if (semicolon == std::string_view::npos)
                return false;

            const auto body = window.substr (1, semicolon - 1);
            // body excludes the '&' and the ';'; for "&amp;", body is "amp".
            position += semicolon + 1;

            if (body == "lt")
                value += '<';
            else if (body == "gt")
                value += '>';
            else if (body == "amp")
                value += '&';
            else if (body == "quot")
                value += '"';
            else if (body == "apos")
                value += '\'';
            else if (body.size() > 1 && body[0] == '#')
            {
                // Only a lowercase 'x' marks hex: in "&#X41;", the decimal parse stops at 'X' and
                // the reference fails. A sign, a digit run that overflows, zero, a surrogate and
                // anything above 0x10ffff fail as well.
                const auto isHex = body[1] == 'x';
                const auto digits = body.substr (isHex ? 2 : 1);
                std::uint32_t codePoint = 0;
                const auto [last, error] =
                    std::from_chars (digits.data(), digits.data() + digits.size(), codePoint, isHex ? 16 : 10);
                if (digits.empty() || error != std::errc() || last != digits.data() + digits.size() || codePoint == 0 ||
                    codePoint > 0x10ffff || isSurrogate (codePoint))
                    return false;
                appendUtf8 (value, codePoint);
            }
            else
                return false;
            return true;
        }

        const char* const textStart;
        const char* position;
        const char* const end;
        SavedStateXmlReader::Handler& handler;
        std::string value;
        std::vector<std::uint32_t> attributeNames;
    };

    // The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
    std::size_t wellFormedSequenceLength (std::string_view text)
    {
        // Needs a non-empty text, since byte (0) is read unchecked; readText only calls it with at
        // least one byte left.
        const auto byte = [&] (std::size_t i) { return static_cast<unsigned char> (text[i]); };
        const auto lead = byte (0);
        if (lead < 0x80)
            return 1;

        std::size_t length = 0;
        std::uint32_t codePoint = 0, smallest = 0;
        // A continuation byte (0x80 to 0xbf) or 0xf8 and above as the lead matches none of these
        // masks and returns 0.
        if ((lead & 0xe0) == 0xc0)
            length = 2, codePoint = lead & 0x1fu, smallest = 0x80;
        else if ((lead & 0xf0) == 0xe0)
            length = 3, codePoint = lead & 0x0fu, smallest = 0x800;
        else if ((lead & 0xf8) == 0xf0)
            length = 4, codePoint = lead & 0x07u, smallest = 0x10000;
        else
            return 0;

        // A sequence cut off by the end of the text is refused.
        if (text.size() < length)
            return 0;
        for (std::size_t i = 1; i < length; ++i)
        {
            if ((byte (i) & 0xc0) != 0x80)
                return 0;
            codePoint = (codePoint << 6) | (byte (i) & 0x3fu);
        }
        // smallest refuses overlong forms. For example, 0xc0 0x80 decodes to 0, below 0x80, so it
        // gives 0.
        const auto isWellFormed = codePoint >= smallest && codePoint <= 0x10ffff && ! isSurrogate (codePoint);
        return isWellFormed ? length : 0;
    }
} // namespace

bool SavedStateXmlReader::read (const char* text, std::size_t sizeInBytes, Handler& handler)
{
    // The size cap also keeps the cast to int in range and every name offset within 20 bits.
    if (text == nullptr || sizeInBytes == 0 || sizeInBytes > maxTextBytes ||
        ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (sizeInBytes)))
        return false;

    return Parser (text, sizeInBytes, handler).document();
}

std::optional<juce::String> SavedStateXmlReader::readText (std::string_view value)
{
    for (std::size_t i = 0; i < value.size();)
    {
        // Each step consumes one whole sequence, so a malformed byte anywhere, such as a lone
        // continuation byte or an encoded surrogate, refuses the value.
        const auto length = wellFormedSequenceLength (value.substr (i));
        if (length == 0)
            return std::nullopt;
        i += length;
    }
    return juce::String::fromUTF8 (value.data(), static_cast<int> (value.size()));
}

// std::from_chars ignores the locale and needs the whole trimmed text to be the number. For
// example, "1e3" and "-0.5" read; "0,5" stops at the comma and "+1" is refused. "1e999" reports
// out of range, and "inf" or "nan" parse but fail the isfinite test.
std::optional<double> SavedStateXmlReader::readNumber (const juce::String& text)
{
    // Far longer than the 17 significant digits that round-trip a double.
    constexpr std::size_t longestNumber = 64;

    // ASCII blanks only: the framework's trim follows the locale.
    const auto trimmed = NumberText::trimBlanks (text);
    // The length is in UTF-8 bytes; text that is empty after trimming, or longer than 64 bytes, is
    // refused before parsing.
    const auto length = trimmed.getNumBytesAsUTF8();
    if (length == 0 || length > longestNumber)
        return std::nullopt;

    const auto* first = trimmed.toRawUTF8();
    double value = 0.0;
    const auto [last, error] = std::from_chars (first, first + length, value);
    if (error != std::errc() || last != first + length || ! std::isfinite (value))
        return std::nullopt;
    return value;
}
} // namespace zozavodi
