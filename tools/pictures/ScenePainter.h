#pragma once

#include "Theme.h"

namespace zozavodi::pictures
{

// The pictures of the 3-D scene: the room in the camera's perspective, for each theme, and the two
// texture atlases of 8 x 8 tiles of 64 pixels. Tile (column c, row r from the top) is the one the
// renderer addresses with the offset (c / 8, (7 - r) / 8).
class ScenePainter
{
public:
    static juce::Image paintRoom (const Theme& theme, int width, int height);

    // Row 0: the group handle (column 0) and the sources' glow (column 1); rows 4 to 7: one badge
    // per loudspeaker name.
    static juce::Image paintSourcesAtlas (int width, int height);

    // Row 0: headphones (column 0) and the floor shadow (column 7); rows 1 to 7: each loudspeaker
    // key's cabinet, turned towards the listener and seen from the camera.
    static juce::Image paintSpeakersAtlas (int width, int height);
};

} // namespace zozavodi::pictures
