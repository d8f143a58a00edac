#pragma once

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi::test
{
/** Reaches the configurations the edition's choice lists cannot select (ambisonic input). */
struct FixedConfigManager : ApvtsManager
{
    explicit FixedConfigManager (juce::AudioProcessor& p)
        : ApvtsManager (p, nullptr, nullptr)
    {
    }
    int getCurrentChannelConfig (int io) override { return io == 0 ? in : out; }
    int in = ChannelConfigId::stereo, out = ChannelConfigId::stereo;
};
} // namespace zozavodi::test
