/*
 * Checks the PNG resources compiled into BinaryData. Each must decode to its listed size with
 * alpha and declare RGBA at the listed bit depth. The transcode slider frames must move the knob
 * from left to right, the knob indicators must put their mark at the top centre, and the two
 * 512-pixel atlases must hold art exactly in the 64-pixel tiles the 3-D renderer samples, with
 * clear tile borders. The pictures table feeds the parameterised tests, and the tile helpers turn
 * the renderer's texture offsets into column and row pairs. An extra test, built only when the
 * generator path is defined, reruns the picture generator and compares its output byte for byte.
 */
#include <BinaryData.h>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>
#include <set>
#include <utility>
#include <vector>

namespace
{
// One expected resource: its BinaryData symbol name, data and byte size, original file name, pixel
// size and bits per channel.
struct EmbeddedPicture
{
    const char* resourceName;
    const char* data;
    int size;
    const char* fileName;
    int width, height;
    int bitsPerChannel;
};

// Lets gtest print a parameter as its file name in failure messages.
std::ostream& operator<< (std::ostream& stream, const EmbeddedPicture& picture)
{
    return stream << picture.fileName;
}

// Turns the resource symbol into its name string and pastes Size onto it to reach the matching
// size constant, so each row names its resource only once.
#define PICTURE(resource, file, w, h, bits)                                                                            \
    EmbeddedPicture                                                                                                    \
    {                                                                                                                  \
#resource, BinaryData::resource, BinaryData::resource##Size, file, w, h, bits                                  \
    }

// Every row is checked by the parameterised tests, and the generator test requires the row count
// to equal the number of embedded PNGs.
const std::vector<EmbeddedPicture> pictures{
    PICTURE (SkinLight_png, "SkinLight.png", 2944, 1880, 8),
    PICTURE (SkinLightAdvanced_png, "SkinLightAdvanced.png", 4020, 2438, 8),
    PICTURE (SkinDark_png, "SkinDark.png", 2944, 1880, 8),
    PICTURE (SkinDarkAdvanced_png, "SkinDarkAdvanced.png", 4020, 2438, 8),
    PICTURE (AboutBG_png, "AboutBG.png", 980, 978, 8),
    PICTURE (Modal_png, "Modal.png", 1232, 860, 8),
    PICTURE (ProductLogo_png, "ProductLogo.png", 221, 27, 8),
    PICTURE (Help_Icon_png, "Help Icon.png", 40, 40, 8),
    PICTURE (KnobIndicatorGray_png, "KnobIndicatorGray.png", 129, 128, 8),
    PICTURE (KnobIndicatorGreen_png, "KnobIndicatorGreen.png", 129, 128, 8),
    PICTURE (KnobIndicatorPink_png, "KnobIndicatorPink.png", 128, 128, 8),
    PICTURE (KnobIndicatorPurple_png, "KnobIndicatorPurple.png", 129, 128, 8),
    PICTURE (KnobIndicatorYellow_png, "KnobIndicatorYellow.png", 129, 128, 8),
    PICTURE (LinkOn_png, "LinkOn.png", 125, 125, 8),
    PICTURE (LinkOff_png, "LinkOff.png", 125, 125, 8),
    PICTURE (SliderHandle_png, "SliderHandle.png", 33, 49, 8),
    PICTURE (Transcode1_png, "Transcode1.png", 464, 64, 16),
    PICTURE (Transcode2_png, "Transcode2.png", 464, 64, 16),
    PICTURE (Transcode3_png, "Transcode3.png", 464, 64, 16),
    PICTURE (Transcode4_png, "Transcode4.png", 464, 64, 16),
    PICTURE (Transcode5_png, "Transcode5.png", 464, 64, 16),
    PICTURE (Transcode6_png, "Transcode6.png", 464, 64, 16),
    PICTURE (Transcode7_png, "Transcode7.png", 464, 64, 16),
    PICTURE (TranscodeDisabled_png, "TranscodeDisabled.png", 446, 63, 8),
    PICTURE (AttenHandlePink_png, "AttenHandlePink.png", 16, 16, 8),
    PICTURE (AttenHandleBlue_png, "AttenHandleBlue.png", 16, 16, 8),
    PICTURE (ChannelSource_B_png, "ChannelSource_B.png", 64, 64, 8),
    PICTURE (ChannelSource_BFC_png, "ChannelSource_BFC.png", 64, 64, 8),
    PICTURE (ChannelSource_BFL_png, "ChannelSource_BFL.png", 64, 64, 8),
    PICTURE (ChannelSource_BFR_png, "ChannelSource_BFR.png", 64, 64, 8),
    PICTURE (ChannelSource_BRL_png, "ChannelSource_BRL.png", 64, 64, 8),
    PICTURE (ChannelSource_BRR_png, "ChannelSource_BRR.png", 64, 64, 8),
    PICTURE (ChannelSource_C_png, "ChannelSource_C.png", 64, 64, 8),
    PICTURE (ChannelSource_L_png, "ChannelSource_L.png", 64, 64, 8),
    PICTURE (ChannelSource_LC_png, "ChannelSource_LC.png", 64, 64, 8),
    PICTURE (ChannelSource_Ls_png, "ChannelSource_Ls.png", 64, 64, 8),
    PICTURE (ChannelSource_Lw_png, "ChannelSource_Lw.png", 64, 65, 8),
    PICTURE (ChannelSource_R_png, "ChannelSource_R.png", 64, 64, 8),
    PICTURE (ChannelSource_RC_png, "ChannelSource_RC.png", 64, 64, 8),
    PICTURE (ChannelSource_Rs_png, "ChannelSource_Rs.png", 64, 64, 8),
    PICTURE (ChannelSource_Rw_png, "ChannelSource_Rw.png", 64, 65, 8),
    PICTURE (ChannelSource_SL_png, "ChannelSource_SL.png", 64, 64, 8),
    PICTURE (ChannelSource_SR_png, "ChannelSource_SR.png", 64, 64, 8),
    PICTURE (ChannelSource_TB_png, "ChannelSource_TB.png", 64, 64, 8),
    PICTURE (ChannelSource_TBL_png, "ChannelSource_TBL.png", 64, 64, 8),
    PICTURE (ChannelSource_TBR_png, "ChannelSource_TBR.png", 64, 64, 8),
    PICTURE (ChannelSource_TFC_png, "ChannelSource_TFC.png", 64, 64, 8),
    PICTURE (ChannelSource_TFL_png, "ChannelSource_TFL.png", 64, 64, 8),
    PICTURE (ChannelSource_TFR_png, "ChannelSource_TFR.png", 64, 64, 8),
    PICTURE (ChannelSource_TRL_png, "ChannelSource_TRL.png", 64, 64, 8),
    PICTURE (ChannelSource_TRR_png, "ChannelSource_TRR.png", 64, 64, 8),
    PICTURE (ChannelSource_TSL_png, "ChannelSource_TSL.png", 64, 64, 8),
    PICTURE (ChannelSource_TSR_png, "ChannelSource_TSR.png", 64, 64, 8),
    PICTURE (ChannelSource_Top_png, "ChannelSource_Top.png", 64, 64, 8),
    PICTURE (LeftPanAreaSpeaker_Lower_png, "LeftPanAreaSpeaker_Lower.png", 64, 64, 8),
    PICTURE (LeftPanAreaSpeaker_Middle_png, "LeftPanAreaSpeaker_Middle.png", 64, 64, 8),
    PICTURE (LeftPanAreaSpeaker_Upper_png, "LeftPanAreaSpeaker_Upper.png", 64, 64, 8),
    PICTURE (LeftPanAreaTopSpeaker_png, "LeftPanAreaTopSpeaker.png", 64, 64, 8),
    PICTURE (Headphone_png, "Headphone.png", 128, 128, 8),
    PICTURE (LeftPanAreaAmbisonicImage_png, "LeftPanAreaAmbisonicImage.png", 512, 512, 8),
    PICTURE (handle_pan_png, "handle_pan.png", 513, 513, 8),
    PICTURE (RightPanArea_light_png, "RightPanArea_light.png", 512, 512, 8),
    PICTURE (RightPanArea_dark_png, "RightPanArea_dark.png", 512, 512, 8),
    PICTURE (PackedChannelSources_png, "PackedChannelSources.png", 512, 512, 8),
    PICTURE (packedSpeakers_png, "packedSpeakers.png", 512, 512, 8),
};

#undef PICTURE

juce::Image decode (const char* data, int size)
{
    // A failed decode gives an invalid image, which the first parameterised test asserts against
    // before reading sizes.
    return juce::ImageCache::getFromMemory (data, size);
}

int alphaAt (const juce::Image& image, int x, int y)
{
    // The coordinates must lie inside the image; callers keep x and y within the width and height.
    return image.getPixelAt (x, y).getAlpha();
}

// --- The atlases, addressed as the 3-D renderer addresses them -----------------------------------

using Tile = std::pair<int, int>; // column, row from the top

// A texture offset (u, v), with v = 0 at the image's bottom, names the tile (8u, 7 - 8v).
Tile tileAt (double u, double v)
{
    // Tiles are an eighth of the texture, so u and v are rounded to the nearest eighth. The row is
    // flipped because v counts from the bottom while rows count from the top. Example: (0.375,
    // 0.875) gives column 3, row 7 - 7 = 0.
    return {juce::roundToInt (u * 8.0), 7 - juce::roundToInt (v * 8.0)};
}

// Column 3 of the top row; speakerCell returns it for any key with no cell of its own.
const Tile emptyTile = tileAt (0.375, 0.875);

// The sources atlas: the handle, the glow, and the badge of each loudspeaker name.
std::set<Tile> sourceAtlasTiles()
{
    // The handle and glow sit in row 0, columns 0 and 1. The badges follow at v 0 to 0.375, which
    // are rows 7 down to 4, leaving rows 1 to 3 unused.
    std::set<Tile> tiles{tileAt (0.0, 0.875), tileAt (0.125, 0.875)};
    for (const auto& [u, v] : std::initializer_list<std::pair<double, double>>{
             {0, 0},       {0.125, 0},     {0.25, 0},     {0.375, 0},     {0.5, 0},      {0.625, 0},
             {0.75, 0},    {0.875, 0},     {0, 0.125},    {0.125, 0.125}, {0.25, 0.125}, {0.375, 0.125},
             {0.5, 0.125}, {0.625, 0.125}, {0.75, 0.125}, {0.875, 0.125}, {0, 0.25},     {0.125, 0.25},
             {0.25, 0.25}, {0.375, 0.25},  {0.5, 0.25},   {0.625, 0.25},  {0.75, 0.25},  {0.875, 0.25},
             {0, 0.375},   {0.125, 0.375}, {0.25, 0.375}})
        tiles.insert (tileAt (u, v));
    return tiles;
}

// The speakers atlas cell of a loudspeaker key.
Tile speakerCell (int key)
{
    // Keys run eight to a row: 0 to 7 along v 0.125 (row 6), 8 to 15 along row 5, 16 to 23 along
    // row 4. Example: key 10 gives (0.25, 0.25), tile (2, 5).
    constexpr double tile = 0.125;
    if (key >= 0 && key <= 7)
        return tileAt (key * tile, 0.125);
    if (key >= 8 && key <= 15)
        return tileAt ((key - 8) * tile, 0.25);
    if (key >= 16 && key <= 23)
        return tileAt ((key - 16) * tile, 0.375);
    if (key == 24)
        return tileAt (0.0, 0.5);
    // Key 41 gives ((41 - 40) * 0.125, 0.5), tile (1, 3). Keys 40 and 45 share one cell further
    // down.
    if (key >= 41 && key <= 44)
        return tileAt ((key - 40) * tile, 0.5);
    if (key == 46)
        return tileAt (0.625, 0.5);
    if (key == 47)
        return tileAt (0.75, 0.5);
    if (key == 39)
        return tileAt (0.125, 0.625);
    if (key == 40 || key == 45)
        return tileAt (0.25, 0.625);
    // Key 48 gives ((48 - 45) * 0.125, 0.625), tile (3, 2).
    if (key >= 48 && key <= 51)
        return tileAt ((key - 45) * tile, 0.625);
    if (key == 35)
        return tileAt (0.875, 0.625);
    if (key >= 36 && key <= 38)
        return tileAt ((key - 36) * tile, 0.75);
    if (key >= 52 && key <= 55)
        return tileAt ((key - 49) * tile, 0.75);
    if (key >= 27 && key <= 34)
    {
        // Keys 27 to 34 fill the bottom row in this non-sequential column order: key 29 takes u 0,
        // tile (0, 7).
        const double columns[]{0.125, 0.375, 0.0, 0.25, 0.625, 0.875, 0.5, 0.75};
        return tileAt (columns[key - 27], 0.0);
    }
    // Keys 25, 26, 56 and 57, and any key outside 0 to 57, land here.
    return emptyTile;
}

std::set<Tile> speakerAtlasTiles()
{
    // Two fixed cells outside the key table, at columns 0 and 7 of row 0.
    std::set<Tile> tiles{tileAt (0.0, 0.875), tileAt (0.875, 0.875)}; // headphones, floor shadow
    // Covers every key from 0 to 57. Keys sharing a cell collapse into one set entry.
    for (int key = 0; key <= 57; ++key)
        if (speakerCell (key) != emptyTile)
            tiles.insert (speakerCell (key));
    return tiles;
}

int maxAlphaInTile (const juce::Image& atlas, Tile tile)
{
    // Scans the whole 64 x 64 block; a result of 0 means the tile is fully transparent.
    int peak = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            peak = std::max (peak, alphaAt (atlas, tile.first * 64 + x, tile.second * 64 + y));
    return peak;
}

int maxAlphaOnTileBorder (const juce::Image& atlas, Tile tile)
{
    // Reads only the tile's outer ring: its top and bottom rows and its left and right columns,
    // with corners read twice.
    int peak = 0;
    for (int i = 0; i < 64; ++i)
        for (const auto& [x, y] : {std::pair{i, 0}, std::pair{i, 63}, std::pair{0, i}, std::pair{63, i}})
            peak = std::max (peak, alphaAt (atlas, tile.first * 64 + x, tile.second * 64 + y));
    return peak;
}
} // namespace

