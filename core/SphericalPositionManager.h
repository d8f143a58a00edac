#pragma once

#include "core/ICartesianPositionController.h"
#include "core/ICartesianPositionProvider.h"
#include "core/IParameterValueProvider.h"
#include "core/MessageThreadUpdate.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** Folds an angle into [-pi, pi]. */
double wrapAngle (double angle);

/** asin(z / |p|); 0 at the origin. */
double calculateElevation (const Position3D& position);

/** The group offset seen as azimuth (atan2(x, y), positive to the right), elevation and radius.
    Remembers what X, Y and Z cannot: the direction of a zero offset, and whether the user took
    the elevation over a pole. Edits are written back as X, Y and Z. */
template <typename FloatType> class SphericalPositionManager : public juce::AudioProcessorValueTreeState::Listener
{
public:
    SphericalPositionManager (IParameterValueProvider& parameters,
                              ICartesianPositionProvider& positionProvider,
                              ICartesianPositionController& positionController);
    ~SphericalPositionManager() override;

    /** Any thread: on the message thread it recomputes at once; from any other thread it marks the
        angles stale for the manager's own timer, never allocating or posting. */
    void parameterChanged (const juce::String& id, float newValue) override;
    /** Message thread. Recomputes from the current X, Y and Z. */
    void update();
    /** Message thread. */
    void update (const Position3D& position);

    /** Message thread. Radians. */
    FloatType getAzimuth() const noexcept { return azimuth; }
    /** Message thread. Radians; over the pole it lies beyond +-pi/2. */
    FloatType getElevation() const noexcept { return elevation; }
    /** Message thread. */
    FloatType getRadius() const noexcept { return radius; }
    /** Message thread. */
    bool isOverThePole() const noexcept { return overThePole; }

    /** Message thread. */
    void setAzimuth (float angle);
    /** Message thread. Beyond +-pi/2 (inclusive) the offset goes over the pole. */
    void setElevation (float angle);
    /** Message thread. Limited to the distance of the +-3 cube's corner. */
    void setRadius (float newRadius);

private:
    void writePosition();

    const FloatType pi = juce::MathConstants<FloatType>::pi;
    const FloatType poleLimit = juce::MathConstants<FloatType>::halfPi;

    IParameterValueProvider& parameters;
    ICartesianPositionProvider& positionProvider;
    ICartesianPositionController& positionController;

    bool overThePole = false;
    FloatType radius = 0, azimuth = 0, elevation = 0;
    // Set while our own X, Y, Z writes notify us: one recomputation follows all three.
    bool writingPosition = false;

    // Last, so that it stops before anything it updates goes.
    StaleUpdate staleUpdate{[this] { update(); }};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SphericalPositionManager)
    JUCE_DECLARE_NON_COPYABLE (SphericalPositionManager)
};
} // namespace zozavodi
