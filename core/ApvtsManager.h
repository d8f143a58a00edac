#pragma once

#include "core/IAudioStateProvider.h"
#include "core/IPreferredChannelConfigProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** The one object through which the system reads and writes the host parameters. */
class ApvtsManager
{
public:
    ApvtsManager (juce::AudioProcessor& processor,
                  IPreferredChannelConfigProvider* preferred,
                  IAudioStateProvider* audioState);

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** The value in the parameter's own units (a choice gives its index, a bool 0 or 1). */
    float getValue (const juce::String& id);
    int getIntValue (const juce::String& id);
    juce::String getValueText (const juce::String& id);
    /** io 0 = input, 1 = output: the id named by the configuration parameter's current text. */
    int getCurrentChannelConfig (int io);

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

private:
    juce::AudioProcessorValueTreeState parameters;
};
} // namespace zozavodi
