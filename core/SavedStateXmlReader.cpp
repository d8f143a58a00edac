#include "core/SavedStateXmlReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zozavodi
{
namespace
{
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
    bool isNameStart (char c)
    {
        return isLetter (c) || c == '_';
    }
    bool isNameChar (char c)
    {
        return isNameStart (c) || isDigit (c) || c == '-' || c == '.';
    }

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
        Parser (const char* text, std::size_t size)
            : position (text)
            , end (text + size)
        {
        }

        juce::ValueTree document()
        {
            skipSpace();
            if (startsWith ("<?xml") && ! skipDeclaration())
                return {};
            skipSpace();

            juce::ValueTree root;
            std::vector<juce::ValueTree> open;
            while (position < end)
            {
                // Only whitespace lies between our elements, and only one element is at the top.
                if (*position != '<' || (root.isValid() && open.empty()))
                    return {};

                if (startsWith ("</"))
                {
                    if (open.empty() || ! closeElement (open.back()))
                        return {};
                    open.pop_back();
                }
                else
                {
                    if (open.size() >= static_cast<std::size_t> (SavedStateXmlReader::maxDepth))
                        return {};

                    bool isEmptyElement = false;
                    auto element = openElement (isEmptyElement);
                    if (! element.isValid())
                        return {};

                    if (open.empty())
                        root = element;
                    else
                        open.back().appendChild (element, nullptr);

                    if (! isEmptyElement)
                        open.push_back (element);
                }
                skipSpace();
            }

            return open.empty() ? root : juce::ValueTree();
        }

    private:
        bool startsWith (const char* literal) const
        {
            const auto length = std::strlen (literal);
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
            if (position - start > SavedStateXmlReader::maxNameLength)
                return std::nullopt;
            return std::string_view (start, static_cast<std::size_t> (position - start));
        }

        static juce::Identifier identifier (std::string_view text)
        {
            return juce::Identifier (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())));
        }

        // At "<": the element with its attributes, or an invalid tree.
        juce::ValueTree openElement (bool& isEmptyElement)
        {
            ++position;
            const auto tag = name();
            if (! tag || ! countName())
                return {};

            juce::ValueTree element (identifier (*tag));
            attributeNames.clear();
            for (;;)
            {
                const auto* beforeSpace = position;
                skipSpace();
                if (startsWith ("/>"))
                {
                    position += 2;
                    isEmptyElement = true;
                    return element;
                }
                if (startsWith (">"))
                {
                    ++position;
                    return element;
                }

                if (position == beforeSpace ||
                    element.getNumProperties() >= SavedStateXmlReader::maxAttributesPerElement)
                    return {};
                const auto attribute = name();
                if (! attribute || ! countName())
                    return {};
                skipSpace();
                if (! startsWith ("="))
                    return {};
                ++position;
                skipSpace();

                std::string value;
                if (! quotedValue (value))
                    return {};

                // Looked up by its text, in constant time; storing it still looks among the others.
                if (! attributeNames.insert (*attribute).second)
                    return {};
                element.setProperty (identifier (*attribute),
                                     juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())),
                                     nullptr);
            }
        }

        bool countName() { return ++numNames <= SavedStateXmlReader::maxNames; }

        // At "</": the end tag of `element`.
        bool closeElement (const juce::ValueTree& element)
        {
            position += 2;
            const auto tag = name();
            if (! tag || identifier (*tag) != element.getType())
                return false;
            skipSpace();
            if (! startsWith (">"))
                return false;
            ++position;
            return true;
        }

        bool quotedValue (std::string& value)
        {
            if (position >= end || (*position != '"' && *position != '\''))
                return false;
            const auto quote = *position++;

            while (position < end && *position != quote)
            {
                const auto c = *position;
                if (c == '<' || c == '\0')
                    return false;
                if (c == '&')
                {
                    if (! entity (value))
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

            if (position >= end)
                return false;
            ++position;
            return true;
        }

        // At "&": XML's five named entities and numeric character references, nothing else.
        bool entity (std::string& value)
        {
            constexpr std::size_t longestEntity = 10; // "&#x10FFFF;"
            const auto available = juce::jmin (static_cast<std::size_t> (end - position), longestEntity + 1);
            const std::string_view window (position, available);
            const auto semicolon = window.find (';');
            if (semicolon == std::string_view::npos)
                return false;

            const auto body = window.substr (1, semicolon - 1);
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
                const auto isHex = body[1] == 'x';
                const auto digits = body.substr (isHex ? 2 : 1);
                std::uint32_t codePoint = 0;
                const auto [last, error] =
                    std::from_chars (digits.data(), digits.data() + digits.size(), codePoint, isHex ? 16 : 10);
                if (digits.empty() || error != std::errc() || last != digits.data() + digits.size() || codePoint == 0 ||
                    codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                    return false;
                appendUtf8 (value, codePoint);
            }
            else
                return false;
            return true;
        }

        const char* position;
        const char* const end;
        int numNames = 0;
        std::unordered_set<std::string_view> attributeNames;
    };
} // namespace

juce::ValueTree SavedStateXmlReader::parse (const char* text, std::size_t sizeInBytes)
{
    if (text == nullptr || sizeInBytes == 0 || sizeInBytes > maxTextBytes ||
        ! juce::CharPointer_UTF8::isValidString (text, static_cast<int> (sizeInBytes)))
        return {};

    return Parser (text, sizeInBytes).document();
}

juce::ValueTree SavedStateXmlReader::parse (const juce::String& text)
{
    return parse (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

std::optional<double> SavedStateXmlReader::readNumber (const juce::String& text)
{
    // Far longer than the 17 significant digits that round-trip a double.
    constexpr std::size_t longestNumber = 64;

    const auto trimmed = text.trim();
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
