/*
 * Supplies the distance high shelf's start, end and curve from its parameters. It always measures
 * spherical distance from the origin and keeps the base's default range of 0 to 1.
 */
#pragma once

#include "core/ParameterIds.h"
#include "core/SpatialAttenuation.h"

namespace zozavodi
{
/** The distance high shelf's gain factor: "DistanceEqGainAttStart", "DistanceEqGainAttEnd",
    "DistanceEqGainAttCurve". */
class SpatialEqGainAttenuation : public SpatialAttenuation<float>
{
public:
    using SpatialAttenuation<float>::SpatialAttenuation;

    float getStart() override { return parameters.getValue (ParameterIds::distanceEqGainAttStart); }
    float getEnd() override { return parameters.getValue (ParameterIds::distanceEqGainAttEnd); }
    AttenuationCurve getCurve() override
    {
        // The curve is looked up from the parameter's text, not its numeric value.
        return getAttenuationCurveFromName (parameters.getValueText (ParameterIds::distanceEqGainAttCurve));
    }
    DistanceMode getDistanceMode() override { return DistanceMode::Spherical; }
};
} // namespace zozavodi
