#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <string>

/** A saved-state block made by hand, the way the framework writes one; an attribute is left out
    when its argument is null. */
inline juce::MemoryBlock
makeBlock (const char* version, const juce::String* configState, const juce::String* processorState)
{
    juce::XmlElement element ("PluginState");
    if (version != nullptr)
        element.setAttribute ("Zozavodi_Dodarir_Version", version);
    if (configState != nullptr)
        element.setAttribute ("ConfigState", *configState);
    if (processorState != nullptr)
        element.setAttribute ("ProcessorState", *processorState);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (element, block);
    return block;
}

/** The framework's block around any text, well formed or not: magic, length, the text, a zero
    byte. */
inline juce::MemoryBlock rawBlock (const std::string& text)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.size() + 1));
    out.write (text.data(), text.size());
    out.writeByte (0);
    return block;
}

inline std::string repeated (const std::string& text, int times)
{
    std::string result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}
