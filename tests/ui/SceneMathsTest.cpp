/*
 * Unit tests for the 3-D pan view's helpers. The SceneMaths cases follow a room position into
 * scene coordinates, then through the fixed camera to view fractions and depth. They then go back
 * from a pointer press to a drag target, and they check the order of matrix products and of
 * rotations, along with the red and green code that picking reads back. The SceneAtlas, SceneMesh
 * and SceneState cases pin the atlas cells for each loudspeaker key, the 12-float vertex layout,
 * and when a pick result still belongs to the current press.
 */
#include "ui/scene/SceneMaths.h"

#include "core/ChannelConfigs.h"
#include "ui/scene/SceneAssets.h"
#include "ui/scene/SceneAtlas.h"
#include "ui/scene/SceneMesh.h"
#include "ui/scene/SceneState.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
using Matrix4 = SceneMaths::Matrix4;

// Multiplies a vector by a column-major matrix: the entry in row r and column k sits at m[k * 4 +
// r]. A last component of 1 picks up the translation, while 0 leaves a direction unmoved.
std::array<double, 4> apply (const Matrix4& m, std::array<double, 4> p)
{
    std::array<double, 4> out{};
    for (size_t row = 0; row < 4; ++row)
        for (size_t k = 0; k < 4; ++k)
            out[row] += static_cast<double> (m[k * 4 + row]) * p[k];
    return out;
}

// Compares all 16 entries so that a failure names the index; a tolerance of 0 demands exact
// equality.
void expectNear (const Matrix4& actual, const Matrix4& expected, float tolerance, const std::string& what)
{
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR (actual[i], expected[i], tolerance) << what << " element " << i;
}
} // namespace

TEST (SceneMaths, RoomPositionsMapToSceneCoordinates)
{
    struct Case
    {
        Position3D room, scene;
    };
    // Room x stays scene x, room height z becomes scene y, and room depth y becomes scene z = -2.1
    // - 0.7 y. For example, y = 3 gives -4.2 and y = -1 gives -2.1 + 0.7 = -1.4.
    const Case cases[]{
        {{0, 0, 0}, {0, 0, -2.1}},      // the listener: the middle of the room's depth
        {{0, 3, 0}, {0, 0, -4.2}},      // the front wall is the far wall of the picture
        {{0, -3, 0}, {0, 0, 0}},        // the rear wall is the near edge
        {{1.5, -1, 2}, {1.5, 2, -1.4}}, // height becomes scene y
        {{-3, 1.5, -3}, {-3, -3, -3.15}},
    };
    for (const auto& c : cases)
    {
        const auto scene = SceneMaths::toScenePosition (c.room);
        EXPECT_DOUBLE_EQ (scene.x, c.scene.x);
        EXPECT_DOUBLE_EQ (scene.y, c.scene.y);
        // (The room depth is a float constant widened to double.)
        EXPECT_NEAR (scene.z, c.scene.z, 1e-6) << c.room.y;

        // Loudspeakers sit 15% farther from the scene origin along every axis, so room (0, 3, 0)
        // lands at z = -4.2 x 1.15 = -4.83.
        const auto speaker = SceneMaths::toSpeakerScenePosition (c.room);
        EXPECT_NEAR (speaker.x, c.scene.x * 1.15, 1e-12);
        EXPECT_NEAR (speaker.y, c.scene.y * 1.15, 1e-12);
        EXPECT_NEAR (speaker.z, c.scene.z * 1.15, 1e-6);
    }
}

