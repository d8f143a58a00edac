/*
 * Maps loudspeaker keys to bottom-left texture offsets in the two atlases. tile turns a column and
 * a row counted from the bottom into an offset in steps of 0.125. getSourceAtlasCell searches a
 * badge table in which several keys share one badge, and getSpeakerAtlasCell picks an icon by key
 * ranges. offsetsOfKeys walks a configuration's speakerIds from the channel configuration table
 * through either lookup, giving one offset per channel.
 */
#include "ui/scene/SceneAtlas.h"

#include "core/ChannelConfigs.h"

#include <initializer_list>
#include <utility>

namespace zozavodi
{
const juce::Point<float> SceneAtlas::handleTile{0.0f, 0.875f};
const juce::Point<float> SceneAtlas::glowTile{0.125f, 0.875f};
// Same offset as handleTile, but it is read from the speakers atlas, so it names a different
// picture.
const juce::Point<float> SceneAtlas::headphonesTile{0.0f, 0.875f};
const juce::Point<float> SceneAtlas::shadowTile{0.875f, 0.875f};
const juce::Point<float> SceneAtlas::emptyTile{0.375f, 0.875f};

namespace
{
    // For example, tile (3, 2) is (0.375, 0.25).
    juce::Point<float> tile (int column, int rowFromBottom)
    {
        return {static_cast<float> (column) * SceneAtlas::tileSize,
                static_cast<float> (rowFromBottom) * SceneAtlas::tileSize};
    }

    // Lookup runs once per key. An unknown configId returns an empty vector rather than failing.
    // Keys without a picture still take a slot (the empty tile), so offsets stay aligned with
    // channel order.
    template <typename Lookup> std::vector<juce::Point<float>> offsetsOfKeys (int configId, Lookup lookup)
    {
        const auto& table = getChannelConfigTable();
        const auto row = table.find (configId);
        if (row == table.end())
            return {};
        std::vector<juce::Point<float>> offsets;
        offsets.reserve (row->second.speakerIds.size());
        for (const auto key : row->second.speakerIds)
            offsets.push_back (lookup (key));
        return offsets;
    }
} // namespace

juce::Point<float> SceneAtlas::getSourceAtlasCell (int key)
{
    // Badges by name: column and row (from the bottom) of each, with the keys that bear the name.
    struct Badge
    {
        int column, row;
        std::initializer_list<int> keys;
    };
    static const Badge badges[]{
        {0, 0, {1, 14, 16, 20}},    // R
        {1, 0, {0, 13, 15, 19}},    // L
        {2, 0, {2, 10}},            // C
        {3, 0, {3}},                // B
        {4, 0, {11, 50}},           // LC
        {5, 0, {12, 51}},           // RC
        {6, 0, {8, 21}},            // SL
        {7, 0, {9, 22}},            // SR
        {0, 1, {4, 6, 17, 23, 48}}, // Ls
        {1, 1, {5, 7, 18, 24, 49}}, // Rs
        {2, 1, {52}},               // TB
        {3, 1, {53}},               // BFC
        {4, 1, {27, 54}},           // BFL
        {5, 1, {28, 55}},           // BFR
        {6, 1, {29}},               // BRL
        {7, 1, {30}},               // BRR
        {0, 2, {37, 43}},           // TBL
        {1, 2, {38, 44}},           // TBR
        {2, 2, {40, 45}},           // TFC
        {3, 2, {31, 35, 41}},       // TFL
        {4, 2, {32, 36, 42}},       // TFR
        {5, 2, {33}},               // TRL
        {6, 2, {34}},               // TRR
        {7, 2, {46}},               // TSL
        {0, 3, {47}},               // TSR
        {2, 3, {39}},               // Top
    };
    // Linear search that returns at the first badge listing the key: key 14 gives R at (0, 0), and
    // key 39 gives Top at (0.25, 0.375).
    for (const auto& badge : badges)
        for (const auto k : badge.keys)
            if (k == key)
                return tile (badge.column, badge.row);
    // (The low-frequency loudspeakers 56 and 57 show no badge, only their shadow.)
    return emptyTile;
}

juce::Point<float> SceneAtlas::getSpeakerAtlasCell (int key)
{
    // Keys 0 to 7 fill row 1 in order; key 5 gives column 5, offset (0.625, 0.125).
    if (key >= 0 && key <= 7)
        return tile (key, 1);
    if (key >= 8 && key <= 15)
        return tile (key - 8, 2);
    if (key >= 16 && key <= 23)
        return tile (key - 16, 3);
    if (key == 24)
        return tile (0, 4);
    // Keys 41 to 44 take columns 1 to 4 of row 4, after key 24 in column 0; keys 46 and 47 then
    // take columns 5 and 6.
    if (key >= 41 && key <= 44)
        return tile (key - 40, 4);
    if (key == 46 || key == 47)
        return tile (key - 41, 4);
    if (key == 39)
        return tile (1, 5);
    // Keys 40 and 45 share one icon.
    if (key == 40 || key == 45)
        return tile (2, 5);
    // Keys 48 to 51 take columns 3 to 6 of row 5, between key 40's column 2 and key 35's column 7.
    if (key >= 48 && key <= 51)
        return tile (key - 45, 5);
    if (key == 35)
        return tile (7, 5);
    // Keys 36 to 38 take columns 0 to 2 of row 6, and keys 52 to 55 the columns 3 to 6 after them.
    if (key >= 36 && key <= 38)
        return tile (key - 36, 6);
    if (key >= 52 && key <= 55)
        return tile (key - 49, 6);
    // The corner keys are not in column order: key 29 reads columns[2] = 0 and lands at (0, 0).
    if (key >= 27 && key <= 34)
    {
        static const int columns[]{1, 3, 0, 2, 5, 7, 4, 6}; // the cube's corners, 27 to 34
        return tile (columns[key - 27], 0);
    }
    // Keys 25 and 26, keys of 56 and above, and negative keys fall through to here.
    return emptyTile;
}

std::vector<juce::Point<float>> SceneAtlas::getSourceAtlasOffsets (int configId)
{
    return offsetsOfKeys (configId, getSourceAtlasCell);
}

std::vector<juce::Point<float>> SceneAtlas::getSpeakerAtlasOffsets (int configId)
{
    // Binaural output shows one headphones icon whatever the configuration's loudspeaker list
    // holds, so the vector has exactly one entry.
    if (configId == ChannelConfigId::binaural)
        return {headphonesTile};
    return offsetsOfKeys (configId, getSpeakerAtlasCell);
}
} // namespace zozavodi
