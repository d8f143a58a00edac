#include "core/SphericalPositionManager.h"

#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    constexpr double twoPi = 6.283185307179586;
    constexpr double piDouble = 3.141592653589793;
    // Distance from the listener to a corner of the +-3 cube.
    constexpr double maxRadius = 5.196152422706632;
    // Below this the offset has no usable direction.
    constexpr double minDirectionRadius = 0.0001;

    const char* const positionIds[] = {ParameterIds::x, ParameterIds::y, ParameterIds::z};
} // namespace

double wrapAngle (double angle)
{
    const auto wrapped = std::fmod (angle, twoPi);
    if (wrapped > piDouble)
        return wrapped - twoPi;
    if (wrapped < -piDouble)
        return wrapped + twoPi;
    return wrapped;
}

double calculateElevation (const Position3D& p)
{
    const auto length = std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z);
    // Rounding may put the ratio a hair outside [-1, 1], where asin has no value.
    return length == 0.0 ? 0.0 : std::asin (juce::jlimit (-1.0, 1.0, p.z / length));
}

template <typename FloatType>
SphericalPositionManager<FloatType>::SphericalPositionManager (IParameterValueProvider& parameterProvider,
                                                               ICartesianPositionProvider& provider,
                                                               ICartesianPositionController& controller)
    : parameters (parameterProvider)
    , positionProvider (provider)
    , positionController (controller)
{
    for (const auto* id : positionIds)
        parameters.addParameterListener (id, this);
    update();
}

template <typename FloatType> SphericalPositionManager<FloatType>::~SphericalPositionManager()
{
    for (const auto* id : positionIds)
        parameters.removeParameterListener (id, this);
    masterReference.clear();
}

template <typename FloatType> void SphericalPositionManager<FloatType>::parameterChanged (const juce::String& id, float)
{
    if (id != ParameterIds::x && id != ParameterIds::y && id != ParameterIds::z)
        return;
    // The flag is only touched on the message thread, so it is read only there.
    if (juce::MessageManager::existsAndIsCurrentThread() && writingPosition)
        return;
    staleUpdate.request();
}

template <typename FloatType> void SphericalPositionManager<FloatType>::update()
{
    update (positionProvider.getPosition());
}

template <typename FloatType> void SphericalPositionManager<FloatType>::update (const Position3D& p)
{
    radius = static_cast<FloatType> (std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z));
    // Passing through the listener's position keeps the direction.
    if (radius < static_cast<FloatType> (minDirectionRadius))
        return;

    const auto towards = static_cast<FloatType> (std::atan2 (p.x, p.y));
    const auto rising = static_cast<FloatType> (calculateElevation (p));

    if (overThePole)
    {
        // Reported from the far side of the pole: half a circle round, elevation past the zenith
        // (or nadir), deliberately not wrapped.
        azimuth = static_cast<FloatType> (wrapAngle (towards + pi));
        elevation = pi - rising;
    }
    else
    {
        azimuth = towards;
        elevation = rising;
    }
}

template <typename FloatType> void SphericalPositionManager<FloatType>::setAzimuth (float angle)
{
    azimuth = static_cast<FloatType> (wrapAngle (angle));
    writePosition();
}

template <typename FloatType> void SphericalPositionManager<FloatType>::setElevation (float angle)
{
    elevation = static_cast<FloatType> (wrapAngle (angle));
    overThePole = ! (-poleLimit < elevation && elevation < poleLimit);
    writePosition();
}

template <typename FloatType> void SphericalPositionManager<FloatType>::setRadius (float newRadius)
{
    radius = juce::jmin (static_cast<FloatType> (newRadius), static_cast<FloatType> (maxRadius));
    writePosition();
}

template <typename FloatType> void SphericalPositionManager<FloatType>::writePosition()
{
    {
        const juce::ScopedValueSetter<bool> guard (writingPosition, true);
        // The conversion's fast sine and cosine hold only within [-pi, pi]; an elevation over the
        // pole lies beyond, so both angles go in wrapped (the same direction).
        positionController.setPosition (sphericalToCartesian (static_cast<double> (radius),
                                                              wrapAngle (static_cast<double> (azimuth)),
                                                              wrapAngle (static_cast<double> (elevation))));
    }
    update();
}

template class SphericalPositionManager<double>;
} // namespace zozavodi