class EmbeddedPictures : public ::testing::TestWithParam<EmbeddedPicture>
{
};

TEST_P (EmbeddedPictures, DecodesToItsSizeWithAnAlphaChannel)
{
    const auto& picture = GetParam();
    const auto image = decode (picture.data, picture.size);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), picture.width);
    EXPECT_EQ (image.getHeight(), picture.height);
    EXPECT_TRUE (image.hasAlphaChannel());
    // Also checks that BinaryData records the expected original file name for the symbol.
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (picture.resourceName), picture.fileName);
}

TEST_P (EmbeddedPictures, HeaderDeclaresRgbaAtItsBitDepth)
{
    const auto& picture = GetParam();
    // Bytes 24 and 25 are read below, so the data must extend past them.
    ASSERT_GT (picture.size, 26);
    const auto* bytes = reinterpret_cast<const unsigned char*> (picture.data);
    // The fixed 8-byte PNG signature. The first chunk must be IHDR, its type at offset 12 after
    // the 4-byte length, and after the width and height the bit depth and colour type sit at
    // offsets 24 and 25.
    const unsigned char signature[]{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    ASSERT_EQ (std::memcmp (bytes, signature, sizeof (signature)), 0);
    ASSERT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ (bytes[24], picture.bitsPerChannel);
    EXPECT_EQ (bytes[25], 6) << "colour type RGBA";
}

// Names each instantiated case after its resource symbol, so failures point at the picture.
INSTANTIATE_TEST_SUITE_P (AllPictures,
                          EmbeddedPictures,
                          ::testing::ValuesIn (pictures),
                          [] (const auto& info) { return juce::String (info.param.resourceName).toStdString(); });

TEST (TranscodingPictures, KnobStepsFromTheLeftEndToTheRightEndWithTheOrder)
{
    const std::pair<const char*, int> orders[]{{BinaryData::Transcode1_png, BinaryData::Transcode1_pngSize},
                                               {BinaryData::Transcode2_png, BinaryData::Transcode2_pngSize},
                                               {BinaryData::Transcode3_png, BinaryData::Transcode3_pngSize},
                                               {BinaryData::Transcode4_png, BinaryData::Transcode4_pngSize},
                                               {BinaryData::Transcode5_png, BinaryData::Transcode5_pngSize},
                                               {BinaryData::Transcode6_png, BinaryData::Transcode6_pngSize},
                                               {BinaryData::Transcode7_png, BinaryData::Transcode7_pngSize}};

    // The knob is the tallest opaque part of the slider: find the column that holds most of it.
    const auto knobColumn = [] (const juce::Image& image)
    {
        // Counts, for each column, the pixels with alpha above 200. The first column with the
        // highest count is kept, since only a strictly greater count replaces it.
        int best = -1, bestCount = -1;
        for (int x = 0; x < image.getWidth(); ++x)
        {
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                count += alphaAt (image, x, y) > 200 ? 1 : 0;
            if (count > bestCount)
                best = x, bestCount = count;
        }
        return best;
    };

    std::vector<int> columns;
    for (const auto& [data, size] : orders)
        columns.push_back (knobColumn (decode (data, size)));

    // The first frame's knob lies within the leftmost eighth (x < 58), the last frame's within the
    // rightmost (x > 406).
    EXPECT_LT (columns.front(), 464 / 8);
    EXPECT_GT (columns.back(), 464 - 464 / 8);
    // Each next frame moves the knob more than 40 pixels to the right of the one before.
    for (size_t i = 1; i < columns.size(); ++i)
        EXPECT_GT (columns[i], columns[i - 1] + 40) << "order " << i + 1;
}

TEST (KnobIndicatorPictures, MarkSitsAtTheTopCentre)
{
    for (const auto& picture : pictures)
    {
        // Only the KnobIndicator rows of the table are checked.
        if (! juce::String (picture.fileName).startsWith ("KnobIndicator"))
            continue;
        const auto image = decode (picture.data, picture.size);
        // Alpha-weighted centroid of the clearly opaque pixels (alpha above 128), each counted at
        // its pixel centre, x + 0.5.
        double weight = 0.0, sumX = 0.0, sumY = 0.0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto alpha = alphaAt (image, x, y);
                if (alpha > 128)
                    weight += alpha, sumX += alpha * (x + 0.5), sumY += alpha * (y + 0.5);
                // The whole lower half must be fully transparent, whatever its alpha.
                if (y >= image.getHeight() / 2)
                    EXPECT_EQ (alpha, 0) << picture.fileName << " at " << x << ", " << y;
            }
        }
        ASSERT_GT (weight, 0.0) << picture.fileName;
        // Within one pixel of the horizontal centre: 64 for the 128-wide mark, 64.5 for the
        // 129-wide ones.
        EXPECT_NEAR (sumX / weight, image.getWidth() * 0.5, 1.0) << picture.fileName;
        // The vertical centroid lies in the top quarter, above y = 32 on a 128-high image.
        EXPECT_LT (sumY / weight, image.getHeight() * 0.25) << picture.fileName;
    }
}

