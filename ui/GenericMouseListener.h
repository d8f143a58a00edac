#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
class ApvtsManager;

/** Edits one value by mouse, the same way in every view: a drag moves it by
    (dx - dy) * 0.5 * sensitivity, so right and up raise it; the wheel subtracts
    sensitivity * deltaY (for a whole-numbered value, at least one step a notch, and smooth
    movement summed until it makes a step); Shift selects the fine sensitivities; Ctrl at mouse-down resets it to its
    default. A press is one change gesture from mouse-down to mouse-up, a wheel step one of its own.

    The value and gesture operations are virtual, so a subclass can edit something other than a
    plain parameter (a spherical coordinate, a linked scale). Message thread only. */
class GenericMouseListener : public juce::MouseListener
{
public:
    GenericMouseListener (ApvtsManager& apvtsManager,
                          const juce::String& paramId,
                          float dragSensitivity,
                          float fineDragSensitivity,
                          float wheelSensitivity,
                          float fineWheelSensitivity);
    ~GenericMouseListener() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    /** Ends the gesture of a press whose mouse-up never came: the pressed component went away,
        or a new press arrived first. Subclasses that route gestures elsewhere than the parameter
        call it from their owner's destructor, while their overrides can still run. */
    void cancelPress();

    /** Sets the value to its default. Called inside the press's gesture. */
    virtual void resetToDefault();
    /** True while the listener should leave the mouse alone. */
    virtual bool shouldIgnoreEvents (const juce::MouseEvent& event);
    /** A press released where it began, without Ctrl. */
    virtual void onClick (const juce::MouseEvent& event);
    virtual void beginGesture (const juce::String& id);
    virtual void endGesture (const juce::String& id);
    /** The value in the parameter's own units. */
    virtual void setValue (const juce::String& id, float value);
    /** The value in the parameter's own units. */
    virtual float getValue (const juce::String& id);
    /** True for a value that only takes whole numbers, which the wheel moves in whole steps. */
    virtual bool isWholeNumbered (const juce::String& id);

    void setParameterId (const juce::String& newId) { paramId = newId; }
    const juce::String& getParameterId() const noexcept { return paramId; }

protected:
    /** True between a mouse-down that was not ignored and its mouse-up. */
    bool isPressActive() const noexcept { return pressActive; }
    float getDragSensitivity (const juce::ModifierKeys& mods) const noexcept;
    float getWheelSensitivity (const juce::ModifierKeys& mods) const noexcept;

    const float dragSensitivity;
    const float fineDragSensitivity;
    const float wheelSensitivity;
    const float fineWheelSensitivity;
    juce::String paramId;
    ApvtsManager* apvtsManager;
    /** The value read at mouse-down, after a Ctrl reset. */
    float valueAtMouseDown = 0.0f;
    /** In the coordinates of the component that received the event. */
    juce::Point<int> lastMousePosition;

private:
    /** The whole steps the wheel moves an integer value by, at least one a notch. */
    float wholeWheelStep (float step, bool isSmooth);

    bool pressActive = false;
    /** The part of smooth (touch-pad) wheel movement not yet a whole step. */
    float wheelRemainder = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericMouseListener)
};
} // namespace zozavodi
