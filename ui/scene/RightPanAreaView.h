#pragma once

#include "blueprint/View.h"
#include "ui/scene/GLComponent.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_opengl/juce_opengl.h>

namespace zozavodi
{
class ApvtsManager;

/** The native view "RightPanAreaView": owns the 3-D scene, attaches the editor's OpenGL context
    to itself with the scene as its renderer, copies the parameter model into the scene 30 times a
    second, follows the skin, and turns the scene's mouse gestures into parameter edits: dragging
    a source or the group handle moves the group's X and Z; with ambisonic input, dragging turns
    the scene's yaw and pitch; a Ctrl-press resets them. Message thread only. */
class RightPanAreaView : public blueprint::View, private juce::ValueTree::Listener, private juce::Timer
{
public:
    /** Drag pixels per radian of yaw or pitch. */
    static constexpr double pixelsPerRadian = 50.0;

    RightPanAreaView (ApvtsManager* apvtsManager, juce::ValueTree& configState, juce::OpenGLContext& context);
    /** Detaches the context first, so that it never renders into a view being destroyed. */
    ~RightPanAreaView() override;

    void resized() override;

    /** Runs 30 times a second: copies the parameter model into the scene. */
    void timerCallback() override;

    GLComponent& getScene() noexcept { return scene; }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    /** Copies configurations, loudspeakers and either the source positions or the scene rotation
        into the scene, which draws a frame if any of it changed. */
    void copyParameterModel();

    void onSceneMouseDown (const juce::MouseEvent& event);
    void onSceneMouseDrag (const juce::MouseEvent& event, juce::Vector3D<double> target, bool hit);
    void onSceneMouseUp();
    void resetSceneRotation();
    void resetGroupPosition();
    void reportMissingContext();

    GLComponent scene;
    ApvtsManager* apvtsManager;
    juce::ValueTree& configState;
    juce::OpenGLContext& context;

    float dragStartYaw = 0.0f; // radians, at the press (ambisonic input)
    float dragStartPitch = 0.0f;
    bool resetInThisPress = false;
    // A press keeps the mode it began in, so that the gestures it opens are the ones it closes
    // even if the input configuration changes under it.
    bool pressOpen = false;
    bool pressIsAmbisonic = false;

    int ticksShownWithoutContext = 0;
    bool missingContextReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RightPanAreaView)
};
} // namespace zozavodi
