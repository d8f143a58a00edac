/*
 * Implements the scene's pure geometry: mapping room positions into the scene, building and
 * multiplying column-major 4 x 4 matrices, projecting a scene point to view coordinates, picking
 * colours, and mapping a pointer back to normalised group X and Z. projectToView and dragTarget
 * work in opposite directions through the same camera. The first pushes a point through projection
 * x view. The second approximates the way back by blending two linear pointer mappings according
 * to the picked depth. Nothing keeps state between calls.
 */
#include "ui/scene/SceneMaths.h"

#include <cmath>

namespace zozavodi
{
Position3D SceneMaths::toScenePosition (const Position3D& room) noexcept
{
    // Room y becomes depth, and room z becomes scene y. y = 3 (front) gives z = -4.2, farthest
    // from the camera, and y = -3 gives 0.
    return {room.x, room.z, -((room.y + 3.0) / 6.0) * static_cast<double> (roomDepth)};
}

Position3D SceneMaths::toSpeakerScenePosition (const Position3D& room) noexcept
{
    // Scales the whole scene position about the origin. A loudspeaker at room (3, 3, 0) lands at
    // (3.45, 0, -4.83), beyond the front wall.
    return {room.x * speakerSpread,
            room.z * speakerSpread,
            -((room.y + 3.0) / 6.0 * static_cast<double> (roomDepth)) * speakerSpread};
}

SceneMaths::Matrix4 SceneMaths::identity() noexcept
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

SceneMaths::Matrix4 SceneMaths::translation (double x, double y, double z) noexcept
{
    auto m = identity();
    // Column-major storage puts the translation in the fourth column, elements 12 to 14.
    m[12] = static_cast<float> (x);
    m[13] = static_cast<float> (y);
    m[14] = static_cast<float> (z);
    return m;
}

SceneMaths::Matrix4 SceneMaths::scale (float x, float y, float z) noexcept
{
    auto m = identity();
    m[0] = x;
    m[5] = y;
    m[10] = z;
    return m;
}

SceneMaths::Matrix4
SceneMaths::frustum (float left, float right, float bottom, float top, float nearPlane, float farPlane) noexcept
{
    // Zero-initialised, so every element not set, m[15] included, stays 0 as a perspective matrix
    // needs.
    Matrix4 m{};
    m[0] = 2.0f * nearPlane / (right - left);
    m[5] = 2.0f * nearPlane / (top - bottom);
    m[8] = (right + left) / (right - left);
    m[9] = (top + bottom) / (top - bottom);
    // nearPlane - farPlane is negative; this term and m[14] send the near plane to -1 and the far
    // plane to +1 in normalised depth.
    m[10] = (farPlane + nearPlane) / (nearPlane - farPlane);
    m[11] = -1.0f;
    m[14] = 2.0f * farPlane * nearPlane / (nearPlane - farPlane);
    return m;
}

SceneMaths::Matrix4 SceneMaths::projection() noexcept
{
    // With the view's shift of 6, the near plane sits at scene z = 0.1 and the far plane at z =
    // -7, so the room's z range of -4.2 to 0 lies between them.
    return frustum (-3.0f, 3.0f, -3.0f, 3.0f, 5.9f, 13.0f);
}

SceneMaths::Matrix4 SceneMaths::view() noexcept
{
    return translation (0.0, 0.0, -6.0);
}

void SceneMaths::multiply (const Matrix4& a, Matrix4& out, const Matrix4& b) noexcept
{
    // Entries build up in a temporary and are copied out only after all sixteen are done, so an
    // out that aliases a or b is not overwritten while still read.
    Matrix4 result{};
    for (size_t column = 0; column < 4; ++column)
        for (size_t row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
                sum += a[k * 4 + row] * b[column * 4 + k];
            result[column * 4 + row] = sum;
        }
    out = result; // (out may be a or b)
}

SceneMaths::Matrix4 SceneMaths::rotation (float a, float b, float c) noexcept
{
    const auto ca = std::cos (a), sa = std::sin (a);
    const auto cb = std::cos (b), sb = std::sin (b);
    const auto cc = std::cos (c), sc = std::sin (c);
    // Parameters a, b and c are the declaration's -pitch, -yaw and -roll. The values are listed
    // column by column, and at all zeros they give the identity.
    return {cb * cc + sa * sb * sc,
            ca * sc,
            sa * cb * sc - sb * cc,
            0.0f,
            sa * sb * cc - cb * sc,
            ca * cc,
            sa * cb * cc + sb * sc,
            0.0f,
            sb * ca,
            -sa,
            cb * ca,
            0.0f,
            0.0f,
            0.0f,
            0.0f,
            1.0f};
}

juce::Vector3D<float> SceneMaths::projectToView (const Position3D& scene) noexcept
{
    Matrix4 cameraAndLens;
    // Computes projection x view, so a point is moved by the camera first and then through the
    // lens.
    multiply (projection(), cameraAndLens, view());
    const double p[4] = {scene.x, scene.y, scene.z, 1.0};
    double clip[4] = {};
    for (size_t row = 0; row < 4; ++row)
        for (size_t k = 0; k < 4; ++k)
            clip[row] += static_cast<double> (cameraAndLens[k * 4 + row]) * p[k];

    const auto toUnit = [] (double ndc) { return static_cast<float> ((ndc + 1.0) * 0.5); };
    // Dividing by w gives normalised coordinates in [-1, 1], which toUnit maps to [0, 1]. y is
    // flipped so that 0 is the top. The scene origin ends at (0.5, 0.5) in x and y.
    return {toUnit (clip[0] / clip[3]), 1.0f - toUnit (clip[1] / clip[3]), toUnit (clip[2] / clip[3])};
}

std::uint8_t SceneMaths::encodePickRed (int sourceIndex) noexcept
{
    // Index 0 gives 1/24 x 255 = 10.625, rounded to 11; index 23 gives 255.
    const auto red = static_cast<float> (sourceIndex + 1) / static_cast<float> (numPickableSources);
    return static_cast<std::uint8_t> (juce::jlimit (0, 255, juce::roundToInt (red * 255.0f)));
}

int SceneMaths::decodePick (std::uint8_t red, std::uint8_t green) noexcept
{
    // 10.625 = 255 / 24: one step of red per source.
    const auto item = juce::roundToInt (static_cast<double> (red) / 10.625);
    if (item == 0)
        return nothingPicked;
    // Full green wins over the red index, so a handle pixel with nonzero red still reports the
    // handle.
    if (green == 255)
        return handlePicked;
    return item - 1;
}

juce::Point<int> SceneMaths::pickPixel (juce::Point<float> mouse, float viewHeight, float renderScale) noexcept
{
    // Flips y to count from the bottom as frame buffers do, then scales to physical pixels. Mouse
    // (10, 20) in a 100-high view at scale 2 reads pixel (20, 160).
    return {static_cast<int> (renderScale * mouse.x), static_cast<int> ((viewHeight - mouse.y) * renderScale)};
}

juce::Vector3D<double> SceneMaths::dragTarget (float viewWidth,
                                               juce::Point<float> mouse,
                                               float pickDepth,
                                               int pickedItem,
                                               const std::vector<Position3D>& sourcePositions,
                                               const Position3D& groupPosition) noexcept
{
    // The view is square, so its width serves as its height. At t = 1 (the far wall) the band
    // [0.212 W, 0.8 W] spans the room's -3 to 3; at t = 0 (the near edges) the whole view does.
    const float w = viewWidth;
    const float margin = w * 0.212f;
    const float inner = (0.8f * w) - margin;
    const float yUp = w - mouse.y;
    // t maps the picked depth linearly: 0.088 gives t = 0 and 0.795 gives t = 1. Depths outside
    // that range push t past 0 or 1 and extrapolate.
    const auto t = static_cast<double> (
        static_cast<float> ((static_cast<double> (pickDepth) - 0.088) / static_cast<double> (0.707f)));

    const auto blend = [&] (float pointer)
    {
        // In a 500-wide view, pointer 400 gives 3 on the far wall's mapping and 1.8 on the near
        // edge's; at t = 0.5 the blend is 2.4.
        const auto farWall = (static_cast<double> (pointer) - margin) / inner * 6.0 - 3.0;
        const auto nearEdge = static_cast<double> (pointer) / w * 6.0 - 3.0;
        return farWall * t + nearEdge * (1.0 - t);
    };
    auto x = blend (mouse.x);
    // Pointer height, counted up from the bottom, gives z through the same blend, because the view
    // is taken as square.
    auto z = blend (yUp);

    if (pickedItem >= 0 && pickedItem != handlePicked && static_cast<size_t> (pickedItem) < sourcePositions.size())
    {
        const auto& source = sourcePositions[static_cast<size_t> (pickedItem)];
        // The offset is the source's place relative to the group centre. Its z part uses scene y,
        // which carries the room's z.
        x -= source.x - groupPosition.x;
        z -= source.y - groupPosition.y;
    }
    // Maps -3 to 3 onto 0 to 1, so x = 2.4 gives 0.9. Nothing is clamped here, so a pointer beyond
    // the mapped band gives values outside [0, 1].
    return {(x + 3.0) / 6.0, 0.0, (z + 3.0) / 6.0};
}
} // namespace zozavodi
