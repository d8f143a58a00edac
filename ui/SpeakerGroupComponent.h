#pragma once

#include "core/Position3D.h"
#include "ui/SpeakerComponent.h"

#include <memory>
#include <vector>

namespace zozavodi
{
/** The loudspeakers of an output configuration on the top view, or one headphone for the binaural
    output. Higher loudspeakers lie in front of lower ones. Neither the group nor its loudspeakers
    take mouse clicks. Message thread only. */
class SpeakerGroupComponent : public juce::Component
{
public:
    static constexpr double speakerSize = 0.1;
    static constexpr double headphoneSize = 0.13;
    static constexpr float headphoneCentreY = 0.465f;

    explicit SpeakerGroupComponent (int outputConfigId);
    ~SpeakerGroupComponent() override;

    /** Replaces the loudspeakers by those of the configuration. An id that is not in the table, or
        an ambisonic one, has none. */
    void createSpeakers();

    int getConfigId() const noexcept { return configId; }
    int getNumSpeakers() const noexcept { return static_cast<int> (speakers.size()); }
    SpeakerComponent& getSpeaker (int index) const { return *speakers[static_cast<size_t> (index)]; }

    void resized() override;

private:
    void deleteSpeakers();

    const int configId;
    std::vector<std::unique_ptr<SpeakerComponent>> speakers;
    std::vector<Position3D> positions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpeakerGroupComponent)
};
} // namespace zozavodi
