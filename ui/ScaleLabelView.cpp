/*
 * Builds a scale label whose two listeners send every write through the manager's linked scale
 * setter and every gesture through the one that covers all three scales, ignoring the id given to
 * the gesture calls. Values arrive in the scales' 0 to 3 units and are divided by 3 before they
 * are written, so typed and dragged values take the same path.
 */
#include "ui/ScaleLabelView.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
ScaleLabelView::LabelListener::LabelListener (ApvtsManager& manager, ScaleLabelView& ownerView)
    : GenericLabelListener (manager, ownerView, ownerView.getParameterId())
{
}

void ScaleLabelView::LabelListener::beginGesture (const juce::String&)
{
    apvtsManager->beginScaleChangeGesture();
}

void ScaleLabelView::LabelListener::endGesture (const juce::String&)
{
    apvtsManager->endScaleChangeGesture();
}

void ScaleLabelView::LabelListener::setValue (const juce::String& id, float value)
{
    // The setter takes normalised values, e.g. a typed 1.5 is written as 0.5.
    apvtsManager->setScale (id, value / scaleRangeEnd);
}

// Starts with no parameter id; the script's id reaches it through onParameterIdChanged.
ScaleLabelView::MouseListener::MouseListener (
    ApvtsManager& manager, ScaleLabelView& ownerView, float drag, float fineDrag, float wheel, float fineWheel)
    : GenericMouseListener (manager, {}, drag, fineDrag, wheel, fineWheel)
    , owner (&ownerView)
{
}

bool ScaleLabelView::MouseListener::shouldIgnoreEvents (const juce::MouseEvent&)
{
    return owner->shouldIgnoreMouseEvents();
}

void ScaleLabelView::MouseListener::onClick (const juce::MouseEvent&)
{
    owner->showTextEditor();
}

void ScaleLabelView::MouseListener::beginGesture (const juce::String&)
{
    apvtsManager->beginScaleChangeGesture();
}

void ScaleLabelView::MouseListener::endGesture (const juce::String&)
{
    apvtsManager->endScaleChangeGesture();
}

void ScaleLabelView::MouseListener::setValue (const juce::String& id, float value)
{
    // The same conversion as the typed path, e.g. a drag reaching 3 is written as 1.
    apvtsManager->setScale (id, value / scaleRangeEnd);
}

// The base receives labelListener's address before that member is built, so it may only store the
// pointer during construction.
ScaleLabelView::ScaleLabelView (ApvtsManager& manager, float drag, float fineDrag, float wheel, float fineWheel)
    : LabelViewBase (&labelListener)
    , apvtsManager (&manager)
    , labelListener (manager, *this)
    , mouseListener (manager, *this, drag, fineDrag, wheel, fineWheel)
{
    attachMouseListener (mouseListener);
}

ScaleLabelView::~ScaleLabelView()
{
    // Detached while both listener members still exist, so no callback reaches a view whose
    // members are being destroyed.
    detachListeners();
}

bool ScaleLabelView::isParameterActive()
{
    return isParameterKnownAndActive (*apvtsManager, getParameterId());
}

juce::String ScaleLabelView::getDisplayText()
{
    return apvtsManager->getValueText (getParameterId());
}

void ScaleLabelView::onParameterIdChanged (const juce::String& newId)
{
    // Only the mouse listener is forwarded the new id here.
    mouseListener.setParameterId (newId);
}
} // namespace zozavodi
