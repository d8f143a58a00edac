/*
 * Maps attenuation curves to and from their names and turns a distance into a gain factor.
 * getLinearAttenuationRatio gives a ratio from 1 to 0 across the start and end distances, and
 * applyAttenuationCurve then bends that ratio by the chosen curve.
 */
#include "core/AttenuationCurve.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    const std::map<AttenuationCurve, juce::String>& curveNames()
    {
        // std::map keeps its keys sorted, so iteration visits Cosine, Linear and Off in enum
        // order, and a curve's position in the table equals its id.
        static const std::map<AttenuationCurve, juce::String> names{
            {AttenuationCurve::Cosine, "Cosine"},
            {AttenuationCurve::Linear, "Linear"},
            {AttenuationCurve::Off, "Off"},
        };
        return names;
    }
} // namespace

const std::map<AttenuationCurve, juce::String>& attenuationCurveNames = curveNames();

int getAttenuationCurveIndex (AttenuationCurve curve)
{
    int index = 0;
    for (const auto& entry : curveNames())
    {
        if (entry.first == curve)
            return index;
        ++index;
    }
    return index;
}
} // namespace zozavodi

namespace zozavodi
{
AttenuationCurve getAttenuationCurveFromName (const juce::String& name)
{
    for (const auto& [curve, curveName] : attenuationCurveNames)
        if (curveName == name)
            return curve;
    return static_cast<AttenuationCurve> (attenuationCurveNames.size());
}

float getLinearAttenuationRatio (float distance, float startDistance, float endDistance)
{
    const auto a = std::abs (distance);
    if (startDistance > a)
        return 1.0f;
    if (! (a <= endDistance))
        return 0.0f;
    // Start equal to end would divide zero by zero at exactly that distance.
    if (! (endDistance > startDistance))
        return a <= startDistance ? 1.0f : 0.0f;

    // Example: start 1, end 5 and distance -3 give a = 3 and 1 - 2/4 = 0.5. The isfinite check
    // turns an infinite or NaN quotient from extreme bounds into 0.
    const auto ratio = 1.0f - (a - startDistance) / (endDistance - startDistance);
    return std::isfinite (ratio) ? ratio : 0.0f;
}

float applyAttenuationCurve (AttenuationCurve curve, float ratio)
{
    if (curve == AttenuationCurve::Cosine)
        return std::sin (ratio * 1.5707964f);
    if (curve == AttenuationCurve::Linear)
        return ratio;
    if (curve == AttenuationCurve::Off)
        return 1.0f;
    return 0.0f;
}
} // namespace zozavodi
