#pragma once

#include "blueprint/View.h"
#include "ui/AttStartEndManipulator.h"
#include "ui/AttenuationHandleImageComponent.h"
#include "ui/DistanceAttPlotComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
class ApvtsManager;

/** The plot of one distance attenuation (the gain, or the distance shelf when isEq) from distance
    0 to the far corner of the room, with draggable handles for its start and end distances. It
    asks the manager for the attenuation at each distance it draws, so it shows exactly what the
    engine applies. Message thread, but the parameters may change on any thread. */
class DistanceAttPlotView : public blueprint::View, private juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numCurvePoints = 129;

    /** The manager outlives the view. */
    DistanceAttPlotView (ApvtsManager& apvtsManager, bool isEq);
    ~DistanceAttPlotView() override;

    /** The distance at the plot's right edge. */
    float getMaxDistance() const;
    /** The attenuation at x from 0 (distance 0) to 1 (the maximum distance). */
    double getAttenuationAt (float x) const;

    void rebuildCurve();
    void updateHandles();
    void updateHandleVisibility();

    void resized() override;

    const DistanceAttPlotComponent& getPlot() const noexcept { return plot; }
    juce::Component& getStartHandle() noexcept { return startHandle; }
    juce::Component& getEndHandle() noexcept { return endHandle; }

private:
    void parameterChanged (const juce::String& parameterId, float newValue) override;
    void refresh (bool curveChanged);

    ApvtsManager* apvtsManager;
    DistanceAttPlotComponent plot;
    AttenuationHandleImageComponent startHandle, endHandle;
    AttStartEndManipulator startManipulator, endManipulator;
    juce::String startId, endId, curveId;
    bool isEq;
    // Made here, on the message thread, for parameter callbacks that come on other threads.
    const juce::Component::SafePointer<DistanceAttPlotView> weakThis{this};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistanceAttPlotView)
};
} // namespace zozavodi
