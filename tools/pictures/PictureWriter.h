#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zozavodi::pictures
{

// Writes pictures as PNG files with an alpha channel. Neither format carries a time or any other
// varying field, so the same picture always gives the same bytes.
class PictureWriter
{
public:
    // 8 bits per channel, through the framework's encoder. Returns false on failure.
    static bool write8 (const juce::Image& picture, const juce::File& file);

    // 16 bits per channel, through libpng. The picture is drawn at factor times the file's size;
    // each factor x factor block is averaged into one pixel, so the extra bits hold real detail
    // (smooth gradients and edges) rather than padding. Returns false on failure.
    static bool write16 (const juce::Image& supersampled, int factor, const juce::File& file);
};

} // namespace zozavodi::pictures
