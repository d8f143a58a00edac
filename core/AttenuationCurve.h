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
} // namespace zozavodi
