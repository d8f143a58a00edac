#pragma once

#include <juce_core/juce_core.h>
#include <map>

namespace zozavodi
{
/** Curve of a distance attenuation; the ids equal the choice indices of the curve parameters. */
enum class AttenuationCurve
{
    Cosine = 0,
    Linear = 1,
    Off = 2
};

/** Curve id to name, iterated in id order. */
extern const std::map<AttenuationCurve, juce::String>& attenuationCurveNames;

/** Position of a curve in the table's order; the table size (3) for an id not in it. */
int getAttenuationCurveIndex (AttenuationCurve curve);

/** The first curve of the table bearing the name; for a name not in it, an id past the table
    (which attenuates to 0). */
AttenuationCurve getAttenuationCurveFromName (const juce::String& name);

/** 1 up to start, 0 beyond end, falling linearly between. When end <= start it is a step at
    start, and a distance that is not a number counts as beyond the end: never NaN. */
float getLinearAttenuationRatio (float distance, float startDistance, float endDistance);

/** A ratio through a curve: Cosine gives sin(ratio * pi/2), Linear the ratio, Off 1 and any
    other id 0. */
float applyAttenuationCurve (AttenuationCurve curve, float ratio);
} // namespace zozavodi