TEST (SceneMaths, CameraFramesThePicturedRoom)
{
    // The perspective has the same scale on x and y, so the square view keeps the scene's
    // proportions. The view matrix only shifts the scene 6 units away from the camera.
    expectNear (SceneMaths::projection(),
                {1.9666667f, 0, 0, 0, 0, 1.9666667f, 0, 0, 0, 0, -2.6619718f, -1, 0, 0, -21.605635f, 0},
                1e-5f,
                "projection");
    expectNear (SceneMaths::view(), SceneMaths::translation (0, 0, -6), 0.0f, "view");

    // The background pictures show the far wall from 0.211 to 0.789 of the view and the near edges
    // at 0.008 and 0.992; depth grows from the near edge to the far wall.
    struct Case
    {
        Position3D scene;
        float x, y, depth;
    };
    // Worked case: (-3, 3, -4.2) lies 10.2 units before the camera, so x = 1.9667 x -3 / 10.2 =
    // -0.578 in normalised device space, and (1 - 0.578) / 2 = 0.211 of the view. Scene y is
    // flipped, so higher points get smaller fractions.
    const Case cases[]{
        {{-3, 3, -4.2}, 0.211f, 0.211f, 0.772f},
        {{3, -3, -4.2}, 0.789f, 0.789f, 0.772f},
        {{-3, -3, 0}, 0.008f, 0.992f, 0.031f},
        {{3, 3, 0}, 0.992f, 0.008f, 0.031f},
        {{0, 0, -2.1}, 0.5f, 0.5f, 0.497f},
    };
    for (const auto& c : cases)
    {
        const auto p = SceneMaths::projectToView (c.scene);
        EXPECT_NEAR (p.x, c.x, 5e-4f) << c.scene.x << " " << c.scene.y << " " << c.scene.z;
        EXPECT_NEAR (p.y, c.y, 5e-4f) << c.scene.x << " " << c.scene.y << " " << c.scene.z;
        EXPECT_NEAR (p.z, c.depth, 5e-4f) << c.scene.z;
    }
}

TEST (SceneMaths, MultiplyComposesRightToLeft)
{
    Matrix4 out{};
    // multiply (a, out, b) stores a x b, so b acts on a point first.
    SceneMaths::multiply (SceneMaths::identity(), out, SceneMaths::translation (1, 2, 3));
    expectNear (out, SceneMaths::translation (1, 2, 3), 0.0f, "identity first");

    // The headphones: scaled about their centre, then moved.
    SceneMaths::multiply (SceneMaths::translation (0, 0.25, -2.1), out, SceneMaths::scale (2.5f, 2.5f, 1.0f));
    // The corner is first scaled to (0.5, 0.5, 0) and then moved by (0, 0.25, -2.1), giving (0.5,
    // 0.75, -2.1). In the other order the scale would also stretch the move.
    const auto corner = apply (out, {0.2, 0.2, 0, 1});
    EXPECT_NEAR (corner[0], 0.5, 1e-6);
    EXPECT_NEAR (corner[1], 0.75, 1e-6);
    EXPECT_NEAR (corner[2], -2.1, 1e-6);
    EXPECT_DOUBLE_EQ (corner[3], 1.0);

    // The result may be written over an operand.
    auto m = SceneMaths::translation (1, 0, 0);
    // Even when the output is the left operand, the result is the product of the original values.
    SceneMaths::multiply (m, m, SceneMaths::translation (0, 1, 0));
    expectNear (m, SceneMaths::translation (1, 1, 0), 0.0f, "in place");
}

