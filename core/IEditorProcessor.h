#pragma once

#include "core/IOLevelProviderInterface.h"
#include "core/IPreferredChannelConfigProvider.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** The processor as its editor sees it: the framework processor the window belongs to, the
    "ConfigState" tree, the levels and the configurations its buses allow. The editor lives in a
    layer below the processor, so it reaches the processor only through this. */
class IEditorProcessor : public IOLevelProviderInterface, public IPreferredChannelConfigProvider
{
public:
    ~IEditorProcessor() override = default;

    virtual juce::AudioProcessor& getAudioProcessor() noexcept = 0;
    /** Message thread only. */
    virtual juce::ValueTree& getConfigState() noexcept = 0;
};
} // namespace zozavodi
