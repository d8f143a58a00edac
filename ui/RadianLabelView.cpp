/*
 * Builds the radian label from two listeners: one reads typed degrees into radians, the other
 * turns drags, wheel and clicks into wrapped writes. The mouse listener starts with no parameter
 * id and gets the script's id through onParameterIdChanged; both listeners call back into the view
 * to decide whether to ignore events and to open the editor.
 */
#include "ui/RadianLabelView.h"

#include "core/AngleUnits.h"
#include "core/ApvtsManager.h"
#include "core/NumberText.h"
#include "core/SphericalPositionManager.h"

namespace zozavodi
{
RadianLabelView::LabelListener::LabelListener (ApvtsManager& manager, RadianLabelView& ownerView)
    : GenericLabelListener (manager, ownerView, ownerView.getParameterId())
{
}

std::optional<float> RadianLabelView::LabelListener::getValueFromText (const juce::Label& label)
{
    // Unreadable text gives no value; readable text is taken as degrees, e.g. a typed 90 becomes
    // pi/2, about 1.5708.
    if (const auto degrees = NumberText::read (label.getText()))
        return NumberText::toFloat (AngleUnits::degreesToRadians (*degrees));
    return std::nullopt;
}

RadianLabelView::Listener::Listener (
    ApvtsManager& manager, RadianLabelView& ownerView, float drag, float fineDrag, float wheel, float fineWheel)
    : GenericMouseListener (manager, {}, drag, fineDrag, wheel, fineWheel)
    , owner (&ownerView)
{
}

bool RadianLabelView::Listener::shouldIgnoreEvents (const juce::MouseEvent&)
{
    return owner->shouldIgnoreMouseEvents();
}

void RadianLabelView::Listener::onClick (const juce::MouseEvent&)
{
    owner->showTextEditor();
}

void RadianLabelView::Listener::setValue (const juce::String& id, float value)
{
    // The wrap is done in double and narrowed back to float, e.g. a drag reaching 3.3 is written
    // as about 3.3 - 2pi = -2.98.
    apvtsManager->setValue (id, static_cast<float> (wrapAngle (static_cast<double> (value))));
}

// The base receives labelListener's address before that member is built, so it may only store the
// pointer during construction.
RadianLabelView::RadianLabelView (ApvtsManager& manager, float drag, float fineDrag, float wheel, float fineWheel)
    : LabelViewBase (&labelListener)
    , apvtsManager (&manager)
    , labelListener (manager, *this)
    , mouseListener (manager, *this, drag, fineDrag, wheel, fineWheel)
{
    attachMouseListener (mouseListener);
}

RadianLabelView::~RadianLabelView()
{
    // Detached here, while both listener members still exist, so no callback reaches a view whose
    // members are being destroyed.
    detachListeners();
}

bool RadianLabelView::isParameterActive()
{
    return isParameterKnownAndActive (*apvtsManager, getParameterId());
}

juce::String RadianLabelView::getDisplayText()
{
    return apvtsManager->getValueText (getParameterId());
}

void RadianLabelView::onParameterIdChanged (const juce::String& newId)
{
    mouseListener.setParameterId (newId);
}
} // namespace zozavodi
