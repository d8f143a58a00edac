/*
 * Moves the group's X and Y parameters together from one drag, using the normalised values read at
 * mouse-down plus the drag distance divided by the view's size. Every press opens one gesture on
 * each parameter, and cancelPress closes them whether it is reached from mouse-up, the next
 * mouse-down or the destructor, so begins and ends stay paired.
 */
#include "ui/HandlePositionManipulator.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
HandlePositionManipulator::HandlePositionManipulator (ApvtsManager& manager, juce::Component& viewToScaleBy)
    : apvtsManager (&manager)
    , view (viewToScaleBy)
{
}

HandlePositionManipulator::~HandlePositionManipulator()
{
    cancelPress();
}

void HandlePositionManipulator::mouseDown (const juce::MouseEvent& event)
{
    // Keeps the gestures balanced should a mouse-up have been lost.
    cancelPress();

    // The reset is its own complete gesture, separate from the press's, and the resetting flag
    // then makes mouseDrag skip the rest of this drag.
    if (event.mods.isCtrlDown())
    {
        apvtsManager->beginChangeGesture (ParameterIds::x);
        apvtsManager->beginChangeGesture (ParameterIds::y);
        apvtsManager->setValueNotifyingHost (ParameterIds::x, apvtsManager->getDefaultValue (ParameterIds::x));
        apvtsManager->setValueNotifyingHost (ParameterIds::y, apvtsManager->getDefaultValue (ParameterIds::y));
        apvtsManager->endChangeGesture (ParameterIds::x);
        apvtsManager->endChangeGesture (ParameterIds::y);
        resetting = true;
    }

    apvtsManager->beginChangeGesture (ParameterIds::x);
    apvtsManager->beginChangeGesture (ParameterIds::y);
    pressActive = true;
    // Read after any reset, so a later drag starts from the defaults.
    startY = apvtsManager->getNormalisedValue (ParameterIds::y);
    startX = apvtsManager->getNormalisedValue (ParameterIds::x);
}

void HandlePositionManipulator::mouseDrag (const juce::MouseEvent& event)
{
    // A view with no width or height would divide by zero.
    if (resetting || ! pressActive || view.getWidth() <= 0 || view.getHeight() <= 0)
        return;

    // Measured from where the press began, so the group follows the mouse without drift, even
    // though the pressed source moves under it. Normalised 0 to 1 is the room's -3 to 3.
    const auto x =
        startX + static_cast<float> (event.getDistanceFromDragStartX()) / static_cast<float> (view.getWidth());
    // Screen y grows downward, so it is subtracted. For example, a view 300 wide with startX 0.5
    // and a drag of 150 pixels right gives x = 1.0.
    const auto y =
        startY - static_cast<float> (event.getDistanceFromDragStartY()) / static_cast<float> (view.getHeight());
    apvtsManager->setValueNotifyingHost (ParameterIds::x, juce::jlimit (0.0f, 1.0f, x));
    apvtsManager->setValueNotifyingHost (ParameterIds::y, juce::jlimit (0.0f, 1.0f, y));
}

void HandlePositionManipulator::mouseUp (const juce::MouseEvent&)
{
    cancelPress();
}

void HandlePositionManipulator::cancelPress()
{
    resetting = false;
    if (! pressActive)
        return;

    pressActive = false;
    apvtsManager->endChangeGesture (ParameterIds::x);
    apvtsManager->endChangeGesture (ParameterIds::y);
}
} // namespace zozavodi
