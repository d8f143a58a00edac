#include "ui/scene/RightPanAreaView.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ConfigStateIds.h"
#include "core/ParameterIds.h"
#include "core/SphericalPositionManager.h"

namespace zozavodi
{
namespace
{
    constexpr int ticksPerSecond = 30;
    // How long a shown view waits for its first context before saying that none came.
    constexpr int ticksBeforeMissingContext = 3 * ticksPerSecond;

    bool drawsLoudspeakers (int configId)
    {
        return configId != ChannelConfigId::binaural && ! isAmbisonic (configId);
    }

    bool isKnownConfig (int configId)
    {
        return getChannelConfigTable().count (configId) != 0;
    }
} // namespace

RightPanAreaView::RightPanAreaView (ApvtsManager* manager, juce::ValueTree& state, juce::OpenGLContext& c)
    : scene (c)
    , apvtsManager (manager)
    , configState (state)
    , context (c)
{
    // The view has no parent yet, so the context attaches to the view itself and renders into its
    // area once it is shown.
    scene.attachContextTo (*getTopLevelComponent());

    // The base view reports the scene's mouse events to the script as this view's.
    scene.addMouseListener (this, true);
    addAndMakeVisible (scene, 1);

    configState.addListener (this);
    scene.setDarkMode (static_cast<bool> (configState[ConfigStateIds::isDark]));

    scene.onMouseDown = [this] (const juce::MouseEvent& event) { onSceneMouseDown (event); };
    scene.onMouseDrag = [this] (const juce::MouseEvent& event, juce::Vector3D<double> target, bool hit)
    { onSceneMouseDrag (event, target, hit); };
    scene.onMouseUp = [this] { onSceneMouseUp(); };

    startTimerHz (ticksPerSecond);
}

RightPanAreaView::~RightPanAreaView()
{
    // The host closed the editor, or the layout switched, in the middle of a drag.
    onSceneMouseUp();
    stopTimer();
    configState.removeListener (this);
    scene.removeMouseListener (this);
    // First, while every part of the view still exists: the context paints the view and renders
    // with its scene.
    scene.detachContext();
}

void RightPanAreaView::resized()
{
    const auto width = static_cast<float> (getWidth()), height = static_cast<float> (getHeight());
    scene.updateSharedState (
        [width, height] (SceneState& s)
        {
            s.viewWidth = width;
            s.viewHeight = height;
        });
    scene.setBounds (getLocalBounds());
    blueprint::View::resized();
}

//==============================================================================
void RightPanAreaView::timerCallback()
{
    reportMissingContext();
    copyParameterModel();
}

void RightPanAreaView::copyParameterModel()
{
    if (apvtsManager == nullptr)
        return;
    auto& manager = *apvtsManager;

    // Everything is read first, so that the mutex is held only for the copy.
    const auto in = manager.getCurrentChannelConfig (0);
    const auto out = manager.getCurrentChannelConfig (1);

    const bool newKeys = drawsLoudspeakers (in) && isKnownConfig (in);
    std::vector<int> keys;
    if (newKeys)
        keys = getChannelConfigTable().at (in).speakerIds;

    // For binaural or ambisonic output the previous list stays; the scene draws headphones or nothing.
    const bool newSpeakers = drawsLoudspeakers (out) && isKnownConfig (out);
    std::vector<Position3D> speakers;
    if (newSpeakers)
        speakers = getSpeakerPositions (out);

    const bool ambisonic = isAmbisonic (in);
    std::array<float, 3> rotation{};
    Position3D group;
    std::vector<Position3D> sources;
    if (ambisonic)
    {
        rotation = {-manager.getValue (ParameterIds::pitch),
                    -manager.getValue (ParameterIds::yaw),
                    -manager.getValue (ParameterIds::roll)};
    }
    else
    {
        group = SceneMaths::toScenePosition (manager.getPosition());
        manager.getSourcePositions (sources);
        for (auto& p : sources)
            p = SceneMaths::toScenePosition (p);
    }

    scene.updateSharedState (
        [&] (SceneState& s)
        {
            s.outputConfig = out;
            s.inputConfig = in;
            if (newKeys)
                s.inputSpeakerKeys.swap (keys);
            if (newSpeakers)
                s.speakerPositions.swap (speakers);
            if (ambisonic)
            {
                s.sceneRotation = rotation;
            }
            else
            {
                s.groupPosition = group;
                s.sourcePositions.swap (sources);
            }
        });
}

void RightPanAreaView::reportMissingContext()
{
    if (missingContextReported || scene.getNumContextsCreated() > 0 || ! isShowing() || getWidth() <= 0 ||
        getHeight() <= 0 || context.getTargetComponent() != this || ! scene.isContextRenderer())
        return;
    if (++ticksShownWithoutContext < ticksBeforeMissingContext)
        return;
    missingContextReported = true;
    juce::Logger::writeToLog ("3-D scene: no OpenGL context could be made, the view stays blank");
}

//==============================================================================
void RightPanAreaView::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == configState && property == ConfigStateIds::isDark)
        scene.setDarkMode (static_cast<bool> (tree[property]));
}

