#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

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
