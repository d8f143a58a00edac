#pragma once

#include "core/Position3D.h"

namespace zozavodi
{
/** The group offset "Panner3D_X", "Panner3D_Y", "Panner3D_Z" in its own units. */
class ICartesianPositionProvider
{
public:
    virtual ~ICartesianPositionProvider() = default;

    /** Any thread. */
    virtual Position3D getPosition() = 0;
    /** Any thread. */
    virtual float getX() = 0;
    /** Any thread. */
    virtual float getY() = 0;
    /** Any thread. */
    virtual float getZ() = 0;
};
} // namespace zozavodi
