#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The group offset as azimuth, elevation (radians) and radius, with their display texts. */
class ISphericalPositionProvider
{
public:
    virtual ~ISphericalPositionProvider() = default;

    /** Message thread. */
    virtual float getAzimuth() = 0;
    /** Message thread. */
    virtual float getElevation() = 0;
    /** Message thread. */
    virtual float getRadius() = 0;
    /** Message thread. Whole degrees. */
    virtual juce::String getAzimuthText() = 0;
    /** Message thread. Whole degrees. */
    virtual juce::String getElevationText() = 0;
    /** Message thread. Two decimals. */
    virtual juce::String getRadiusText() = 0;
};
} // namespace zozavodi
