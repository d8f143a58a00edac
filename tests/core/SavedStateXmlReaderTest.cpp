/*
 * These tests cover SavedStateXmlReader, a strict reader for saved-state XML that reports each
 * element and attribute to a Handler and returns false for anything it refuses. They also cover
 * its text and number helpers. TreeBuilder turns those callbacks back into a juce::ValueTree, and
 * parse returns an invalid tree whenever read fails, so results can be compared with the
 * framework's own ValueTree::fromXml. The tests check round trips of framework-written trees,
 * direct and nested as an attribute, and a long list of refused inputs. They also check the
 * maxTextBytes, maxDepth and maxNameLength bounds, duplicate attribute names, UTF-8 checking in
 * readText and range checking in readNumber.
 */
#include "core/SavedStateXmlReader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace zozavodi;

namespace
{
// Concatenates the text the given number of times; the reserve avoids repeated regrowth for the
// largest cases, such as 1,200,000 copies of a five-byte reference.
std::string repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * static_cast<std::size_t> (times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

/** The document as a value tree (each attribute a text property), as the framework's
    `ValueTree::fromXml` makes it; an invalid tree when the reader refuses it. */
class TreeBuilder : public SavedStateXmlReader::Handler
{
public:
    // The handler receives no end-of-element events, so depth stands in for them: cutting open
    // back to depth drops elements that have closed. In <r><c/><c/></r> the second c arrives at
    // depth 1, open shrinks to [r], and that c becomes r's second child, not a child of the first
    // c. Depth 0 becomes the root; appending to open.back() changes the shared tree reachable from
    // root.
    void elementStarted (std::string_view name, int depth) override
    {
        const juce::ValueTree element{juce::Identifier (juce::String (std::string (name)))};
        open.resize (static_cast<std::size_t> (depth));
        if (depth > 0)
            open.back().appendChild (element, nullptr);
        else
            root = element;
        open.push_back (element);
    }

    // An attribute belongs to the element most recently started; the value is converted with its
    // explicit length, since a string_view carries no terminating zero.
    void attributeRead (std::string_view name, std::string_view value) override
    {
        open.back().setProperty (juce::String (std::string (name)),
                                 juce::String::fromUTF8 (value.data(), static_cast<int> (value.size())),
                                 nullptr);
    }

    // Stays an invalid tree until a depth-0 element arrives.
    juce::ValueTree root;
    // Path of open elements from the root down to the current one.
    std::vector<juce::ValueTree> open;
};

juce::ValueTree parse (const std::string& text)
{
    TreeBuilder builder;
    return SavedStateXmlReader::read (text.data(), text.size(), builder) ? builder.root : juce::ValueTree();
}
} // namespace

TEST (SavedStateXmlReader, ReadsWhatTheFrameworkWritesForOurTrees)
{
    // Shaped like a saved parameter block: PARAM children with id and value properties.
    juce::ValueTree parameters ("Parameters");
    for (const auto* id : {"Width", "MasterGain"})
    {
        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", id, nullptr);
        // A double with many significant digits, so the written text must carry them all for the
        // trees to stay equivalent.
        entry.setProperty ("value", 0.9999999403953552, nullptr);
        parameters.appendChild (entry, nullptr);
    }
    juce::ValueTree config ("ConfigState");
    config.setProperty ("isAdvanced", true, nullptr);
    // Every character XML must escape, a CR LF pair and a two-byte UTF-8 letter, so escaping, line
    // breaks and non-ASCII text are all read back.
    config.setProperty ("note", juce::String::fromUTF8 ("<&\"'>\r\n\xc3\xa9"), nullptr);

    for (const auto& tree : {parameters, config})
    {
        // The default format (declaration, CR LF, indentation), and that text nested as an
        // attribute of a single-line element, as a saved block holds it.
        const auto text = tree.createXml()->toString();
        const auto read = parse (text.toStdString());
        ASSERT_TRUE (read.isValid()) << text;
        EXPECT_TRUE (read.isEquivalentTo (juce::ValueTree::fromXml (text))) << text;

        juce::XmlElement outer ("PluginState");
        // The whole document becomes one attribute value, so its quotes, brackets and line breaks
        // are escaped inside it; reading must return the text byte for byte.
        outer.setAttribute ("Nested", text);
        const auto outerText = outer.toString (juce::XmlElement::TextFormat().singleLine());
        EXPECT_EQ (parse (outerText.toStdString())["Nested"].toString(), text);
    }
}

TEST (SavedStateXmlReader, RefusesAnythingOurStatesNeverHold)
{
    const std::string deepButAllowed = repeated ("<a>", 4) + repeated ("</a>", 4);
    ASSERT_TRUE (parse (deepButAllowed).isValid());
    // Hexadecimal and decimal character references and a predefined entity are accepted after an
    // XML declaration.
    ASSERT_TRUE (parse ("<?xml version=\"1.0\"?>\n<a b='&#x41;&#65;&lt;'/>").isValid());

    // Refused, in order: empty or blank input and a processing instruction in content. Then DTD
    // entities: a recursive one and one expanding to 100,000 bytes. Then undefined entities,
    // references to NUL, to a surrogate, above U+10FFFF and overflowing, an unterminated
    // reference, a raw < in a value, and duplicate, run-together and unquoted attributes. Then
    // comments, CDATA and text content, mismatched, unclosed or extra elements, trailing junk, a
    // digit-led name, other processing instructions, a broken declaration, a NUL byte, a cut UTF-8
    // sequence, bound-exceeding names and depths, and text far past maxTextBytes.
    const std::string cases[] = {
        "",
        "   ",
        "<a><?x?>b</a>",
        "<!DOCTYPE a [<!ENTITY x \"&&x;\">]><a b=\"&x;\"/>",
        "<!DOCTYPE a [<!ENTITY e \"" + std::string (1000, 'x') + "\">]><a b=\"" + repeated ("&e;", 100) + "\"/>",
        "<a b=\"&e;\"/>",
        "<a b=\"&#0;\"/>",
        "<a b=\"&#xD800;\"/>",
        "<a b=\"&#1114112;\"/>",
        "<a b=\"&#99999999999;\"/>",
        "<a b=\"&amp\"/>",
        "<a b=\"x<y\"/>",
        "<a b=\"1\" b=\"2\"/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=1/>",
        "<a><!-- note --></a>",
        "<a><![CDATA[x]]></a>",
        "<a>text</a>",
        "<a></b>",
        "<a>",
        "<a/><b/>",
        "<a/>junk",
        "<1a/>",
        "<?xml-stylesheet href=\"x\"?><a/>",
        "<?xml version=\"1.0\"<a/>",
        "<a/><?x?>",
        std::string ("<a b=\"\0\"/>", 10),
        "<a b=\"\xc3\"/>",
        "<" + std::string (SavedStateXmlReader::maxNameLength + 1, 'n') + "/>",
        repeated ("<a>", SavedStateXmlReader::maxDepth + 1) + repeated ("</a>", SavedStateXmlReader::maxDepth + 1),
        repeated ("<a>", 30000) + repeated ("</a>", 30000),
        "<a b=\"" + repeated ("&amp;", 1200000) + "\"/>",
    };

    // Only the first 80 bytes go into the message, since some cases run to megabytes.
    for (const auto& text : cases)
        EXPECT_FALSE (parse (text).isValid()) << text.substr (0, 80);
}

TEST (SavedStateXmlReader, LongestAllowedTextIsReadInOnePass)
{
    // Just under the bound, and made of what is slowest to decode.
    const auto text =
        "<a b=\"" + repeated ("&amp;", static_cast<int> (SavedStateXmlReader::maxTextBytes / 5) - 2) + "\"/>";
    // The text is 6 + 5 × (maxTextBytes / 5 − 2) + 3 bytes, that is 5 × (maxTextBytes / 5) − 1,
    // which cannot exceed maxTextBytes.
    ASSERT_LE (text.size(), SavedStateXmlReader::maxTextBytes);
    const auto tree = parse (text);
    ASSERT_TRUE (tree.isValid());
    // Each &amp; decodes to one character, so the value's length equals the number of references.
    EXPECT_EQ (tree["b"].toString().length(), static_cast<int> (SavedStateXmlReader::maxTextBytes / 5) - 2);
}

TEST (SavedStateXmlReader, AnyNumberOfAttributesIsReadButNoNameTwice)
{
    // As many as the longest text holds: the bound on the text is the bound on them.
    const auto attributes = [] (int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=''";
        return text;
    };
    const auto many = attributes (100000);
    // Leaves a few bytes for the element's own tag around the attributes.
    ASSERT_LE (many.size() + 8, SavedStateXmlReader::maxTextBytes);

    // Ignores elements and keeps only a count and the last attribute name, so 100,000 attributes
    // need no tree.
    struct Counter : SavedStateXmlReader::Handler
    {
        void elementStarted (std::string_view, int) override {}
        void attributeRead (std::string_view name, std::string_view) override
        {
            ++count;
            last = name;
        }
        int count = 0;
        std::string last;
    };
    const auto read = [] (const std::string& text)
    {
        Counter counter;
        // The counter is returned, as a copy, only when read accepts the whole text.
        return SavedStateXmlReader::read (text.data(), text.size(), counter) ? std::optional (counter) : std::nullopt;
    };

    const auto whole = read ("<r" + many + "/>");
    ASSERT_TRUE (whole.has_value());
    EXPECT_EQ (whole->count, 100000);
    // The last name being a99999 shows that attributes arrive in document order.
    EXPECT_EQ (whole->last, "a99999");

    // A repeat of the very first name after 100,000 others must still be caught.
    EXPECT_FALSE (read ("<r" + many + " a0='x'/>").has_value());
    // The same check holds on a nested element, for a name from the middle of the list.
    EXPECT_FALSE (read ("<r><c" + many + " a77777='x'/></r>").has_value());
    // The same name on different elements is no repetition.
    const auto some = attributes (1000);
    EXPECT_TRUE (read ("<r a0=''><c" + some + "/><c" + some + "/></r>").has_value());
}

TEST (SavedStateXmlReader, TextIsKeptOnlyWhenItIsWellFormedUtf8)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        bool isKept;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII with controls and quotes", "a\x01\x1f\"'<&>\x7f", true},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5", true},
        {"last before the surrogates", "\xed\x9f\xbf", true},
        {"first after the surrogates", "\xee\x80\x80", true},
        {"U+FFFF", "\xef\xbf\xbf", true},
        {"U+10FFFF", "\xf4\x8f\xbf\xbf", true},
        {"high surrogate", "\xed\xa0\x80", false},
        {"low surrogate",
         "a\xed\xbf\xbf"
         "b",
         false},
        {"surrogate pair as two", "\xed\xa0\xbd\xed\xb8\x80", false},
        {"overlong zero",
         "a\xc0\x80"
         "b",
         false},
        {"overlong 'A'", "\xc1\x81", false},
        {"overlong '<'", "\xc0\xbc", false},
        {"overlong three bytes", "\xe0\x80\xaf", false},
        {"overlong four bytes", "\xf0\x80\x80\x80", false},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", false},
        {"lone continuation", "\x80", false},
        {"cut short", "\xe2\x82", false},
    };

    for (const auto& c : cases)
    {
        // A kept text's raw UTF-8 must equal the input bytes exactly; nothing is replaced or
        // normalised.
        const auto text = SavedStateXmlReader::readText (c.bytes);
        ASSERT_EQ (text.has_value(), c.isKept) << c.name;
        if (text)
            EXPECT_EQ (std::string (text->toRawUTF8()), c.bytes) << c.name;
    }

    // The reader hands such bytes over as they are (the text's own check lets them through), so
    // that a document nested in a value keeps them for its own reader.
    const auto tree = parse ("<a b='\xed\xa0\x80'/>");
    ASSERT_TRUE (tree.isValid());
}

TEST (SavedStateXmlReader, NumbersAreWholeFiniteAndInRange)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
    // Surrounding spaces are allowed; trailing characters, hex notation, a decimal comma, NaN,
    // infinities and values beyond a double's range are refused, and so is an exponent past 32
    // bits.
    const Case cases[] = {
        {"0.9999999403953552", 0.9999999403953552},
        {" -12.5 ", -12.5},
        {"3", 3.0},
        {"1e2", 100.0},
        {"", std::nullopt},
        {"abc", std::nullopt},
        {"3x", std::nullopt},
        {"1e4294967297", std::nullopt},
        {"1e400", std::nullopt},
        {"-1e400", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
    };

    for (const auto& c : cases)
        EXPECT_EQ (SavedStateXmlReader::readNumber (c.text), c.expected) << c.text;

    // 1e70 is finite as a double yet refused, so the accepted range is narrower than a double's.
    EXPECT_EQ (SavedStateXmlReader::readNumber ("1" + juce::String::repeatedString ("0", 70)), std::nullopt);
}
