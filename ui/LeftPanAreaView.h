#pragma once

#include "blueprint/View.h"
#include "core/Position3D.h"
#include "ui/AmbisonicVisualizerComponent.h"
#include "ui/ChannelSourceGroupComponent.h"
#include "ui/HandlePositionManipulator.h"
#include "ui/SpeakerGroupComponent.h"
#include "ui/YawManipulator.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace zozavodi
{
class ApvtsManager;

/** The room seen from above, x to the right and the front at the top: the loudspeakers of the
    output configuration at the back, and in front of them either the sources of the input
    configuration with the group's handle, or, for an ambisonic input, a sound-field picture that
    turns with the yaw. Dragging the handle or a source moves the group; dragging the picture
    turns it. Positions are polled at 30 Hz; the layers are rebuilt when a channel configuration
    changes. Message thread, but the configurations may change on any thread. */
class LeftPanAreaView : public blueprint::View, public juce::Timer, private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int refreshRateHz = 30;

    /** The manager outlives the view. */
    explicit LeftPanAreaView (ApvtsManager& apvtsManager);
    ~LeftPanAreaView() override;

    /** Rebuilds the source layer (or the ambisonic layer) for the current input configuration. */
    void rebuildSources();
    /** Rebuilds the source layer for the given input configuration. */
    void rebuildSources (int inputConfigId);
    /** Rebuilds the loudspeaker layer for the current output configuration. */
    void rebuildSpeakers();
    /** Rebuilds the loudspeaker layer for the given output configuration. */
    void rebuildSpeakers (int outputConfigId);

    /** Places the sources, the handle and the ambisonic picture. */
    void timerCallback() override;
    void resized() override;

    /** Each layer is null while it is not shown. */
    SpeakerGroupComponent* getSpeakerLayer() const noexcept { return speakerLayer.get(); }
    ChannelSourceGroupComponent* getSourceLayer() const noexcept { return sourceLayer.get(); }
    AmbisonicVisualizerComponent* getAmbisonicLayer() const noexcept { return ambisonicLayer.get(); }

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void removeSourceLayers();
    void placeSources();

    std::unique_ptr<SpeakerGroupComponent> speakerLayer;
    std::unique_ptr<ChannelSourceGroupComponent> sourceLayer;
    std::unique_ptr<AmbisonicVisualizerComponent> ambisonicLayer;
    HandlePositionManipulator positionManipulator;
    YawManipulator yawManipulator;
    ApvtsManager* apvtsManager;

    std::vector<Position3D> sourcePositions;
    // Made on the message thread, so that parameter callbacks on other threads only copy it.
    juce::Component::SafePointer<LeftPanAreaView> weakThis;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LeftPanAreaView)
};
} // namespace zozavodi