TEST (SceneAtlases, EveryTileTheRendererReadsHoldsAPictureInsideItsBorder)
{
    const auto check = [] (const char* name, const juce::Image& atlas, const std::set<Tile>& used)
    {
        // 512 = 8 tiles of 64. A failing ASSERT returns from this lambda only, skipping that atlas
        // while the other is still checked.
        ASSERT_EQ (atlas.getWidth(), 512);
        for (int row = 0; row < 8; ++row)
        {
            for (int column = 0; column < 8; ++column)
            {
                const Tile tile{column, row};
                // Used tiles must contain something. Every tile, used or not, must have a fully
                // transparent border.
                if (used.count (tile) != 0)
                    EXPECT_GT (maxAlphaInTile (atlas, tile), 0) << name << " tile " << column << ", " << row;
                // Filtering at a tile's edge would blend in its neighbour.
                EXPECT_EQ (maxAlphaOnTileBorder (atlas, tile), 0) << name << " tile " << column << ", " << row;
            }
        }
        // Unmapped keys read this tile, so it must show nothing at all.
        EXPECT_EQ (maxAlphaInTile (atlas, emptyTile), 0) << name << ": the empty tile";
    };

    check ("sources",
           decode (BinaryData::PackedChannelSources_png, BinaryData::PackedChannelSources_pngSize),
           sourceAtlasTiles());
    check (
        "speakers", decode (BinaryData::packedSpeakers_png, BinaryData::packedSpeakers_pngSize), speakerAtlasTiles());
}

