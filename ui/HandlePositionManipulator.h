#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
class ApvtsManager;

/** Drags the source group across the top view by its handle or any of its sources: one view
    width moves "Panner3D_X" across its whole range, one view height "Panner3D_Y", and up moves
    the group to the front. Positions stay inside the room. Ctrl at mouse-down returns both to
    their defaults and ignores the rest of that drag. A press is one change gesture on each of the
    two parameters. Message thread only. */
class HandlePositionManipulator : public juce::MouseListener
{
public:
    /** The manager and the view outlive the manipulator; the view's size scales the drag. */
    HandlePositionManipulator (ApvtsManager& apvtsManager, juce::Component& view);
    /** Closes the gestures of a press whose mouse-up never came. */
    ~HandlePositionManipulator() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

    /** Ends the press's gestures, for when the component that was pressed goes away before the
        mouse-up can reach it. */
    void cancelPress();

private:
    ApvtsManager* apvtsManager;
    juce::Component& view;
    float startX = 0.0f;
    float startY = 0.0f;
    bool resetting = false;
    bool pressActive = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HandlePositionManipulator)
};
} // namespace zozavodi
