#pragma once

#include "core/IAudioStateProvider.h"
#include "core/IParameterValueProvider.h"
#include "core/MessageThreadUpdate.h"
#include "core/SourceAttenuation.h"
#include "core/SourceGroupPositionManager.h"
#include "core/SpatialEqGainAttenuation.h"
#include "core/SpatialGainAttenuation.h"
#include "core/SpatialMath.h"

#include <vector>

namespace zozavodi
{
/** Computes each source's distance gain and distance high shelf on the message thread and leaves
    them in 24 slots for the views and other readers; the panner computes the same values itself,
    through the same functions, from each block's parameters. Recomputes on the six attenuation
    parameters, on every republication of the source positions and after every prepareToPlay. */
class DistanceAttenuationManager : public juce::ChangeListener, public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numSlots = 24;

    /** audioState may be null: no sample rate is then known. */
    DistanceAttenuationManager (SourceGroupPositionManager& sourceGroup,
                                IParameterValueProvider& parameters,
                                IAudioStateProvider* audioState);
    ~DistanceAttenuationManager() override;

    /** Message thread. */
    void update();
    /** Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Any thread: on the message thread it recomputes at once; from any other thread it marks the
        slots stale for the manager's own timer, never allocating or posting. */
    void parameterChanged (const juce::String& id, float newValue) override;

    /** Any thread; see SourceAttenuation for how the audio thread reads a slot. */
    std::vector<SourceAttenuation>& getSourceAttenuations() noexcept { return slots; }
    /** Message thread. */
    float getGainAttenuationAt (const Position3D& position) { return gainAttenuation.getAttenuation (position); }
    /** Message thread. Without the filter's floor. */
    float getEqAttenuationAt (const Position3D& position) { return eqAttenuation.getAttenuation (position); }
    DistanceMode getGainAttenuationDistanceMode() { return gainAttenuation.getDistanceMode(); }
    DistanceMode getEqAttenuationDistanceMode() { return eqAttenuation.getDistanceMode(); }

    /** The distance shelf: 4 kHz (at most 0.45 times the rate), Q 1, the gain factor above the
        corner. Null while no sample rate is known. */
    static SourceAttenuation::Coefficients::Ptr makeShelfCoefficients (double sampleRate, float gainFactor);

    /** Keeps the shelf at -60 dB at most. */
    static constexpr double minimumShelfGain = zozavodi::minimumShelfGain;

private:
    std::vector<Position3D> positions;
    std::vector<SourceAttenuation> slots;
    SourceGroupPositionManager& sourceGroup;
    IParameterValueProvider& parameters;
    IAudioStateProvider* audioState;
    SpatialGainAttenuation gainAttenuation;
    SpatialEqGainAttenuation eqAttenuation;
    // Last, so that it stops before anything it updates goes.
    StaleUpdate staleUpdate{[this] { update(); }};

    JUCE_DECLARE_WEAK_REFERENCEABLE (DistanceAttenuationManager)
    JUCE_DECLARE_NON_COPYABLE (DistanceAttenuationManager)
};
} // namespace zozavodi