TEST (SceneAtlases, SourceBadgesAreOpaqueRowsOneToThreeEmptyAndTheGlowPeaksAt94)
{
    const auto atlas = decode (BinaryData::PackedChannelSources_png, BinaryData::PackedChannelSources_pngSize);
    // Badge tiles, in rows 4 to 7, must be opaque at their centre pixel (32, 32); the handle and
    // glow in row 0 are skipped.
    for (const auto& tile : sourceAtlasTiles())
        if (tile.second >= 4)
            EXPECT_EQ (alphaAt (atlas, tile.first * 64 + 32, tile.second * 64 + 32), 255)
                << tile.first << ", " << tile.second;

    // Rows 1 to 3 hold nothing in this atlas.
    for (int row = 1; row <= 3; ++row)
        for (int column = 0; column < 8; ++column)
            EXPECT_EQ (maxAlphaInTile (atlas, {column, row}), 0) << column << ", " << row;

    // The glow, tile (1, 0), must peak at an alpha of exactly 94.
    EXPECT_EQ (maxAlphaInTile (atlas, tileAt (0.125, 0.875)), 94);
}

#ifdef DODARIR_PICTURE_GENERATOR
TEST (PictureGenerator, ReproducesTheEmbeddedPictures)
{
    // TemporaryFile only supplies a fresh path; a directory is created there and removed
    // recursively at the end.
    const juce::TemporaryFile tempDir;
    const auto dir = tempDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    juce::ChildProcess generator;
    // The generator's path comes from the build definition, and the output directory is its only
    // argument.
    ASSERT_TRUE (generator.start (juce::StringArray{DODARIR_PICTURE_GENERATOR, dir.getFullPathName()}));
    const auto output = generator.readAllProcessOutput();
    // Waits at most 300000 ms for the generator to finish.
    ASSERT_TRUE (generator.waitForProcessToFinish (300000));
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    // Every embedded picture comes from the generator, byte for byte, and it makes no other.
    int embedded = 0;
    // Walks every named resource and counts only PNGs, each of which must exist in the output with
    // the same size and bytes.
    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const juce::String fileName (BinaryData::originalFilenames[i]);
        if (! fileName.endsWith (".png"))
            continue;
        ++embedded;
        int size = 0;
        const auto* data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], size);
        juce::MemoryBlock generated;
        ASSERT_TRUE (dir.getChildFile (fileName).loadFileAsData (generated)) << fileName;
        ASSERT_EQ (generated.getSize(), static_cast<size_t> (size)) << fileName;
        EXPECT_EQ (std::memcmp (generated.getData(), data, generated.getSize()), 0) << fileName;
    }
    // The generator made no extra files, and the pictures table covers every embedded PNG.
    EXPECT_EQ (dir.getNumberOfChildFiles (juce::File::findFiles), embedded);
    EXPECT_EQ (embedded, static_cast<int> (pictures.size()));
    dir.deleteRecursively();
}
#endif
