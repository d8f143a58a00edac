/*
 * Makes the master-gain handle: an image that passes its own mouse events to a nested listener,
 * which edits the gain directly through the manager. A press opens one change gesture on the gain,
 * each drag moves the gain by the vertical distance travelled on screen since the previous event,
 * and the release closes the gesture. If the handle is destroyed mid-press, the listener's
 * destructor closes the gesture instead.
 */
#include "ui/HandleComponent.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

#include <BinaryData.h>

namespace zozavodi
{
HandleComponent::HandleComponent (ApvtsManager& manager)
    : mouseListener (manager)
{
    setImage (juce::ImageCache::getFromMemory (BinaryData::SliderHandle_png, BinaryData::SliderHandle_pngSize));
    // False: only presses on the handle itself, not on any of its children, reach the listener.
    addMouseListener (&mouseListener, false);
    setBufferedToImage (true);
}

HandleComponent::~HandleComponent()
{
    // Detached here, before the member listener is destroyed after this body runs.
    removeMouseListener (&mouseListener);
}

HandleComponent::HandleMouseListener::HandleMouseListener (ApvtsManager& manager)
    : apvtsManager (&manager)
{
}

HandleComponent::HandleMouseListener::~HandleMouseListener()
{
    if (pressActive)
        apvtsManager->endChangeGesture (ParameterIds::masterGain);
}

void HandleComponent::HandleMouseListener::mouseDown (const juce::MouseEvent& event)
{
    // A second press before the first one's release (another input source) keeps the one gesture.
    if (! pressActive)
        apvtsManager->beginChangeGesture (ParameterIds::masterGain);
    pressActive = true;

    if (event.mods.isCtrlDown())
        apvtsManager->setValueNotifyingHost (ParameterIds::masterGain,
                                             apvtsManager->getDefaultValue (ParameterIds::masterGain));

    lastScreenPosition = event.getScreenPosition();
}

void HandleComponent::HandleMouseListener::mouseDrag (const juce::MouseEvent& event)
{
    if (! pressActive)
        return;

    const auto gainDb = apvtsManager->getValue (ParameterIds::masterGain);
    const auto screenPosition = event.getScreenPosition();
    // Dragging up 10 pixels gives dy = -10, which raises the gain by 1.5 dB, or by 0.15 dB with
    // Shift.
    const auto dy = static_cast<float> (screenPosition.y - lastScreenPosition.y);
    lastScreenPosition = screenPosition;

    const auto step = event.mods.isShiftDown() ? fineSensitivity : sensitivity;
    apvtsManager->setValue (ParameterIds::masterGain, gainDb - step * dy);
}

void HandleComponent::HandleMouseListener::mouseUp (const juce::MouseEvent&)
{
    if (! pressActive)
        return;
    pressActive = false;
    apvtsManager->endChangeGesture (ParameterIds::masterGain);
}
} // namespace zozavodi
