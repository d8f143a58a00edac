#pragma once

#include "core/Position3D.h"

#include <array>
#include <cstdint>
#include <juce_opengl/juce_opengl.h> // (juce::Vector3D)
#include <vector>

namespace zozavodi
{
/** The geometry of the 3-D scene, kept apart from the renderer so that it can be checked without
    a graphics context. Scene coordinates: x right, y up, z towards the camera; the room spans x
    and y in [-3, 3] and z in [-4.2, 0], its front wall farthest from the camera. The camera sits
    at z = +6 and looks along -z. Matrices are 4 x 4 floats stored column by column, as OpenGL
    takes them. Pure functions: any thread. */
class SceneMaths
{
public:
    using Matrix4 = std::array<float, 16>;

    /** Scene units spanned by the room's front-back axis. */
    static constexpr float roomDepth = 4.2f;
    /** Loudspeaker icons sit a little outside the room positions of their loudspeakers. */
    static constexpr double speakerSpread = 1.15;

    /** Room coordinates (x right, y front, z up, each in [-3, 3]) to scene coordinates. */
    static Position3D toScenePosition (const Position3D& room) noexcept;
    /** Where a loudspeaker's icon is drawn, from its room position. */
    static Position3D toSpeakerScenePosition (const Position3D& room) noexcept;

    static Matrix4 identity() noexcept;
    static Matrix4 translation (double x, double y, double z) noexcept;
    static Matrix4 scale (float x, float y, float z) noexcept;
    static Matrix4 frustum (float left, float right, float bottom, float top, float nearPlane, float farPlane) noexcept;
    /** The camera's lens: left -3, right 3, bottom -3, top 3, near 5.9, far 13. */
    static Matrix4 projection() noexcept;
    /** The camera's place: the scene moved 6 units away along -z. */
    static Matrix4 view() noexcept;
    /** out = a x b. */
    static void multiply (const Matrix4& a, Matrix4& out, const Matrix4& b) noexcept;
    /** The ambisonic figure's turn from the scene rotation (-pitch, -yaw, -roll) in radians:
        Ry(-yaw) Rx(-pitch) Rz(-roll). */
    static Matrix4 rotation (float minusPitch, float minusYaw, float minusRoll) noexcept;

    /** A scene point through view and projection: x and y from 0 (left, top) to 1 (right,
        bottom) of a square view, and the depth-buffer value (0 near to 1 far). */
    static juce::Vector3D<float> projectToView (const Position3D& scene) noexcept;

    /** Picking colours: the picking pass paints red (index + 1) / 24, adds full green on the
        handle and paints the ambisonic figure pure red. */
    static constexpr int numPickableSources = 24;
    static constexpr int nothingPicked = -1;
    static constexpr int handlePicked = 100;
    /** The red byte that a source index is painted with. */
    static std::uint8_t encodePickRed (int sourceIndex) noexcept;
    /** What a picking pixel names: nothingPicked, handlePicked or a source index 0 to 23. */
    static int decodePick (std::uint8_t red, std::uint8_t green) noexcept;

    /** The frame-buffer pixel under a pointer position given in logical pixels from the top left,
        counted from the bottom left in physical pixels. */
    static juce::Point<int> pickPixel (juce::Point<float> mouse, float viewHeight, float renderScale) noexcept;

    /** Normalised "Panner3D_X" and "Panner3D_Z" (in x and z; y is 0) that bring the picked item
        under the pointer. The depth read under the press says how far into the room the item
        is, which blends the pointer's mapping between the far wall's and the near edge's.
        A picked source index (not the handle) offsets the group so that the source, not the
        group centre, follows the pointer. Positions are in scene coordinates. */
    static juce::Vector3D<double> dragTarget (float viewWidth,
                                              juce::Point<float> mouse,
                                              float pickDepth,
                                              int pickedItem,
                                              const std::vector<Position3D>& sourcePositions,
                                              const Position3D& groupPosition) noexcept;

    SceneMaths() = delete;
};
} // namespace zozavodi
