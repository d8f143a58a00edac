#pragma once

#include "support/SavedStateBlock.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <string>
#include <vector>

/** A block whose "ConfigState" document a hostile or damaged project holds, and the texts that
    "isAdvanced" and "isDark" must have once it is restored into a fresh instance. Its parameters
    set Width to 2.5, unless the block is refused whole. */
struct HostileConfigState
{
    std::string name;
    juce::MemoryBlock block;
    const char* isAdvanced;
    const char* isDark;
    bool isRefusedWhole = false;
};

/** The document nested as the framework nests it, but with every byte that needs no escape as
    it is: raw bytes of any kind reach the reader unchanged. */
inline juce::MemoryBlock blockWithConfigState (const std::string& document)
{
    std::string escaped;
    for (const auto c : document)
        escaped += c == '&'   ? std::string ("&amp;")
                   : c == '<' ? std::string ("&lt;")
                   : c == '>' ? std::string ("&gt;")
                   : c == '"' ? std::string ("&quot;")
                              : std::string (1, c);
    return rawBlock (
        "<PluginState Zozavodi_Dodarir_Version=\"1.10.0\" ConfigState=\"" + escaped +
        "\" ProcessorState=\"&lt;Parameters&gt;&lt;PARAM id='Width' value='2.5'/&gt;&lt;/Parameters&gt;\"/>");
}

/** `count` unknown properties with `value` (as written between apostrophes), named from `prefix`. */
inline std::string unknownProperties (int count, const std::string& value, const std::string& prefix = "u")
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " " + prefix + std::to_string (i) + "='" + value + "'";
    return text;
}

inline std::vector<HostileConfigState> hostileConfigStates()
{
    const auto withOurs = [] (const std::string& before, const std::string& after = {})
    { return "<ConfigState" + before + " isAdvanced='1' isDark='1'" + after + "/>"; };
    const auto ourAmong = [&] (const std::string& name, const std::string& value, const char* dark) {
        return HostileConfigState{name, blockWithConfigState (withOurs (" x='" + value + "'")), "1", dark};
    };

    const auto longestName = std::string (64 - 3, 'n');
    return {
        ourAmong ("a raw surrogate", "\xed\xa0\x80", "1"),
        ourAmong ("a raw low surrogate after text", "a\xed\xbf\xbf", "1"),
        ourAmong ("an overlong '<'", "\xc0\xbc", "1"),
        ourAmong ("an overlong zero",
                  "a\xc0\x80"
                  "b",
                  "1"),
        ourAmong ("control characters, raw and as references", "\x01\x1f\t\r\n&#1;&#9;&#13;&#127;", "1"),
        ourAmong ("quotes of both kinds", "\"&quot;&apos;&apos;\"", "1"),
        ourAmong ("characters beyond the first plane", "&#x1F3B5;\xf0\x9f\x8e\xb5\xc3\xa9", "1"),
        ourAmong ("a value of 1,024 quotes", repeated ("&quot;", 1024), "1"),
        ourAmong ("a value of 1,025 bytes", std::string (1025, 'v'), "1"),
        {"the known value holding a surrogate",
         blockWithConfigState ("<ConfigState isAdvanced='1' isDark='\xed\xa0\x80' x='y'/>"),
         "1",
         "0"},
        {"the known value of 1,025 bytes",
         blockWithConfigState ("<ConfigState isAdvanced='" + std::string (1025, '1') + "' isDark='1'/>"),
         "0",
         "1"},
        {"64 values of 1,024 control characters before ours",
         blockWithConfigState (withOurs (unknownProperties (64, repeated ("&#1;", 1024)))),
         "1",
         "1"},
        {"63 unknown properties before ours", blockWithConfigState (withOurs (unknownProperties (63, "v"))), "1", "1"},
        {"65 unknown properties before ours", blockWithConfigState (withOurs (unknownProperties (65, "v"))), "1", "1"},
        {"254 unknown properties before ours",
         blockWithConfigState (withOurs (unknownProperties (254, "v"))),
         "1",
         "1"},
        {"1,000 unknown properties before ours",
         blockWithConfigState (withOurs (unknownProperties (1000, "v"))),
         "1",
         "1"},
        {"1,000 unknown properties around ours",
         blockWithConfigState (withOurs (unknownProperties (500, "v"), unknownProperties (500, "w", "z"))),
         "1",
         "1"},
        {"names of the longest length",
         blockWithConfigState (withOurs (unknownProperties (100, "v", longestName))),
         "1",
         "1"},
        // Refused whole, as before: the fresh instance's values stay.
        {"an unknown name twice", blockWithConfigState (withOurs (" u='1' u='2'")), "0", "0"},
        {"a reference to a surrogate", blockWithConfigState (withOurs (" x='&#55296;'")), "0", "0"},
        // The check of the whole text's encoding refuses it, as before.
        {"a code point above U+10FFFF", blockWithConfigState (withOurs (" x='\xf4\x90\x80\x80'")), "0", "0", true},
    };
}
