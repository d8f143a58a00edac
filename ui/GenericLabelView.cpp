/*
 * Wires a label view to a generic parameter. The base label's listener writes typed text, while a
 * nested mouse listener drags and wheels the value, ignores the mouse while typing or inactive,
 * and opens the text editor on a plain click.
 */
#include "ui/GenericLabelView.h"

#include "core/ApvtsManager.h"

namespace zozavodi
{
// The mouse listener starts with an empty id, and onParameterIdChanged hands it each new one.
GenericLabelView::MouseListener::MouseListener (
    ApvtsManager& manager, GenericLabelView& ownerView, float drag, float fineDrag, float wheel, float fineWheel)
    : GenericMouseListener (manager, {}, drag, fineDrag, wheel, fineWheel)
    , owner (&ownerView)
{
}

bool GenericLabelView::MouseListener::shouldIgnoreEvents (const juce::MouseEvent&)
{
    return owner->shouldIgnoreMouseEvents();
}

void GenericLabelView::MouseListener::onClick (const juce::MouseEvent&)
{
    owner->showTextEditor();
}

GenericLabelView::GenericLabelView (ApvtsManager& manager, float drag, float fineDrag, float wheel, float fineWheel)
    : LabelViewBase (&labelListener)
    , apvtsManager (&manager)
    , labelListener (manager, *this, getParameterId())
    , mouseListener (manager, *this, drag, fineDrag, wheel, fineWheel)
{
    attachMouseListener (mouseListener);
}

GenericLabelView::~GenericLabelView()
{
    detachListeners();
}

bool GenericLabelView::isParameterActive()
{
    return isParameterKnownAndActive (*apvtsManager, getParameterId());
}

juce::String GenericLabelView::getDisplayText()
{
    return apvtsManager->getValueText (getParameterId());
}

void GenericLabelView::onParameterIdChanged (const juce::String& newId)
{
    mouseListener.setParameterId (newId);
}
} // namespace zozavodi
