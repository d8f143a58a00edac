#pragma once

#include "core/Position3D.h"

namespace zozavodi
{
/** Edits the group offset as one X/Y/Z gesture. */
class ICartesianPositionController
{
public:
    virtual ~ICartesianPositionController() = default;

    /** Message thread. */
    virtual void beginPositionChangeGesture() = 0;
    /** Message thread. */
    virtual void endPositionChangeGesture() = 0;
    /** Message thread. Sets X, then Y, then Z; coordinates outside [-3, 3] land on the range's ends. */
    virtual void setPosition (const Position3D& position) = 0;
};
} // namespace zozavodi
