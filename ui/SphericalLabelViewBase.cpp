/*
 * Connects a label view to pure virtual coordinate accessors instead of a parameter. Both
 * listeners forward gestures, writes and reads to the owning view and ignore the id they receive.
 * Typed text reaches setDisplayedValue, while drags, the wheel and reset go through setValue,
 * getValue and resetValue, so subclasses convert between displayed and internal units themselves.
 * The constructor attaches the mouse listener and starts the refresh timer. The destructor calls
 * detachListeners while both listener members still exist.
 */
#include "ui/SphericalLabelViewBase.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
SphericalLabelViewBase::LabelListener::LabelListener (ApvtsManager& manager,
                                                      SphericalLabelViewBase& ownerView,
                                                      const juce::String& noId)
    : GenericLabelListener (manager, ownerView, noId)
    , sphericalOwner (&ownerView)
{
}

void SphericalLabelViewBase::LabelListener::beginGesture (const juce::String&)
{
    sphericalOwner->beginGesture();
}

void SphericalLabelViewBase::LabelListener::endGesture (const juce::String&)
{
    sphericalOwner->endGesture();
}

void SphericalLabelViewBase::LabelListener::setValue (const juce::String&, float value)
{
    sphericalOwner->setDisplayedValue (value);
}

SphericalLabelViewBase::Listener::Listener (ApvtsManager& manager, SphericalLabelViewBase& ownerView)
    : GenericMouseListener (manager,
                            {},
                            SphericalLabelViewBase::dragSensitivity,
                            SphericalLabelViewBase::fineDragSensitivity,
                            SphericalLabelViewBase::wheelSensitivity,
                            SphericalLabelViewBase::fineWheelSensitivity)
    , owner (&ownerView)
{
}

// Lets the subclass decide when the label should not react, for example while it is inactive.
bool SphericalLabelViewBase::Listener::shouldIgnoreEvents (const juce::MouseEvent&)
{
    return owner->shouldIgnoreMouseEvents();
}

void SphericalLabelViewBase::Listener::onClick (const juce::MouseEvent&)
{
    owner->showTextEditor();
}

void SphericalLabelViewBase::Listener::resetToDefault()
{
    owner->resetValue();
}

void SphericalLabelViewBase::Listener::beginGesture (const juce::String&)
{
    owner->beginGesture();
}

void SphericalLabelViewBase::Listener::endGesture (const juce::String&)
{
    owner->endGesture();
}

void SphericalLabelViewBase::Listener::setValue (const juce::String&, float value)
{
    owner->setValue (value);
}

float SphericalLabelViewBase::Listener::getValue (const juce::String&)
{
    return owner->getValue();
}

SphericalLabelViewBase::SphericalLabelViewBase (ApvtsManager& manager)
    : LabelViewBase (&labelListener)
    , apvtsManager (&manager)
    , labelListener (manager, *this, noParameterId)
    , mouseListener (manager, *this)
{
    attachMouseListener (mouseListener);
    startRefreshTimerHz (refreshRateHz);
}

SphericalLabelViewBase::~SphericalLabelViewBase()
{
    detachListeners();
}
} // namespace zozavodi
