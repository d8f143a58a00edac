#pragma once

namespace zozavodi
{
/** Edits the group offset in spherical terms; every set is written back as X, Y and Z, so the
    gestures are the X/Y/Z position gesture. */
class ISphericalPositionController
{
public:
    virtual ~ISphericalPositionController() = default;

    /** Message thread. */
    virtual void beginAzimuthChangeGesture() = 0;
    /** Message thread. */
    virtual void endAzimuthChangeGesture() = 0;
    /** Message thread. Radians. */
    virtual void setAzimuth (float angle) = 0;
    /** Message thread. */
    virtual void beginElevationChangeGesture() = 0;
    /** Message thread. */
    virtual void endElevationChangeGesture() = 0;
    /** Message thread. Radians; beyond +-pi/2 the offset goes over the pole. */
    virtual void setElevation (float angle) = 0;
    /** Message thread. */
    virtual void beginRadiusChangeGesture() = 0;
    /** Message thread. */
    virtual void endRadiusChangeGesture() = 0;
    /** Message thread. */
    virtual void setRadius (float radius) = 0;
};
} // namespace zozavodi
