#include "core/ApvtsManager.h"

#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
ApvtsManager::ApvtsManager (juce::AudioProcessor& processor,
                            IPreferredChannelConfigProvider*,
                            IAudioStateProvider*)
    : parameters (processor, nullptr, "Parameters", createParameterLayout())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout ApvtsManager::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::inputChannelConfig, 1 },
                                                              "InputChannelConfig",
                                                              juce::StringArray { "Mono", "Stereo" },
                                                              1));
    layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIds::outputChannelConfig, 1 },
                                                              "OutputChannelConfig",
                                                              juce::StringArray { "Mono", "Stereo", "Binaural(ZUD)" },
                                                              2));
    return layout;
}

juce::String ApvtsManager::getValueText (const juce::String& id)
{
    if (auto* parameter = parameters.getParameter (id))
        return parameter->getCurrentValueAsText();
    return {};
}

int ApvtsManager::getCurrentChannelConfig (int io)
{
    return getChannelConfigFromName (getValueText (io == 0 ? ParameterIds::inputChannelConfig
                                                           : ParameterIds::outputChannelConfig),
                                     io);
}
} // namespace zozavodi