TEST (SceneMaths, FigureRotationIsYawAfterPitchAfterRoll)
{
    // The three turns as textbook matrices (rows written out, stored column by column).
    const auto rx = [] (float a)
    {
        const auto c = std::cos (a), s = std::sin (a);
        return Matrix4{1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1};
    };
    const auto ry = [] (float a)
    {
        const auto c = std::cos (a), s = std::sin (a);
        return Matrix4{c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1};
    };
    const auto rz = [] (float a)
    {
        const auto c = std::cos (a), s = std::sin (a);
        return Matrix4{c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    };

    // The cases cover each angle alone and mixed angles close to plus and minus pi.
    const std::array<float, 3> cases[]{
        {0, 0, 0}, {0.3f, 0, 0}, {0, -1.2f, 0}, {0, 0, 2.0f}, {0.4f, -2.5f, 1.1f}, {-3.1f, 3.1f, -0.7f}};
    for (const auto& [a, b, c] : cases)
    {
        Matrix4 expected{};
        // Builds Ry(b) x Rx(a) x Rz(c), so the roll c acts first, then the pitch a, then the yaw
        // b. The second multiply also writes over its own right operand.
        SceneMaths::multiply (rx (a), expected, rz (c));
        SceneMaths::multiply (ry (b), expected, expected);
        expectNear (SceneMaths::rotation (a, b, c),
                    expected,
                    1e-6f,
                    "angles " + std::to_string (a) + " " + std::to_string (b) + " " + std::to_string (c));
    }

    // A yaw of a quarter turn (scene rotation -pi/2) turns the figure's front (-z) to +x.
    const auto front = apply (SceneMaths::rotation (0, -juce::MathConstants<float>::halfPi, 0), {0, 0, -1, 0});
    // With c = 0 and s = -1, the yaw matrix's third column is (-1, 0, 0), so the direction (0, 0,
    // -1) turns to (1, 0, 0).
    EXPECT_NEAR (front[0], 1.0, 1e-6);
    EXPECT_NEAR (front[2], 0.0, 1e-6);
}

TEST (SceneMaths, PickColoursTellTwentyFourSourcesAndTheHandleApart)
{
    // Each of the 24 indices must survive a read-back red that is off by one either way, and full
    // green marks the handle whatever the red.
    for (int i = 0; i < SceneMaths::numPickableSources; ++i)
    {
        const auto red = SceneMaths::encodePickRed (i);
        EXPECT_EQ (SceneMaths::decodePick (red, 0), i);
        // A byte either way still names the same source.
        EXPECT_EQ (SceneMaths::decodePick (static_cast<std::uint8_t> (red - 1), 0), i);
        // jmin stops red + 1 from going past 255 for index 23, whose code is 255 itself.
        EXPECT_EQ (SceneMaths::decodePick (static_cast<std::uint8_t> (juce::jmin (255, red + 1)), 0), i);
        EXPECT_EQ (SceneMaths::decodePick (red, 255), SceneMaths::handlePicked) << i;
    }
    EXPECT_EQ (SceneMaths::encodePickRed (23), 255);
    struct Case
    {
        std::uint8_t red, green;
        int item;
    };
    // Red 64 decodes to 5, 255 to 23, and 0 to the cleared background. Red 5 lies too close to 0
    // to name index 0, and only green of exactly 255 marks the handle.
    const Case cases[]{
        {0, 0, SceneMaths::nothingPicked},   // the cleared background
        {5, 0, SceneMaths::nothingPicked},   // below half a step
        {0, 255, SceneMaths::nothingPicked}, // green alone names nothing
        {255, 0, 23},                        // the ambisonic figure reads as index 23
        {64, 254, 5},                        // only full green marks the handle
    };
    for (const auto& c : cases)
        EXPECT_EQ (SceneMaths::decodePick (c.red, c.green), c.item) << int (c.red) << " " << int (c.green);
}

TEST (SceneMaths, PickPixelIsScaledAndCountedFromTheBottom)
{
    struct Case
    {
        juce::Point<float> mouse;
        float height, scale;
        juce::Point<int> pixel;
    };
    // Rows count up from the bottom: (300 - 10) x 1 = 290, and at scale 1.5 the press gives x = 15
    // and y = 290 x 1.5 = 435. 300 - 150.5 = 149.5 drops its fraction to 149.
    const Case cases[]{
        {{10, 10}, 300, 1.0f, {10, 290}},
        {{10, 10}, 300, 1.5f, {15, 435}},
        {{0, 299}, 300, 2.0f, {0, 2}},
        {{150.5f, 150.5f}, 300, 1.0f, {150, 149}},
    };
    for (const auto& c : cases)
        EXPECT_EQ (SceneMaths::pickPixel (c.mouse, c.height, c.scale), c.pixel)
            << c.mouse.toString() << " x" << c.scale;
}

TEST (SceneMaths, DragTargetBlendsTheFarAndNearMappingsByDepth)
{
    constexpr float w = 300.0f;
    // Depth 0.088 blends fully toward the near-edge mapping and 0.795 fully toward the far-wall
    // band. With t = (depth - 0.088) / 0.707, the last case has t = 2 and extrapolates.
    const float farDepth = 0.088f + 0.707f, nearDepth = 0.088f;
    const std::vector<Position3D> sources{{-1, 0.5, -2}, {1, 0.5, -2}};
    const Position3D group{0, 0.5, -2};
    struct Case
    {
        juce::Point<float> mouse;
        float depth;
        int item;
        double x, z;
    };
    // Targets are normalised from 0 to 1 across six scene units. A picked source 1 unit right of
    // the group therefore pulls the group's target 1/6 left, so that the source lands under the
    // pointer. Mouse y is written as w minus a fraction because target z grows upward on screen.
    const Case cases[]{
        {{0.212f * w, w - 0.212f * w}, farDepth, SceneMaths::handlePicked, 0.0, 0.0}, // far wall band
        {{0.8f * w, w - 0.8f * w}, farDepth, SceneMaths::handlePicked, 1.0, 1.0},
        {{0, w}, nearDepth, SceneMaths::handlePicked, 0.0, 0.0}, // near edges: the whole view
        {{w, 0}, nearDepth, SceneMaths::handlePicked, 1.0, 1.0},
        {{w / 2, w / 2}, nearDepth, SceneMaths::handlePicked, 0.5, 0.5},
        {{w / 2, w / 2}, nearDepth, 1, 0.5 - 1.0 / 6.0, 0.5}, // source 1 is 1 right of the centre
        {{w / 2, w / 2}, nearDepth, 0, 0.5 + 1.0 / 6.0, 0.5},
        {{w / 2, w / 2}, nearDepth, 2, 0.5, 0.5},                                    // no such source: like the handle
        {{w, 0}, farDepth + 0.707f, SceneMaths::handlePicked, 1.6802722, 1.6802722}, // t = 2: not clamped
    };
    for (const auto& c : cases)
    {
        const auto target = SceneMaths::dragTarget (w, c.mouse, c.depth, c.item, sources, group);
        EXPECT_NEAR (target.x, c.x, 1e-4) << c.mouse.toString() << " depth " << c.depth << " item " << c.item;
        // The target's y is exactly 0 in every case, so a drag moves an item only across and up,
        // at its own depth.
        EXPECT_EQ (target.y, 0.0);
        EXPECT_NEAR (target.z, c.z, 1e-4) << c.mouse.toString() << " depth " << c.depth << " item " << c.item;
    }
}

TEST (SceneMaths, DragTargetBringsAnItemBackUnderThePointer)
{
    // An item drawn at a room position, pressed where the camera shows it, gives about that
    // position back: the mapping inverts the perspective to within a tenth of a room unit.
    constexpr float w = 400.0f;
    for (const double roomX : {-2.5, -1.0, 0.0, 1.5, 2.5})
        for (const double roomY : {-2.0, 0.0, 2.5})
            for (const double roomZ : {-2.0, 0.0, 2.0})
            {
                const auto scene = SceneMaths::toScenePosition ({roomX, roomY, roomZ});
                const auto seen = SceneMaths::projectToView (scene);
                // Presses at the pixel where the camera shows the point, at its projected depth. t
                // x 6 - 3 then turns the normalised target back into room x and height.
                const auto target =
                    SceneMaths::dragTarget (w, {seen.x * w, seen.y * w}, seen.z, SceneMaths::handlePicked, {}, scene);
                EXPECT_NEAR (target.x * 6 - 3, roomX, 0.1) << roomX << " " << roomY << " " << roomZ;
                EXPECT_NEAR (target.z * 6 - 3, roomZ, 0.1) << roomX << " " << roomY << " " << roomZ;
            }
}

TEST (SceneAtlas, BadgesAndIconsByLoudspeakerKey)
{
    struct Case
    {
        int key;
        juce::Point<float> badge, icon;
    };
    // Cells are atlas offsets in eighths. Keys without a picture, among them 56 and out-of-range
    // values, fall back to the empty tile.
    const Case cases[]{
        {0, {0.125f, 0}, {0, 0.125f}},     // L
        {1, {0, 0}, {0.125f, 0.125f}},     // R
        {10, {0.25f, 0}, {0.25f, 0.25f}},  // mono C
        {24, {0.125f, 0.125f}, {0, 0.5f}}, // Rs
        {27, {0.5f, 0.125f}, {0.125f, 0}}, // the cube's corners
        {30, {0.875f, 0.125f}, {0.25f, 0}},
        {34, {0.75f, 0.25f}, {0.75f, 0}},
        {35, {0.375f, 0.25f}, {0.875f, 0.625f}},
        {38, {0.125f, 0.25f}, {0.25f, 0.75f}},
        {39, {0.25f, 0.375f}, {0.125f, 0.625f}}, // Top
        {45, {0.25f, 0.25f}, {0.25f, 0.625f}},
        {47, {0, 0.375f}, {0.75f, 0.5f}},
        {51, {0.625f, 0}, {0.75f, 0.625f}},
        {55, {0.625f, 0.125f}, {0.75f, 0.75f}},
        {25, SceneAtlas::emptyTile, SceneAtlas::emptyTile},
        {56, SceneAtlas::emptyTile, SceneAtlas::emptyTile}, // low-frequency: no badge
        {57, SceneAtlas::emptyTile, SceneAtlas::emptyTile},
        {-1, SceneAtlas::emptyTile, SceneAtlas::emptyTile},
        {999, SceneAtlas::emptyTile, SceneAtlas::emptyTile},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (SceneAtlas::getSourceAtlasCell (c.key), c.badge) << c.key;
        EXPECT_EQ (SceneAtlas::getSpeakerAtlasCell (c.key), c.icon) << c.key;
    }
    EXPECT_EQ (SceneAtlas::emptyTile, juce::Point<float> (0.375f, 0.875f));
}

TEST (SceneAtlas, OffsetsFollowTheConfigurationsKeyList)
{
    using Offsets = std::vector<juce::Point<float>>;
    EXPECT_EQ (SceneAtlas::getSourceAtlasOffsets (ChannelConfigId::monoInput), (Offsets{{0.25f, 0}}));
    // Offsets follow the configuration's loudspeaker order. Binaural output shows a single
    // headphones tile, while its sources keep one badge each.
    EXPECT_EQ (SceneAtlas::getSourceAtlasOffsets (ChannelConfigId::stereo), (Offsets{{0.125f, 0}, {0, 0}}));
    EXPECT_EQ (SceneAtlas::getSpeakerAtlasOffsets (ChannelConfigId::stereo), (Offsets{{0, 0.125f}, {0.125f, 0.125f}}));
    EXPECT_EQ (SceneAtlas::getSpeakerAtlasOffsets (ChannelConfigId::binaural), (Offsets{SceneAtlas::headphonesTile}));
    EXPECT_EQ (SceneAtlas::getSourceAtlasOffsets (ChannelConfigId::binaural).size(), 2u);
    EXPECT_EQ (SceneAtlas::getSpeakerAtlasOffsets (ChannelConfigId::cube).size(), 8u);

    // Every configuration gives one offset per loudspeaker; an id outside the table gives none.
    for (const auto& [id, info] : getChannelConfigTable())
    {
        EXPECT_EQ (SceneAtlas::getSourceAtlasOffsets (id).size(), info.speakerIds.size()) << id;
        // Binaural is skipped here because its loudspeaker offsets are the single headphones tile.
        if (id != ChannelConfigId::binaural)
            EXPECT_EQ (SceneAtlas::getSpeakerAtlasOffsets (id).size(), info.speakerIds.size()) << id;
    }
    EXPECT_TRUE (SceneAtlas::getSourceAtlasOffsets (12345).empty());
    EXPECT_TRUE (SceneAtlas::getSpeakerAtlasOffsets (-77).empty());
}

TEST (SceneMesh, VertexRecordsScaleTheMeshAndFillWhatItLacks)
{
    // The quad has texture coordinates but no normals.
    MeshTextReader quad;
    quad.loadFromText (SceneAssets::getQuadText());
    ASSERT_EQ (quad.meshGroups.size(), 1);
    // One record per mesh vertex, in order, with 12 floats each: position x 0.2, normal x 0.2,
    // RGBA colour, then texture u and v.
    const auto records = SceneMesh::makeVertexRecords (quad.meshGroups[0]->mesh);
    ASSERT_EQ (records.size(), 4u * 12u);
    const auto& mesh = quad.meshGroups[0]->mesh;
    for (size_t v = 0; v < 4; ++v)
    {
        const std::vector<float> record (records.begin() + long (v * 12), records.begin() + long (v * 12 + 12));
        const std::vector<float> expected{mesh.positions[v].x * 0.2f,
                                          mesh.positions[v].y * 0.2f,
                                          0.0f,
                                          0.1f,
                                          0.1f,
                                          0.1f, // no normal: (0.5, 0.5, 0.5) x 0.2
                                          0.0f,
                                          128.0f / 255.0f,
                                          0.0f,
                                          1.0f, // opaque green
                                          mesh.textureCoords[v].u,
                                          mesh.textureCoords[v].v};
        for (size_t i = 0; i < 12; ++i)
            EXPECT_NEAR (record[i], expected[i], 1e-6f) << "vertex " << v << " float " << i;
        EXPECT_EQ (std::abs (record[0]), 0.2f); // the corners at +-1 become +-0.2
    }

    // A mesh with normals but no texture coordinates.
    MeshTextReader withNormals;
    // The second record starts at float 12. It holds 4 x 0.2 = 0.8 as x and 1 x 0.2 = 0.2 as the
    // normal's z, and missing texture coordinates become (0.5, 0.5).
    withNormals.loadFromText ("v 1 2 3\nv 4 5 6\nv 7 8 9\nvn 0 0 1\nf 1//1 2//1 3//1\n");
    ASSERT_EQ (withNormals.meshGroups.size(), 1);
    const auto more = SceneMesh::makeVertexRecords (withNormals.meshGroups[0]->mesh);
    ASSERT_EQ (more.size(), 3u * 12u);
    EXPECT_NEAR (more[12 + 0], 0.8f, 1e-6f);
    EXPECT_NEAR (more[12 + 5], 0.2f, 1e-6f);
    EXPECT_EQ (more[12 + 10], 0.5f);
    EXPECT_EQ (more[12 + 11], 0.5f);
}

TEST (SceneState, APickAnswersOnlyThePressItsFrameCopied)
{
    // A frame's copy, taken while press 7 had a pick requested.
    SceneState copied;
    copied.pickRequested = true;
    copied.pressNumber = 7;

    struct Case
    {
        const char* what;
        bool pickRequested;
        juce::uint32 pressNumber;
        bool awaits;
    };
    // The answer is awaited only while the request is still set and the press counter has not
    // moved. Any later press makes the copied frame's answer stale, even with the request set.
    const Case cases[]{
        {"the same press, still waiting", true, 7, true},
        {"released since the copy", false, 7, false},
        {"pressed again since the copy", true, 8, false},
        {"released and pressed again", true, 9, false},
    };
    for (const auto& c : cases)
    {
        SceneState now;
        now.pickRequested = c.pickRequested;
        now.pressNumber = c.pressNumber;
        EXPECT_EQ (now.awaitsPickFrom (copied), c.awaits) << c.what;
    }
}