void RightPanAreaView::valueTreeRedirected (juce::ValueTree& tree)
{
    // A restored state replaces the tree's contents: read the skin again.
    if (tree == configState)
        valueTreePropertyChanged (tree, ConfigStateIds::isDark);
}

//==============================================================================
void RightPanAreaView::onSceneMouseDown (const juce::MouseEvent& event)
{
    if (apvtsManager == nullptr)
        return;
    auto& manager = *apvtsManager;

    if (pressOpen) // (a press whose release never came: close its gestures first)
        onSceneMouseUp();

    pressIsAmbisonic = isAmbisonic (manager.getCurrentChannelConfig (0));
    if (event.mods.isCtrlDown())
    {
        if (pressIsAmbisonic)
            resetSceneRotation();
        else
            resetGroupPosition();
        resetInThisPress = true;
        copyParameterModel();
    }

    // Also after a reset, so that the release always has gestures to end.
    if (pressIsAmbisonic)
    {
        manager.beginChangeGesture (ParameterIds::yaw);
        manager.beginChangeGesture (ParameterIds::pitch);
        dragStartYaw = manager.getValue (ParameterIds::yaw);
        dragStartPitch = manager.getValue (ParameterIds::pitch);
    }
    else
    {
        manager.beginChangeGesture (ParameterIds::x);
        manager.beginChangeGesture (ParameterIds::z);
    }
    pressOpen = true;
}

void RightPanAreaView::onSceneMouseDrag (const juce::MouseEvent& event, juce::Vector3D<double> target, bool hit)
{
    if (apvtsManager == nullptr || ! pressOpen || resetInThisPress)
        return;
    auto& manager = *apvtsManager;

    if (pressIsAmbisonic)
    {
        // Right and down turn the angles down.
        const auto offset = event.getOffsetFromDragStart();
        const auto dx = static_cast<float> (offset.x / pixelsPerRadian);
        const auto dy = static_cast<float> (offset.y / pixelsPerRadian);
        manager.setValue (ParameterIds::yaw, static_cast<float> (wrapAngle (dragStartYaw - dx)));
        manager.setValue (ParameterIds::pitch, static_cast<float> (wrapAngle (dragStartPitch - dy)));
    }
    else if (hit)
    {
        manager.setValueNotifyingHost (ParameterIds::x, static_cast<float> (target.x));
        manager.setValueNotifyingHost (ParameterIds::z, static_cast<float> (target.z));
    }
    // The scene follows the pointer at its next frame rather than at the next tick.
    copyParameterModel();
}

void RightPanAreaView::onSceneMouseUp()
{
    resetInThisPress = false;
    if (apvtsManager == nullptr || ! pressOpen)
        return;
    pressOpen = false;

    auto& manager = *apvtsManager;
    if (pressIsAmbisonic)
    {
        manager.endChangeGesture (ParameterIds::yaw);
        manager.endChangeGesture (ParameterIds::pitch);
    }
    else
    {
        manager.endChangeGesture (ParameterIds::x);
        manager.endChangeGesture (ParameterIds::z);
    }
}

void RightPanAreaView::resetSceneRotation()
{
    auto& manager = *apvtsManager;
    const char* ids[]{ParameterIds::yaw, ParameterIds::pitch, ParameterIds::roll};
    for (const auto* id : ids)
        manager.beginChangeGesture (id);
    for (const auto* id : ids)
        manager.setValueNotifyingHost (id, manager.getDefaultValue (id));
    for (const auto* id : ids)
        manager.endChangeGesture (id);
}

void RightPanAreaView::resetGroupPosition()
{
    auto& manager = *apvtsManager;
    const char* ids[]{ParameterIds::x, ParameterIds::z};
    for (const auto* id : ids)
        manager.beginChangeGesture (id);
    for (const auto* id : ids)
        manager.setValueNotifyingHost (id, manager.getDefaultValue (id));
    for (const auto* id : ids)
        manager.endChangeGesture (id);
}
} // namespace zozavodi
