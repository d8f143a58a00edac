#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi
{
/** Where a room position (each coordinate -3 to 3) lies on a top view that fills its parent,
    as a relative point: x to the right, the front (y = 3) at the top edge, the origin at the
    centre. Height is not shown. */
inline juce::Point<double> roomToRelative (double x, double y) noexcept
{
    return {(x + 3.0) / 6.0, 1.0 - (y + 3.0) / 6.0};
}
} // namespace zozavodi
