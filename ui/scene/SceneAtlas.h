#pragma once

#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace zozavodi
{
/** Where the scene finds its pictures in the two texture atlases ("PackedChannelSources.png" and
    "packedSpeakers.png"): 8 x 8 tiles, each 0.125 wide, addressed by the texture offset of its
    bottom left corner (v = 0 is the bottom of the image). Keys are those of the loudspeaker
    table; a key without a picture gets the empty tile. Pure lookups: any thread; an id that is not
    a channel configuration gives no offsets. */
class SceneAtlas
{
public:
    static constexpr float tileSize = 0.125f;

    static const juce::Point<float> handleTile;     // sources atlas: the group handle
    static const juce::Point<float> glowTile;       // sources atlas: the glow under the badges
    static const juce::Point<float> headphonesTile; // speakers atlas
    static const juce::Point<float> shadowTile;     // speakers atlas: the floor shadow
    static const juce::Point<float> emptyTile;      // empty in both atlases

    /** The badge bearing the loudspeaker's name, in the sources atlas. */
    static juce::Point<float> getSourceAtlasCell (int key);
    /** The loudspeaker's icon in the speakers atlas. */
    static juce::Point<float> getSpeakerAtlasCell (int key);

    /** The badge of each loudspeaker of the configuration, in channel order. */
    static std::vector<juce::Point<float>> getSourceAtlasOffsets (int configId);
    /** The headphones alone for "Binaural(ZUD)"; otherwise each loudspeaker's icon in channel order. */
    static std::vector<juce::Point<float>> getSpeakerAtlasOffsets (int configId);

    SceneAtlas() = delete;
};
} // namespace zozavodi
