#pragma once

#include "core/ChannelConfigs.h"
#include "core/Position3D.h"

#include <array>
#include <juce_graphics/juce_graphics.h>
#include <vector>

namespace zozavodi
{
/** What the 3-D scene draws and what a press has picked. The view writes it on the message
    thread and the renderer copies it once per frame, both under the scene's mutex. */
struct SceneState
{
    Position3D groupPosition; // centre of the source group, scene coordinates
    int outputConfig = ChannelConfigId::cube;
    int inputConfig = ChannelConfigId::monoInput;
    std::vector<Position3D> sourcePositions;              // scene coordinates, one per source
    std::vector<Position3D> speakerPositions;             // room coordinates, output loudspeakers
    std::vector<int> inputSpeakerKeys;                    // loudspeaker key of each source
    std::array<float, 3> sceneRotation{0.0f, 0.0f, 0.0f}; // (-pitch, -yaw, -roll) in radians
    float viewWidth = 0.0f, viewHeight = 0.0f;            // logical pixels
    juce::Point<float> mousePosition;                     // logical pixels from the top left
    bool pickRequested = false;                           // a press waits for its pick
    int pickedItem = -1;                                  // -1 nothing, 0 to 23 a source index, 100 the handle
    bool pickHit = false;
    float pickDepth = 1.0f;       // depth-buffer value under the press
    juce::uint32 pressNumber = 0; // which press a pick belongs to

    /** True when a pick read from a frame that copied frameCopy answers the press waiting now. A
        release, or a new press, since the copy makes that pick stale: it would pick for a press
        at another place. */
    bool awaitsPickFrom (const SceneState& frameCopy) const noexcept
    {
        return pickRequested && pressNumber == frameCopy.pressNumber;
    }

    /** True when a frame of either state would look the same and resolve the same press: what
        a pick found, and where the pointer went after it, need no new frame. */
    bool drawsTheSameAs (const SceneState& other) const noexcept
    {
        return groupPosition == other.groupPosition && outputConfig == other.outputConfig &&
               inputConfig == other.inputConfig && sourcePositions == other.sourcePositions &&
               speakerPositions == other.speakerPositions && inputSpeakerKeys == other.inputSpeakerKeys &&
               sceneRotation == other.sceneRotation && viewWidth == other.viewWidth && viewHeight == other.viewHeight &&
               pickRequested == other.pickRequested && pressNumber == other.pressNumber;
    }
};
} // namespace zozavodi
