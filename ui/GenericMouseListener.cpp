#include "ui/GenericMouseListener.h"

#include "core/ApvtsManager.h"

#include <algorithm>
#include <cmath>

namespace zozavodi
{
GenericMouseListener::GenericMouseListener (
    ApvtsManager& manager, const juce::String& id, float drag, float fineDrag, float wheel, float fineWheel)
    : dragSensitivity (drag)
    , fineDragSensitivity (fineDrag)
    , wheelSensitivity (wheel)
    , fineWheelSensitivity (fineWheel)
    , paramId (id)
    , apvtsManager (&manager)
{
}

// Here only the base's endGesture can run, which is right for listeners that keep the parameter's
// own gestures; the others have ended their press already.
GenericMouseListener::~GenericMouseListener()
{
    cancelPress();
}

void GenericMouseListener::cancelPress()
{
    if (! pressActive)
        return;
    pressActive = false;
    endGesture (paramId);
}

void GenericMouseListener::mouseDown (const juce::MouseEvent& event)
{
    // Keeps the gestures balanced should a mouse-up have been lost.
    cancelPress();
    if (shouldIgnoreEvents (event))
        return;

    // The gesture opens before a Ctrl reset, so the host sees the reset as part of the edit.
    pressActive = true;
    beginGesture (paramId);
    if (event.mods.isCtrlDown())
        resetToDefault();

    valueAtMouseDown = getValue (paramId);
    lastMousePosition = event.getPosition();
}

void GenericMouseListener::mouseDrag (const juce::MouseEvent& event)
{
    // A drag whose press was ignored has no gesture to write into.
    if (! pressActive || shouldIgnoreEvents (event))
        return;

    const auto value = getValue (paramId);
    const auto position = event.getPosition();
    const auto delta = position - lastMousePosition;
    lastMousePosition = position;

    setValue (paramId, value + static_cast<float> (delta.x - delta.y) * 0.5f * getDragSensitivity (event.mods));
}

void GenericMouseListener::mouseUp (const juce::MouseEvent& event)
{
    if (! pressActive)
        return;

    // The gesture ends even if the value turned inactive during the press, so the host never
    // keeps an open gesture.
    pressActive = false;
    endGesture (paramId);

    if (shouldIgnoreEvents (event))
        return;

    if (event.getPosition() == event.getMouseDownPosition() && ! event.mods.isCtrlDown())
        onClick (event);
}

void GenericMouseListener::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    if (shouldIgnoreEvents (event))
        return;

    auto step = -getWheelSensitivity (event.mods) * wheel.deltaY;
    if (isWholeNumbered (paramId))
        step = wholeWheelStep (step, wheel.isSmooth);
    if (step == 0.0f)
        return;

    const auto value = getValue (paramId) + step;
    beginGesture (paramId);
    setValue (paramId, value);
    endGesture (paramId);
}

float GenericMouseListener::wholeWheelStep (float step, bool isSmooth)
{
    // A notch is about 0.2 on some platforms: rounding it would leave the value where it was.
    if (! isSmooth)
    {
        wheelRemainder = 0.0f;
        if (step == 0.0f)
            return 0.0f;
        return std::copysign (std::max (1.0f, std::round (std::abs (step))), step);
    }

    if (wheelRemainder * step < 0.0f) // the direction turned
        wheelRemainder = 0.0f;
    wheelRemainder += step;
    const auto whole = std::trunc (wheelRemainder);
    wheelRemainder -= whole;
    return whole;
}

void GenericMouseListener::resetToDefault()
{
    apvtsManager->setValueNotifyingHost (paramId, apvtsManager->getDefaultValue (paramId));
}

bool GenericMouseListener::shouldIgnoreEvents (const juce::MouseEvent&)
{
    return false;
}

void GenericMouseListener::onClick (const juce::MouseEvent&) {}

void GenericMouseListener::beginGesture (const juce::String& id)
{
    apvtsManager->beginChangeGesture (id);
}

void GenericMouseListener::endGesture (const juce::String& id)
{
    apvtsManager->endChangeGesture (id);
}

void GenericMouseListener::setValue (const juce::String& id, float value)
{
    apvtsManager->setValue (id, value);
}

float GenericMouseListener::getValue (const juce::String& id)
{
    return apvtsManager->getValue (id);
}

bool GenericMouseListener::isWholeNumbered (const juce::String& id)
{
    const auto* parameter = apvtsManager->getParameter (id);
    return parameter != nullptr && parameter->getNormalisableRange().interval >= 1.0f;
}

float GenericMouseListener::getDragSensitivity (const juce::ModifierKeys& mods) const noexcept
{
    return mods.isShiftDown() ? fineDragSensitivity : dragSensitivity;
}

float GenericMouseListener::getWheelSensitivity (const juce::ModifierKeys& mods) const noexcept
{
    return mods.isShiftDown() ? fineWheelSensitivity : wheelSensitivity;
}
} // namespace zozavodi
