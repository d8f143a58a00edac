#pragma once

#include "core/Position3D.h"

#include <vector>

namespace zozavodi
{
/** The derived source positions, source i being loudspeaker i of the input configuration. */
class ISourceGroupPositionListProvider
{
public:
    virtual ~ISourceGroupPositionListProvider() = default;

    /** Audio thread, one reader only: never locks or waits. Allocates only when `positions` lacks
        capacity. If another reader holds the list at that moment, `positions` is left as it was. */
    virtual void getSourcePositionsLockFree (std::vector<Position3D>& positions) = 0;
    /** Any thread but the audio thread: a copy taken under the publisher's mutex. */
    virtual void getSourcePositions (std::vector<Position3D>& positions) = 0;
};
} // namespace zozavodi
