/*
 * Supplies the distance gain's start, end and curve from its parameters. It always measures
 * spherical distance from the origin and keeps the base's default range of 0 to 1.
 */
#pragma once

#include "core/ParameterIds.h"
#include "core/SpatialAttenuation.h"

namespace zozavodi
{
/** The distance gain: "DistanceGainAttStart", "DistanceGainAttEnd", "DistanceGainAttCurve". */
class SpatialGainAttenuation : public SpatialAttenuation<float>
{
public:
    using SpatialAttenuation<float>::SpatialAttenuation;

    float getStart() override { return parameters.getValue (ParameterIds::distanceGainAttStart); }
    float getEnd() override { return parameters.getValue (ParameterIds::distanceGainAttEnd); }
    AttenuationCurve getCurve() override
    {
        // The curve is looked up from the parameter's text, not its numeric value.
        return getAttenuationCurveFromName (parameters.getValueText (ParameterIds::distanceGainAttCurve));
    }
    DistanceMode getDistanceMode() override { return DistanceMode::Spherical; }
};
} // namespace zozavodi
