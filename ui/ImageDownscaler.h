#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi
{
/** Shrinks a picture by averaging, for each pixel of the result, every source pixel under it,
    weighted by how much of it lies there. A stroke one source pixel wide stays visible however far
    the picture shrinks, where sampling a few neighbours per pixel (nearest or bilinear) drops
    whole strokes of thin lettering. Any thread; pure. */
class ImageDownscaler
{
public:
    /** An ARGB picture of width x height. Sides not smaller than the source's are resampled with
        the framework's best filter instead; an empty size gives an invalid image. */
    static juce::Image downscale (const juce::Image& source, int width, int height);
};
} // namespace zozavodi
