#include "core/SavedStateXmlReader.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

using namespace zozavodi;

namespace
{
std::string repeated (const std::string& text, int times)
{
    std::string result;
    result.reserve (text.size() * static_cast<std::size_t> (times));
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

juce::ValueTree parse (const std::string& text)
{
    return SavedStateXmlReader::parse (text.data(), text.size());
}
} // namespace

TEST (SavedStateXmlReader, ReadsWhatTheFrameworkWritesForOurTrees)
{
    juce::ValueTree parameters ("Parameters");
    for (const auto* id : {"Width", "MasterGain"})
    {
        juce::ValueTree entry ("PARAM");
        entry.setProperty ("id", id, nullptr);
        entry.setProperty ("value", 0.9999999403953552, nullptr);
        parameters.appendChild (entry, nullptr);
    }
    juce::ValueTree config ("ConfigState");
    config.setProperty ("isAdvanced", true, nullptr);
    config.setProperty ("note", juce::String::fromUTF8 ("<&\"'>\r\n\xc3\xa9"), nullptr);

    for (const auto& tree : {parameters, config})
    {
        // The default format (declaration, CR LF, indentation), and that text nested as an
        // attribute of a single-line element, as a saved block holds it.
        const auto text = tree.createXml()->toString();
        const auto read = SavedStateXmlReader::parse (text);
        ASSERT_TRUE (read.isValid()) << text;
        EXPECT_TRUE (read.isEquivalentTo (juce::ValueTree::fromXml (text))) << text;

        juce::XmlElement outer ("PluginState");
        outer.setAttribute ("Nested", text);
        const auto outerText = outer.toString (juce::XmlElement::TextFormat().singleLine());
        EXPECT_EQ (SavedStateXmlReader::parse (outerText)["Nested"].toString(), text);
    }
}

TEST (SavedStateXmlReader, RefusesAnythingOurStatesNeverHold)
{
    const std::string deepButAllowed = repeated ("<a>", 4) + repeated ("</a>", 4);
    ASSERT_TRUE (parse (deepButAllowed).isValid());
    ASSERT_TRUE (parse ("<?xml version=\"1.0\"?>\n<a b='&#x41;&#65;&lt;'/>").isValid());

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

    for (const auto& text : cases)
        EXPECT_FALSE (parse (text).isValid()) << text.substr (0, 80);
}

TEST (SavedStateXmlReader, LongestAllowedTextIsReadInOnePass)
{
    // Just under the bound, and made of what is slowest to decode.
    const auto text =
        "<a b=\"" + repeated ("&amp;", static_cast<int> (SavedStateXmlReader::maxTextBytes / 5) - 2) + "\"/>";
    ASSERT_LE (text.size(), SavedStateXmlReader::maxTextBytes);
    const auto tree = parse (text);
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree["b"].toString().length(), static_cast<int> (SavedStateXmlReader::maxTextBytes / 5) - 2);
}

TEST (SavedStateXmlReader, NamesAreBoundedPerElementAndPerDocument)
{
    const auto element = [] (const std::string& tag, int attributes)
    {
        std::string text = "<" + tag;
        for (int i = 0; i < attributes; ++i)
            text += " a" + std::to_string (i) + "=\"" + std::to_string (i) + "\"";
        return text + "/>";
    };
    // A root and its children, full but for the last: the names left for the children's attributes.
    constexpr auto perElement = SavedStateXmlReader::maxAttributesPerElement;
    constexpr auto children = SavedStateXmlReader::maxNames / (perElement + 1) + 1;
    constexpr auto perDocument = SavedStateXmlReader::maxNames - 1 - children;
    const auto document = [&] (int attributes)
    {
        std::string text = "<r>";
        for (int child = 0; child < children; ++child, attributes -= perElement)
            text += element ("c", std::min (attributes, perElement));
        return text + "</r>";
    };

    const auto full = parse (element ("r", perElement));
    ASSERT_TRUE (full.isValid());
    EXPECT_EQ (full.getNumProperties(), perElement);
    EXPECT_FALSE (parse (element ("r", perElement + 1)).isValid());
    EXPECT_FALSE (parse (element ("r", 60000)).isValid());

    const auto fullDocument = parse (document (perDocument));
    ASSERT_TRUE (fullDocument.isValid());
    EXPECT_EQ (fullDocument.getNumChildren(), children);
    EXPECT_FALSE (parse (document (perDocument + 1)).isValid());
}

TEST (SavedStateXmlReader, NumbersAreWholeFiniteAndInRange)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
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

    EXPECT_EQ (SavedStateXmlReader::readNumber ("1" + juce::String::repeatedString ("0", 70)), std::nullopt);
}
