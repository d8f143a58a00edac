#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Steinberg::Vst
{
class IComponent;
}

namespace zozavodi
{
/** The VST3 component behind a hosted instance, for calls the framework's host does not make; null
    when the instance is not a VST3 plug-in. Not reference-counted for the caller. */
Steinberg::Vst::IComponent* hostedVst3Component (juce::AudioPluginInstance& instance);
} // namespace zozavodi
