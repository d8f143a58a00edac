/*
 * Base for one distance attenuation. Subclasses supply start, end, curve and distance mode, read
 * from the parameters on every call, and getAttenuation turns a position into a value between the
 * minimum and the maximum.
 */
#pragma once

#include "core/AttenuationCurve.h"
#include "core/DistanceMode.h"
#include "core/IParameterValueProvider.h"
#include "core/Position3D.h"

#include <cmath>

namespace zozavodi
{
/** Reads one distance attenuation's start, end and curve from the parameters and evaluates it at
    a position. Message thread. */
template <typename FloatType> class SpatialAttenuation
{
public:
    explicit SpatialAttenuation (IParameterValueProvider& parameterProvider)
        : parameters (parameterProvider)
    {
    }
    virtual ~SpatialAttenuation() = default;

    virtual FloatType getMinimumValue() const { return minimumValue; }
    virtual FloatType getMaximumValue() const { return maximumValue; }
    virtual FloatType getStart() = 0;
    virtual FloatType getEnd() = 0;
    virtual AttenuationCurve getCurve() = 0;
    virtual DistanceMode getDistanceMode() = 0;

    // The ratio is computed in float whatever FloatType is, so a double instantiation keeps only
    // float precision.
    FloatType getLinearRatio (FloatType distance)
    {
        return static_cast<FloatType> (getLinearAttenuationRatio (
            static_cast<float> (distance), static_cast<float> (getStart()), static_cast<float> (getEnd())));
    }

    FloatType getAttenuation (const Position3D& p)
    {
        FloatType ratio;
        // Spherical mode uses the distance from the origin. Any other mode multiplies the ratios
        // of the three coordinates, each taken as a distance on its own.
        if (getDistanceMode() == DistanceMode::Spherical)
            ratio = getLinearRatio (static_cast<FloatType> (std::sqrt (p.x * p.x + p.y * p.y + p.z * p.z)));
        else
            ratio = getLinearRatio (static_cast<FloatType> (p.x)) * getLinearRatio (static_cast<FloatType> (p.y)) *
                    getLinearRatio (static_cast<FloatType> (p.z));

        const auto curveValue = static_cast<FloatType> (applyAttenuationCurve (getCurve(), static_cast<float> (ratio)));
        // Maps the curve value onto the range: with minimum 0.2, maximum 1 and curve 0.5, this
        // gives 0.8 * 0.5 + 0.2 = 0.6.
        return (getMaximumValue() - getMinimumValue()) * curveValue + getMinimumValue();
    }

protected:
    IParameterValueProvider& parameters;

private:
    const FloatType maximumValue = 1;
    const FloatType minimumValue = 0;

    JUCE_DECLARE_NON_COPYABLE (SpatialAttenuation)
};
} // namespace zozavodi
